// backup.sh FOLDER DEST: every database of the installation in FOLDER (the
// frame folder's ARCHIV.mdb and VORGABE.mdb, each project's *.mdb) copied by
// SQLite's online backup, under SQLite's lock, as a member of the group at
// most, into a new folder in DEST named by date and time, with the
// installation's layout below it; what is written is root's, folders 0700,
// files 0600. What is no regular file (in a project, of one name), a
// database with anything but a regular file of one name at a journal's
// name, or one another program held with SQLite's lock for the whole wait,
// is named and left out (status 1).
//
// The member's child opens what it copies itself, so that the kernel asks
// whether a member may read it, and writes the copy a few pages at a time
// into a file without a name that root made in the backup's folder: the
// memory it takes does not grow with the database.

#include "admin/Admin.h"
#include "admin/Commands.h"
#include "admin/Rights.h"

#include "platform/db/DescriptorVfs.h"
#include "platform/db/FileLayer.h"
#include "platform/sys/Folders.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

// What the child says of a database another program held until then.
const std::string kBusy = "busy";
// What SQLite's online backup copies at a step: all pages, in one. Steps
// would bound neither its memory (SQLite's page caches do: the copy's
// cache writes its pages out to the file as it fills) nor what state of the
// source is copied (the source's read transaction, holdToRead, keeps one
// state across steps); they serve a copy whose source others may write
// between the steps, which this one's never is.
constexpr int kAllPages = -1;

bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A folder in the open folder, held; -1 (named) where anything else stands there.
int folderOrLeftOut(int folder, const std::string& name, const std::string& path)
{
    const int fd = folderAt(folder, name);
    if (fd < 0 && errno != ENOENT)
        say(path + " is " + whose(folder, name) + ": left out");
    return fd;
}

// A new folder in dest named by date and time, root's alone: a second
// backup in the same second takes the next free name.
int newBackupFolder(int out, const std::string& dest, std::string* path)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? std::string(stamp) : std::string(stamp) + "_" + std::to_string(n);
        if (::mkdirat(out, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            fail(dest + "/" + name + " cannot be made: " + std::strerror(errno));
        }
        *path = dest + "/" + name;
        const int fd = openFolderIn(out, name, *path);
        if (fd < 0)
            fail(*path + " was removed while it was made");
        return fd;
    }
    fail(dest + " holds 999 backups of the second " + stamp);
}

// What a look (st) found at a name where it is no database to copy:
// anything but a regular file, or in a project's folder, where a member
// names what is backed up, a file of two names (a member's hard link there
// would copy another user's file); said with whose it is, by that look: a
// second one may find what a member put back since. Empty where it is one.
std::string notOneFile(const struct stat& st, bool inProject)
{
    return S_ISREG(st.st_mode) && (st.st_nlink == 1 || !inProject) ? std::string() : whose(st);
}

// In the child, where a link stood at name in the open folder at one of its
// steps (when), said after the database's path with what stands there at
// this look: a link again, the file looked at (looked) or another, with
// whose it is; or nothing.
std::string linkMet(int folder, const std::string& name, const std::string& when, const struct stat& looked)
{
    struct stat st {};
    const bool there = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISLNK(st.st_mode))
        return " is " + whose(st) + " now";
    // gone: whether a link stood there is not known then
    if (!there)
        return " is missing now";
    const std::string stood = ": a link stood at its name " + when + ", and ";
    if (sys::sameFile(st, looked))
        return stood + "the file looked at stands there again";
    return stood + whose(st) + (S_ISREG(st.st_mode) ? " that is not the one looked at" : "") + " stands there now";
}

// In the child: a hot journal of the database that names a super-journal,
// said with the super-journal and whose it is; empty where it names none.
std::string superJournalOf(int folder, const std::string& name)
{
    std::string what;
    const sys::Descriptor journal(fileIn(folder, name + "-journal", O_RDONLY, &what));
    QByteArray named;
    if (!journal || !db::namesSuperJournal(journal.get(), &named))
        return {};
    struct stat st {};
    const std::string superJournal = named.toStdString();
    return "; it names the super-journal " + superJournal + ", " +
           (::lstat(superJournal.c_str(), &st) == 0 ? kindOf(st) + " of " + ownerName(st.st_uid) + "'s"
                                                     : std::string("which is ") + whatIs(errno));
}

// In the child: where SQLite could not open a database in WAL mode, why:
// it reads one only where it may write the -shm beside it, or make one in
// the folder beside a database it may write; said with whose that is.
// Empty where that is not why.
std::string walNotWritable(int folder, const std::string& name, int fd, const std::string& path)
{
    unsigned char version[2];
    if (::pread(fd, version, 2, 18) != 2 || version[0] != 2 || version[1] != 2)
        return {};
    const std::string wal = path + " is in WAL mode, which SQLite reads only where it may ";
    const std::string shm = name + "-shm";
    struct stat st {};
    if (::fstatat(folder, shm.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return ::faccessat(folder, shm.c_str(), W_OK, AT_EACCESS) == 0
                   ? std::string()
                   : wal + "write its -shm, and " + path + "-shm is " + whose(st) + " the group may not write";
    if (::faccessat(folder, ".", W_OK, AT_EACCESS) != 0)
        return wal + "make its -shm, and its folder is " + whose(statOf(folder)) + " the group may not write";
    // the file layer makes none beside a database the user may not write:
    // a -shm of the member's there would keep the others out
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0)
        return {};
    return path + " is a database of " + ownerName(statOf(fd).st_uid) +
           "'s in WAL mode the group may not write: reading it needs its -shm, which a member makes only beside a "
           "database it may write, and none stands in " +
           path.substr(0, path.rfind('/')) + ", " + whose(statOf(folder));
}

// The source under SQLite's shared lock for the whole copy (one state of it,
// however many steps the copy takes), waited for up to waitMs.
int holdToRead(sqlite3* source, int waitMs)
{
    int rc = sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (rc == SQLITE_OK &&
           ((rc = sqlite3_exec(source, "PRAGMA schema_version", nullptr, nullptr, nullptr)) == SQLITE_BUSY ||
            rc == SQLITE_LOCKED) &&
           std::chrono::steady_clock::now() < end)
        pause(50);
    return rc;
}

// SQLite's online backup of source into target.
int copyPages(sqlite3* source, sqlite3* target)
{
    sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
    if (!b)
        return sqlite3_extended_errcode(target);
    const int rc = sqlite3_backup_step(b, kAllPages);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A database written in WAL mode marked for the rollback journal, as the
// program's saves keep it: all of it is in the copy.
bool markRollback(int into)
{
    unsigned char version[2];
    if (::pread(into, version, 2, 18) != 2)
        return false;
    if (version[0] != 2 || version[1] != 2)
        return true;
    const unsigned char rollback[2] = {1, 1};
    return ::pwrite(into, rollback, 2, 18) == 2;
}

// As a member: the database name in the folder open as folder (looked: the
// backup's look at it), opened here, copied by SQLite's online backup
// (through the program's file layer) into the file open as into (through
// the descriptor layer); empty, kBusy, or what went wrong.
std::string copyBySqlite(int folder, const std::string& name, bool inProject, int into, const std::string& path,
                         const struct stat& looked, int waitMs)
{
    sys::NotRegular kind = sys::NotRegular::None;
    struct stat met {}; // what the open met where it is no regular file
    const sys::Descriptor it(sys::openCheckedAt(folder, name.c_str(), O_RDONLY | O_NOCTTY, 0, &kind, false, &met));
    if (!it) {
        const int err = errno;
        if (kind != sys::NotRegular::None)
            return path + " is " + whose(met);
        if (err == ENOENT)
            return path + " is missing";
        if (err == EACCES)
            return path + " is " + whose(folder, name) + " the group may not read";
        if (err == ELOOP) // the link met was gone at the open's look after it
            return path + linkMet(folder, name, "when the backup opened it", looked);
        return path + " is " + whatIs(err);
    }
    if (const std::string odd = notOneFile(statOf(it.get()), inProject); !odd.empty())
        return path + " is " + odd;
    db::installFileLayer();
    // SQLite's name for the file is the held folder's own: every open of
    // SQLite's (the database, its journals) goes through its descriptor.
    sys::HeldFolder held(QString(), ::dup(folder));
    const std::string sqliteName = held.nameOf(QByteArray::fromStdString(name)).toStdString();
    if (sqliteName.empty())
        return path + " cannot be opened: this process has held too many folders";
    // SQLite reads the file opened and looked at above, whatever a member
    // put at its name since.
    const db::OpenAs opened(QByteArray::fromStdString(sqliteName), it.get());
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // A link a member puts at the name meanwhile is refused, not followed.
    int rc = sqlite3_open_v2(sqliteName.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Its open takes the file given; what it can refuse is the name, which
    // it resolves first: a link there, or one gone before it was read.
    const bool nameRefused = (rc & 0xff) == SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(source, 1);
        rc = holdToRead(source, waitMs);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(db::descriptorWriteUri(into).constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, db::descriptorVfs());
    // no journal: nothing but this process reaches the file until root
    // gives it a name, once it is whole
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = copyPages(source, target);
    std::string problem;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        problem = kBusy;
    } else if (rc != SQLITE_OK) {
        const int code = source ? sqlite3_extended_errcode(source) : rc;
        if (nameRefused)
            problem = path + linkMet(folder, name, "while SQLite opened it", statOf(it.get()));
        else if (code == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_ROLLBACK)
            problem = path + ": its journal holds a transaction left unfinished, which only a write plays back" +
                      superJournalOf(folder, name);
        else if (const std::string wal = walNotWritable(folder, name, it.get(), path); !wal.empty())
            problem = wal;
        else if (code == SQLITE_NOTADB)
            problem = path + " is " + whose(statOf(it.get())) + ", not a database";
        else if (source && sqlite3_errcode(source) != SQLITE_OK)
            problem = path + ": " + sys::withHeldPaths(QString::fromUtf8(sqlite3_errmsg(source))).toStdString();
        else
            problem = path + ": " + (target && sqlite3_errcode(target) != SQLITE_OK ? sqlite3_errmsg(target)
                                                                                   : sqlite3_errstr(rc));
    }
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (problem.empty() && !markRollback(into))
        problem = path + ": its copy cannot be written: " + std::strerror(errno);
    if (problem.empty()) {
        // the file the backup read is the one opened and looked at
        struct stat now {};
        if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sys::sameFile(now, statOf(it.get())))
            problem = path + " was replaced while it was copied";
    }
    return problem;
}

// A file without a name in the open folder, root's alone, for a copy; where
// the file system makes none, one by a name of its own (temporary), which
// the folder, root's alone, keeps from everybody else.
sys::Descriptor newCopyFile(int folder, const std::string& name, const std::string& path, std::string* temporary)
{
    QByteArray named;
    sys::Descriptor fd(sys::newFileIn(folder, QByteArray::fromStdString(name), &named));
    if (!fd)
        fail(path + ": no file for a copy can be made there: " + std::strerror(errno));
    *temporary = named.toStdString();
    return fd;
}

// The copy, written and synced, given its name in the folder.
bool land(int folder, const std::string& name, int copy, const std::string& temporary)
{
    if (::fsync(copy) != 0)
        return false;
    if (!temporary.empty())
        return sys::renameNoReplaceAt(folder, temporary.c_str(), folder, name.c_str()) == 0;
    // root may link a file open without a name without /proc
    return ::linkat(copy, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// What is backed up: a database's name in the frame folder (no project) or
// in a project's folder.
struct Job {
    std::string project; // empty: the frame folder
    std::string name;
};

// One backup: the installation's folders held, and the backup's folders,
// each made with its first database.
class Backup {
public:
    Backup(const std::string& folder, const std::string& dest)
        : dest_(dest), framePath_((folder == "/" ? "" : folder) + "/KELSTOR"),
          projectsPath_((folder == "/" ? "" : folder) + "/PROJEKTE")
    {
        // The looks: the installation's folders, root's from / down, and
        // the destination, made where it is missing.
        top_ = sys::Descriptor(holdRootPath(folder));
        out_ = sys::Descriptor(holdRootPath(dest, Missing::LastMade));
        frame_ = sys::Descriptor(folderOrLeftOut(top_.get(), "KELSTOR", framePath_));
        projects_ = sys::Descriptor(folderOrLeftOut(top_.get(), "PROJEKTE", projectsPath_));
        if (!frame_ || !projects_)
            fail(folder + " holds no installation (KELSTOR and PROJEKTE)");
        group_ = statOf(frame_.get()).st_gid; // the installation's group
    }

    // The frame databases, then each project's *.mdb.
    std::vector<Job> jobs()
    {
        std::vector<Job> jobs{{{}, "ARCHIV.mdb"}, {{}, "VORGABE.mdb"}};
        for (const std::string& project : entriesOf(projects_.get())) {
            const sys::Descriptor d(folderOrLeftOut(projects_.get(), project, projectsPath_ + "/" + project));
            if (!d) {
                ++leftOut;
                continue;
            }
            for (const std::string& name : entriesOf(d.get()))
                if (endsWith(name, ".mdb"))
                    jobs.push_back({project, name});
        }
        return jobs;
    }

    void start() { into_ = sys::Descriptor(newBackupFolder(out_.get(), dest_, &intoPath_)); }

    // One database copied: empty, kBusy, or what is wrong with it.
    std::string attempt(const Job& job, int waitMs)
    {
        const bool inFrame = job.project.empty();
        const std::string where = inFrame ? framePath_ : projectsPath_ + "/" + job.project;
        sys::Descriptor folderFd(inFrame ? ::dup(frame_.get())
                            : folderAt(projects_.get(), job.project));
        if (!folderFd) // changed since it was listed
            return where + " is " + (errno == ENOENT ? "gone" : whatIs(errno));
        const std::string path = where + "/" + job.name;
        // looked at, never opened: the member's child opens it
        struct stat st {};
        if (::fstatat(folderFd.get(), job.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return path + " is " + (errno == ENOENT ? "missing" : whatIs(errno));
        if (const std::string odd = notOneFile(st, !inFrame); !odd.empty())
            return path + " is " + odd;
        if (const std::string journal = oddJournal(folderFd.get(), job.name, path); !journal.empty())
            return path + ": " + journal;
        const auto [to, toPath] = target(inFrame ? std::vector<std::string>{"KELSTOR"}
                                                 : std::vector<std::string>{"PROJEKTE", job.project});
        std::string temporary;
        const sys::Descriptor copy(newCopyFile(to, job.name, toPath, &temporary));
        std::string problem;
        try {
            problem = asChild(nobodyWithGroup(group_), {folderFd.get(), copy.get()}, [&] {
                return copyBySqlite(folderFd.get(), job.name, !inFrame, copy.get(), path, st, waitMs);
            });
        } catch (const ChildFailed& e) {
            problem = path + ": " + e.what();
        }
        if (problem.empty() && land(to, job.name, copy.get(), temporary))
            return {};
        const int err = errno;
        if (!temporary.empty())
            ::unlinkat(to, temporary.c_str(), 0);
        return problem.empty() ? path + ": its copy cannot be written: " + std::strerror(err) : problem;
    }

    // Said of a database another program held for the whole bound.
    std::string heldThroughout(const Job& job, const Bound& bound) const
    {
        const bool inFrame = job.project.empty();
        const std::string path = (inFrame ? framePath_ : projectsPath_ + "/" + job.project) + "/" + job.name;
        struct stat st {};
        const std::string at = inFrame ? job.name : job.project + "/" + job.name;
        const std::string holders =
            ::fstatat(inFrame ? frame_.get() : projects_.get(), at.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                ? sqliteHolders(st)
                : std::string();
        return path + ": another program held SQLite's lock on it for the whole " + bound.said() +
               " s the backup waited" + holders;
    }

    // A folder whose databases were all left out is not kept. Each one kept
    // is synced, so that what it names is on disk: one the disk did not take
    // is named, and the command ends with status 1.
    void finish()
    {
        std::vector<std::vector<std::string>> folders;
        for (const auto& [names, _] : made_)
            folders.push_back(names);
        std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
            return a.size() > b.size() || (a.size() == b.size() && a < b);
        });
        for (const auto& names : folders) {
            const auto& [fd, path] = made_.at(names);
            const int parent =
                names.size() > 1 ? made_.at({names.begin(), names.end() - 1}).first.get() : into_.get();
            if (entriesOf(fd.get()).empty())
                ::unlinkat(parent, names.back().c_str(), AT_REMOVEDIR);
            else
                synced(fd.get(), path);
        }
        if (entriesOf(into_.get()).empty()) {
            ::unlinkat(out_.get(), intoPath_.substr(intoPath_.rfind('/') + 1).c_str(), AT_REMOVEDIR);
            say("nothing backed up: " + intoPath_ + " is not kept");
        } else {
            synced(into_.get(), intoPath_);
        }
        synced(out_.get(), dest_);
    }

    int leftOut = 0;

private:
    // The folder open as folder, at path, synced; else named and counted.
    void synced(int folder, const std::string& path)
    {
        if (::fsync(folder) == 0)
            return;
        say(path + " cannot be written to disk: " + std::strerror(errno) + ": the backup in it may not be whole");
        ++leftOut;
    }

    // The backup's folder names below the new folder, made where missing.
    std::pair<int, std::string> target(const std::vector<std::string>& names)
    {
        if (names.empty())
            return {into_.get(), intoPath_};
        auto it = made_.find(names);
        if (it == made_.end()) {
            const auto [parent, parentPath] = target({names.begin(), names.end() - 1});
            const std::string path = parentPath + "/" + names.back();
            if (::mkdirat(parent, names.back().c_str(), 0700) != 0)
                fail(path + " is there already");
            sys::Descriptor fd(openFolderIn(parent, names.back(), path));
            it = made_.emplace(names, std::make_pair(std::move(fd), path)).first;
        }
        return {it->second.first.get(), it->second.second};
    }

    std::string dest_, framePath_, projectsPath_, intoPath_;
    sys::Descriptor top_, out_, frame_, projects_, into_;
    gid_t group_ = 0;
    std::map<std::vector<std::string>, std::pair<sys::Descriptor, std::string>> made_;
};

} // namespace

int backup(const std::vector<std::string>& args)
{
    setCommand("backup.sh");
    if (args.size() != 2)
        fail("usage: backup.sh FOLDER DEST");
    const Bound bound;
    Backup b(whole(args[0]), whole(args[1]));
    const std::vector<Job> jobs = b.jobs();

    // The changes: a new folder with the copies.
    b.start();
    const auto leaveOut = [&](const std::string& problem) {
        say(problem + ": left out");
        ++b.leftOut;
    };
    // What another program holds waits until the rest is copied; then all
    // of it within the one bound of the command.
    std::vector<Job> held;
    for (const Job& job : jobs) {
        const std::string problem = b.attempt(job, 0);
        if (problem == kBusy)
            held.push_back(job);
        else if (!problem.empty())
            leaveOut(problem);
    }
    while (!held.empty()) {
        for (auto it = held.begin(); it != held.end();) {
            const std::string problem = b.attempt(*it, std::min(bound.leftMs(), 500));
            if (problem != kBusy) {
                if (!problem.empty())
                    leaveOut(problem);
                it = held.erase(it);
            } else if (bound.over()) {
                leaveOut(b.heldThroughout(*it, bound));
                it = held.erase(it);
            } else {
                ++it;
            }
        }
    }
    b.finish();
    return b.leftOut ? 1 : 0;
}

} // namespace admin
