#pragma once

// A desktop of the test's own for opening written files: the XDG folders in
// a temporary folder, holding the system's MIME database but none of its
// applications, desktop files (indexed as a package's installation leaves
// them, or written by hand without) and a mimeapps.list as the test writes
// them, and stand-in launchers (xdg-open) that the test puts on PATH. The
// environment is put back when it goes. GIO takes the folders from the environment at a process's first
// question only: whatever asks the desktop does so in a child process that
// made its test desktop first (common/ChildCases.h).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

class TestDesktop {
public:
    TestDesktop()
    {
        for (const char* name : kVariables)
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        sleep_ = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        indexer_ = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
        const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                    QStandardPaths::LocateDirectory);
        EXPECT_FALSE(mime.isEmpty()) << "the system has no MIME database";
        EXPECT_FALSE(sleep_.isEmpty());
        EXPECT_FALSE(indexer_.isEmpty()) << "update-desktop-database is not installed (desktop-file-utils)";
        QDir().mkpath(at("data/applications"));
        QDir().mkpath(at("system"));
        QDir().mkpath(at("config"));
        QDir().mkpath(at("config-system"));
        QDir().mkpath(at("no-launcher"));
        QFile::link(mime, at("system/mime"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(at("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(at("system")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(at("config-system")));
        qunsetenv("XDG_CURRENT_DESKTOP");
        usePath(at("no-launcher"));
    }
    ~TestDesktop()
    {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    QString at(const QString& relative) const { return dir_.filePath(relative); }

    // A desktop file below the user's applications folder (id "a-b.desktop"
    // may be given as "a/b.desktop"); entry holds the lines after the group,
    // where SLEEP stands for an installed program.
    void desktopFile(const QString& relativePath, const QByteArray& entry) const
    {
        desktopFileIn(QStringLiteral("data"), relativePath, entry);
    }
    // The same below the system's applications folder.
    void systemDesktopFile(const QString& relativePath, const QByteArray& entry) const
    {
        desktopFileIn(QStringLiteral("system"), relativePath, entry);
    }
    // The same below the applications folder of dataFolder (relative to the
    // test's desktop), made when it is not there.
    void desktopFileIn(const QString& dataFolder, const QString& relativePath, const QByteArray& entry) const
    {
        index(handWrittenDesktopFile(dataFolder, relativePath, entry));
    }
    // The same written by hand, as an unpacked program is installed: the
    // folder's index is left as it is (none when nothing was indexed there).
    // Returns the applications folder.
    QString handWrittenDesktopFile(const QString& dataFolder, const QString& relativePath, QByteArray entry) const
    {
        const QString folder = at(dataFolder + QStringLiteral("/applications"));
        const QString path = folder + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        entry.replace("SLEEP", QFile::encodeName(sleep_));
        write(path, "[Desktop Entry]\n" + entry);
        return folder;
    }
    // An application that opens files of the types.
    void application(const QString& id, const QStringList& types) const
    {
        desktopFile(id, "Type=Application\nName=Viewer\nExec=SLEEP %f\nMimeType=" +
                            types.join(QLatin1Char(';')).toUtf8() + ";\n");
    }
    void removeApplication(const QString& id) const
    {
        QFile::remove(at(QStringLiteral("data/applications/") + id));
        index(at(QStringLiteral("data/applications")));
    }
    // The user's mimeapps.list.
    void mimeApps(const QByteArray& text) const { write(at(QStringLiteral("config/mimeapps.list")), text); }

    // A stand-in xdg-open in a folder of its own (name): it notes its process
    // id and its argument in the folder's "calls", then runs body, where
    // SLEEP stands for the sleep program and DIR for the folder. Returns the
    // folder.
    QString launcher(const QString& name, QByteArray body) const
    {
        const QString folder = at(QStringLiteral("bin/") + name);
        QDir().mkpath(folder);
        body.replace("SLEEP", QFile::encodeName(sleep_));
        body.replace("DIR", QFile::encodeName(folder));
        const QString script = folder + QStringLiteral("/xdg-open");
        write(script, "#!/bin/sh\necho \"$$ $1\" >> \"" + QFile::encodeName(folder) + "/calls\"\n" + body);
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }
    // PATH holds only folder, so that no launcher of the system is found.
    static void usePath(const QString& folder) { qputenv("PATH", QFile::encodeName(folder)); }
    QString noLauncher() const { return at(QStringLiteral("no-launcher")); }

    // What the launcher in folder was called with, one line a call ("pid file").
    static QStringList calls(const QString& folder)
    {
        QFile f(folder + QStringLiteral("/calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The process id of a call; 0 when none could be read from it.
    static pid_t pidOf(const QString& call)
    {
        bool ok = false;
        const int pid = call.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        return ok && pid > 0 ? pid_t(pid) : 0;
    }
    // Whether the process of a call still exists (a zombie counts).
    static bool running(const QString& call)
    {
        const pid_t pid = pidOf(call);
        return pid > 0 && ::kill(pid, 0) == 0;
    }
    // Ends the process of a call. Only a process id read from the call is
    // signalled: kill(0) would end the test's own process group.
    static void end(const QString& call)
    {
        if (const pid_t pid = pidOf(call); pid > 0)
            ::kill(pid, SIGKILL);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

private:
    // The folder's index of types to desktop files (mimeinfo.cache), which the
    // desktop's own tools read in place of the desktop files.
    void index(const QString& folder) const
    {
        EXPECT_EQ(QProcess::execute(indexer_, {QStringLiteral("-q"), folder}), 0) << folder.toStdString();
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    static constexpr const char* kVariables[] = {
        "PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
    QTemporaryDir dir_;
    QString sleep_;
    QString indexer_;
    std::vector<Saved> saved_;
};
