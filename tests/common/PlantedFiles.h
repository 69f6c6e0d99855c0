#pragma once

// What someone who may write into a shared folder can leave at the name of a
// file the program opens there: a link to a file elsewhere (to have it
// written through), a dangling link (to have a file made where it points), a
// folder, a FIFO (to hang the opening) or a socket. Planted remembers the file
// elsewhere as it was, to tell afterwards that nothing touched it.

#include "common/FifoWaker.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

enum class Plant { LinkToFile, DanglingLink, Folder, Fifo, Socket };

struct PlantCase {
    Plant plant;
    const char* name;
    const char* german; // what the error says of it
    const char* english;
};

inline constexpr PlantCase kPlants[] = {
    {Plant::LinkToFile, "LinkToFile", "ist eine symbolische Verknüpfung", "is a symbolic link"},
    {Plant::DanglingLink, "DanglingLink", "ist eine symbolische Verknüpfung", "is a symbolic link"},
    {Plant::Folder, "Folder", "ist ein Ordner", "is a folder"},
    {Plant::Fifo, "Fifo", "ist eine benannte Pipe (FIFO)", "is a named pipe (FIFO)"},
    {Plant::Socket, "Socket", "ist ein Socket", "is a socket"},
};

class Planted {
public:
    // Plants c at path; the link's target lies in elsewhere, a folder of the
    // test's own outside the program's folders, a file holding content.
    Planted(const PlantCase& c, const QString& path, const QString& elsewhere,
            const QByteArray& content = QByteArrayLiteral("eine Datei eines anderen\n"))
        : case_(c), path_(path), target_(elsewhere + QStringLiteral("/fremd.txt")), content_(content)
    {
        const QByteArray name = QFile::encodeName(path);
        const QByteArray target = QFile::encodeName(target_);
        switch (c.plant) {
        case Plant::LinkToFile: {
            QFile f(target_);
            planted_ = f.open(QIODevice::WriteOnly) && f.write(content_) == content_.size();
            f.close();
            // times well in the past, so that any write shows
            const struct timespec past[2] = {{1577836800, 0}, {1577836800, 0}};
            planted_ = planted_ && ::utimensat(AT_FDCWD, target.constData(), past, 0) == 0 &&
                       ::stat(target.constData(), &before_) == 0 &&
                       ::symlink(target.constData(), name.constData()) == 0;
            break;
        }
        case Plant::DanglingLink: planted_ = ::symlink(target.constData(), name.constData()) == 0; break;
        case Plant::Folder: planted_ = QDir().mkpath(path); break;
        case Plant::Fifo:
            planted_ = ::mkfifo(name.constData(), 0666) == 0;
            // a reader blocked on it comes back, and the test tells
            waker_ = std::make_unique<FifoWaker>(name);
            break;
        case Plant::Socket: {
            // one that listens: a program connecting to it would get an answer
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            planted_ = socket_ >= 0 && size_t(name.size()) < sizeof address.sun_path;
            if (planted_) {
                std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
                planted_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(socket_, 1) == 0;
            }
            break;
        }
        }
    }
    ~Planted()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;

    bool planted() const { return planted_; }

    // What the error says: the lock file, its path, what it is.
    QString lockText(bool english) const
    {
        return said(QStringLiteral("Die Sperrdatei %1 %2."), QStringLiteral("The lock file %1 %2."), english);
    }

    // What a database's error says: the database, its path, what it is.
    QString databaseText(bool english) const
    {
        return said(QStringLiteral("Die Datenbank '%1' %2."), QStringLiteral("The database '%1' %2."), english);
    }

    // What a copy's error says of its source: the file, its path, what it is.
    QString fileText(bool english) const
    {
        return said(QStringLiteral("Die Datei %1 %2."), QStringLiteral("The file %1 %2."), english);
    }

    // The planted thing is still there as it was, the file it points to
    // unchanged, no file where a dangling link points, no FIFO waited on.
    void expectUntouched()
    {
        const QByteArray name = QFile::encodeName(path_);
        const QByteArray target = QFile::encodeName(target_);
        struct stat st {};
        ASSERT_EQ(::lstat(name.constData(), &st), 0) << "the planted thing is gone";
        switch (case_.plant) {
        case Plant::LinkToFile: {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            QFile f(target_);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), content_);
            struct stat now {};
            ASSERT_EQ(::stat(target.constData(), &now), 0);
            EXPECT_EQ(now.st_mtim.tv_sec, before_.st_mtim.tv_sec);
            EXPECT_EQ(now.st_mtim.tv_nsec, before_.st_mtim.tv_nsec);
            EXPECT_EQ(now.st_ctim.tv_sec, before_.st_ctim.tv_sec);
            EXPECT_EQ(now.st_ctim.tv_nsec, before_.st_ctim.tv_nsec);
            EXPECT_EQ(now.st_mode, before_.st_mode);
            break;
        }
        case Plant::DanglingLink:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_FALSE(QFile::exists(target_)) << "a file appeared where the link points";
            break;
        case Plant::Folder:
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_TRUE(QDir(path_).isEmpty());
            break;
        case Plant::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_FALSE(waker_->stop()) << "waited on the FIFO";
            break;
        case Plant::Socket: {
            EXPECT_TRUE(S_ISSOCK(st.st_mode));
            // nobody connected to it
            const int flags = ::fcntl(socket_, F_GETFL);
            ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
            const int peer = ::accept(socket_, nullptr, nullptr);
            EXPECT_LT(peer, 0) << "a connection was made to the socket";
            if (peer >= 0)
                ::close(peer);
            break;
        }
        }
    }

private:
    QString said(const QString& german, const QString& english, bool inEnglish) const
    {
        return (inEnglish ? english : german)
            .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(inEnglish ? case_.english : case_.german));
    }

    PlantCase case_;
    QString path_, target_;
    QByteArray content_;
    bool planted_ = false;
    struct stat before_ {};
    std::unique_ptr<FifoWaker> waker_;
    int socket_ = -1;
};
