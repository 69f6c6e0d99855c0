#pragma once

// An X display of 1600 x 1000 pixels with a window manager that frames the
// windows, as the user's desktop does; ended with the object.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

class XDesktop {
public:
    XDesktop()
    {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-dpi"),
                       QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted()) {
            why_ = QStringLiteral("Xvfb did not start");
            return;
        }
        // The server names its display on standard output once it takes connections.
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(60000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            why_ = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            return;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        manager_.setProcessEnvironment(environment());
        manager_.start(QStringLiteral("openbox"), {});
        if (!manager_.waitForStarted()) {
            why_ = QStringLiteral("openbox did not start");
            return;
        }
        // The manager runs once it has announced itself on the root window:
        // waited for by the clock, since a loaded machine makes each look slow.
        QElapsedTimer since;
        since.start();
        while (!ready_ && manager_.state() == QProcess::Running && since.elapsed() < 120000) {
            ready_ = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                         .contains("window id");
            if (!ready_)
                QThread::msleep(100);
        }
        if (!ready_)
            why_ = QStringLiteral("window manager not ready after %1 ms (%2): %3")
                       .arg(since.elapsed())
                       .arg(manager_.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
                       .arg(QString::fromLocal8Bit(manager_.readAllStandardError()));
    }
    ~XDesktop()
    {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool ready() const { return ready_; }
    QString why() const { return why_; }
    QString display() const { return display_; }

    // The system's environment with this display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    // A program of the desktop's run on this display; what it printed.
    QByteArray run(const QString& program, const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }

    // Whether the programs are installed (extra: any more the test uses).
    static bool available(const QStringList& extra = {})
    {
        for (const QString& p :
             QStringList{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop")} + extra)
            if (QStandardPaths::findExecutable(p).isEmpty())
                return false;
        return true;
    }

private:
    QProcess server_, manager_;
    QString display_;
    QString why_;
    bool ready_ = false;
};
