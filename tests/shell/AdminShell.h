#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// An administrator's sqlite3 shell on a database: what it is given runs at
// once, and it keeps its connection until it quits or is killed.
class AdminShell {
public:
    explicit AdminShell(const QString& path) { shell_.start("sqlite3", {"-bail", path}); }
    ~AdminShell() { killIt(); }
    AdminShell(const AdminShell&) = delete;
    AdminShell& operator=(const AdminShell&) = delete;

    // Runs sql; true once all of it ran.
    bool run(const QByteArray& sql)
    {
        shell_.write(sql + "\nSELECT 'fertig';\n");
        out_.clear();
        while (!out_.contains("fertig") && shell_.waitForReadyRead(30000))
            out_ += shell_.readAllStandardOutput();
        return out_.contains("fertig");
    }
    // What the last run printed, and its error where it stopped at one.
    QByteArray said() { return (out_ + shell_.readAllStandardError()).trimmed(); }
    bool quit()
    {
        shell_.write(".quit\n");
        shell_.closeWriteChannel();
        return shell_.waitForFinished(10000) && shell_.exitCode() == 0;
    }
    void killIt()
    {
        if (shell_.state() == QProcess::NotRunning)
            return;
        shell_.kill();
        shell_.waitForFinished();
    }

private:
    QProcess shell_;
    QByteArray out_;
};

// A record E1 500 "FREMD" committed in WAL mode.
constexpr char kWalRecord[] = "PRAGMA journal_mode=WAL; INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (500,'FREMD',0);";
