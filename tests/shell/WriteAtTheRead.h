#pragma once

// Another program's write met by one of this process's reads of a
// database: right before SQLite's nth attempt at its shared lock on the
// file (counted from this object's making; where readingOnly, only those of
// connections that only read it, as a check's), an administrator's sqlite3
// shell with the VBTEXT extension begins an exclusive transaction there and
// writes, so that the read meets the write under way. The shell commits
// when the test says so. SQLite's attempts are met where it makes them: in
// its unix file layer's fcntl, which SQLite lets a program replace. A test
// goes through every attempt of an operation by counting up until the
// write is no longer begun.

#include "shell/AdminShell.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdarg>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

class WriteAtTheRead {
public:
    WriteAtTheRead(const QString& path, int nth, QByteArray write, bool readingOnly = false)
        : shell_(path), nth_(nth), write_(std::move(write)), readingOnly_(readingOnly), pid_(::getpid())
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            dev_ = st.st_dev;
            ino_ = st.st_ino;
        }
        loaded_ = shell_.run(".load " VELDRANO_BIN_DIR "/vbtext\n.timeout 5000");
        unix_ = sqlite3_vfs_find("unix");
        real_ = reinterpret_cast<Fcntl>(unix_->xGetSystemCall(unix_, "fcntl"));
        current() = this;
        unix_->xSetSystemCall(unix_, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&met));
    }
    ~WriteAtTheRead()
    {
        unix_->xSetSystemCall(unix_, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(real_));
        current() = nullptr;
        commit();
    }
    WriteAtTheRead(const WriteAtTheRead&) = delete;
    WriteAtTheRead& operator=(const WriteAtTheRead&) = delete;

    // The shell was ready before the reads began.
    bool loaded() const { return loaded_; }
    // The write was under way when the nth attempt was made.
    bool begun() const { return begun_; }
    // The shell's commit, once begun; true once it went through.
    bool commit()
    {
        if (!begun_ || committed_)
            return committed_;
        committed_ = shell_.run("COMMIT;");
        return committed_;
    }
    QByteArray said() { return shell_.said(); }

private:
    using Fcntl = int (*)(int, int, ...);
    static WriteAtTheRead*& current()
    {
        static WriteAtTheRead* w = nullptr;
        return w;
    }
    // SQLite asks for its shared lock by a read lock on its pending byte first.
    bool sharedOfTheFile(int fd, const struct flock* l) const
    {
        struct stat st {};
        return l && l->l_type == F_RDLCK && l->l_start == 0x40000000 && l->l_len == 1 && ::fstat(fd, &st) == 0 &&
               st.st_dev == dev_ && st.st_ino == ino_ &&
               (!readingOnly_ || (real_(fd, F_GETFL) & O_ACCMODE) == O_RDONLY);
    }
    static int met(int fd, int cmd, ...)
    {
        va_list ap;
        va_start(ap, cmd);
        void* arg = va_arg(ap, void*);
        va_end(ap);
        WriteAtTheRead* w = current();
        if (w && ::getpid() == w->pid_ && (cmd == F_SETLK || cmd == F_SETLKW) &&
            w->sharedOfTheFile(fd, static_cast<const struct flock*>(arg)) && ++w->attempts_ == w->nth_)
            w->begun_ = w->shell_.run("BEGIN EXCLUSIVE;\n" + w->write_);
        return (w ? w->real_ : &::fcntl)(fd, cmd, arg);
    }

    AdminShell shell_;
    int nth_;
    QByteArray write_;
    bool readingOnly_;
    pid_t pid_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    sqlite3_vfs* unix_ = nullptr;
    Fcntl real_ = nullptr;
    bool loaded_ = false, begun_ = false, committed_ = false;
    int attempts_ = 0;
};
