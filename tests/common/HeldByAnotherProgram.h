#pragma once

// Another program (Python's sqlite3 module, a process of its own) holding a
// database's exclusive lock (BEGIN EXCLUSIVE) for a time, then committing:
// it lets go on its own, while the test's process is held up waiting.

#include <QProcess>
#include <QString>

class HeldByAnotherProgram {
public:
    HeldByAnotherProgram(const QString& path, double seconds)
    {
        p_.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kScript), path, QString::number(seconds)});
    }
    ~HeldByAnotherProgram()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

    // Once it holds the lock (it waits up to 30 s for others' locks first);
    // false where it did not come to hold it.
    bool holds()
    {
        while (!out_.contains("held") && p_.waitForReadyRead(40000))
            out_ += p_.readAllStandardOutput();
        return out_.contains("held");
    }
    // Its commit, once it has let go; what it said where that failed.
    QByteArray letGo(int ms = 30000)
    {
        if (p_.state() != QProcess::NotRunning && !p_.waitForFinished(ms))
            return "<still holding>";
        out_ += p_.readAllStandardOutput() + p_.readAllStandardError();
        return out_.trimmed();
    }

private:
    static constexpr char kScript[] = "import sqlite3, sys, time\n"
                                      "c = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)\n"
                                      "c.execute('BEGIN EXCLUSIVE')\n"
                                      "print('held', flush=True)\n"
                                      "time.sleep(float(sys.argv[2]))\n"
                                      "c.execute('COMMIT')\n"
                                      "print('committed', flush=True)\n";
    QProcess p_;
    QByteArray out_;
};
