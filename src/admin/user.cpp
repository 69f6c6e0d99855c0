// user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]: one user's start
// prepared as the frame program prepares it: the user's ADMIN row in the
// frame folder's ARCHIV.mdb (Rows.h: as a member of the group at most where
// root runs it) and the frame folder in the user's settings file (as the
// user). The settings file is looked at before the row is written: anything
// but a file there, or a folder the user may not write it in, ends the
// command with nothing changed.
//
// user.sh --remove LOGIN FRAME_DIR: the user's row, once nothing stands at a
// journal name of ARCHIV.mdb and no run of the user holds its lock, then the
// user's folder in BENUTZER (as the user) and the user's membership of the
// frame folder's group.

#include "admin/Admin.h"
#include "admin/Commands.h"
#include "admin/Rights.h"
#include "admin/Rows.h"
#include "admin/Settings.h"

#include "platform/sys/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

// The settings file the program reads for the user running this.
std::string ownSettingsPath()
{
    if (const char* given = std::getenv("VELDRANO_SETTINGS"); given && *given)
        return given;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = config && *config ? config : std::string(home ? home : "") + "/.config";
    return folder + "/KELSTOR/KELSTOR.ini";
}

const char* const kRunLock = "VELDRANO.lock";

// The lock a start takes on the working copy in the user's folder of
// BENUTZER (shown as folder), taken as a start takes it and held until the
// command ends, so that no run starts meanwhile. Where no start has made the
// lock file yet, the command makes it as the user, as a start makes it: a
// start that came after the look would otherwise take a lock of its own and
// run in the folder the command removes. A run that holds it stops the
// command, named.
struct RunLock {
    sys::Descriptor own;  // the user's folder as it was looked at; none where there was none
    sys::Descriptor lock; // the lock file, locked; none where there is no folder or no file
    bool made = false;    // the lock file is the command's own
};

// The processes that hold flock's lock on the file of that stat, said.
std::string flockHolders(const struct stat& st)
{
    std::string holders;
    for (const Holder& h : lockHolders(st, true))
        holders += (holders.empty() ? "" : ", ") + h.said;
    return holders;
}

RunLock holdRunLock(int frame, const std::string& login, const std::string& user, const std::string& folder)
{
    RunLock held;
    const sys::Descriptor benutzer(folderAt(frame, "BENUTZER"));
    held.own = sys::Descriptor(benutzer ? folderAt(benutzer.get(), user.c_str()) : -1);
    if (!held.own)
        return held;
    std::string what;
    held.lock = sys::Descriptor(fileIn(held.own.get(), kRunLock, O_RDONLY, &what));
    if (!held.lock && what == "missing") {
        try {
            held.made = asChild(userRights(login), {held.own.get()}, [&] {
                            const int fd =
                                ::openat(held.own.get(), kRunLock,
                                         O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
                            if (fd < 0 && errno != EEXIST)
                                throw std::runtime_error(std::strerror(errno));
                            // readable by all, as a start makes it
                            if (fd >= 0 && (::fchmod(fd, 0644) != 0 || ::close(fd) != 0))
                                throw std::runtime_error(std::strerror(errno));
                            return std::string(fd >= 0 ? "made" : "");
                        }) == "made";
        } catch (const ChildFailed& e) {
            fail(folder + "/" + kRunLock + " cannot be made as " + login + ", which a start would take: " + e.what() +
                 "; nothing removed");
        }
        held.lock = sys::Descriptor(fileIn(held.own.get(), kRunLock, O_RDONLY, &what));
    }
    // anything but a file there (the user's own link) no start locks either
    if (!held.lock || ::flock(held.lock.get(), LOCK_EX | LOCK_NB) == 0)
        return held;
    const std::string holders = flockHolders(statOf(held.lock.get()));
    fail(folder + "/" + kRunLock + " is held by " + (holders.empty() ? "a process not shown here" : holders) +
         ": a run of " + user + " is open; nothing removed. Run again when it has ended");
}

// The lock file the command made, removed again as the user while it is
// still held, where the command stops before the user's folder goes.
void takeBack(const RunLock& held, const std::string& login)
{
    if (!held.made)
        return;
    try {
        asChild(userRights(login), {held.own.get(), held.lock.get()}, [&] {
            struct stat st {};
            if (::fstatat(held.own.get(), kRunLock, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                sys::sameFile(st, statOf(held.lock.get())) && ::unlinkat(held.own.get(), kRunLock, 0) != 0)
                throw std::runtime_error(std::strerror(errno));
            return std::string();
        });
    } catch (const ChildFailed& e) {
        say(std::string(kRunLock) + ", made by this command as " + login + ", could not be removed again: " + e.what());
    }
}

int removeUser(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        fail("usage: user.sh --remove LOGIN FRAME_DIR");
    const std::string& login = args[0];
    const std::string& framePath = args[1];
    if (::geteuid() != 0)
        fail("run as root");
    if (framePath.empty() || framePath[0] != '/')
        fail("the frame folder is named in full (from /)");
    checkNames(args);
    const struct passwd* pw = ::getpwnam(login.c_str());
    if (!pw)
        fail("no user '" + login + "'");
    const Bound bound;

    // The looks: the frame folder, and nothing at a journal name of
    // ARCHIV.mdb. A journal there is not this command's: a run writing now,
    // one cut off, or a member's, whose super-journal name would have SQLite
    // delete that file. Only a start of the program plays one back.
    const sys::Descriptor frame(holdFrame(framePath));
    if (!frame)
        fail(framePath + " is missing");
    if (const std::string journal = journalThere(frame.get(), framePath); !journal.empty())
        fail(journal + ": nothing removed. Run again when no run is open; where it stays, look at who put it there "
                       "and what it names");
    const gid_t gid = statOf(frame.get()).st_gid;
    const std::string shown = userNameOf(login);
    const std::string folder = framePath + "/BENUTZER/" + shown;
    // Held until the end: no run starts on the working copy meanwhile.
    const RunLock runLock = holdRunLock(frame.get(), login, shown, folder);

    // The changes, each said once it is done.
    bool removed = false;
    try {
        removed = removeRow(frame.get(), framePath, login, bound);
    } catch (const Stop&) {
        takeBack(runLock, login);
        throw;
    }
    done("ADMIN row of " + shown + " in " + framePath + "/ARCHIV.mdb " +
         (removed ? "removed" : "not there: nothing removed"));
    // The user's folder, with any work not saved: the user's own, removed
    // as the user. A folder made since the look is a start's, which took a
    // lock of its own there: named, not removed.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && (!runLock.own || !sys::sameFile(st, statOf(runLock.own.get())))) {
            struct stat lock {};
            const std::string holders =
                ::lstat((folder + "/" + kRunLock).c_str(), &lock) == 0 ? flockHolders(lock) : std::string();
            fail(folder + " is " + whose(st) + ", made by a start of " + shown + " after this command looked" +
                 (holders.empty() ? "" : " (its lock held by " + holders + ")") +
                 ": not removed. Run again when that run has ended");
        }
        try {
            asChild(userRights(login), {}, [&] {
                std::filesystem::remove_all(folder);
                return std::string();
            });
        } catch (const ChildFailed& e) {
            fail(folder + " could not be removed (" + e.what() + ")");
        }
        done(folder + " removed");
    }
    const struct group* g = ::getgrgid(gid);
    bool member = false;
    for (char** m = g ? g->gr_mem : nullptr; m && *m; ++m)
        member = member || login == *m;
    if (member) {
        const std::string group = g->gr_name;
        if (runCommand({"gpasswd", "-d", login, group}) != 0)
            fail(login + " could not be removed from the group " + group);
        done(login + " removed from the group " + group);
    }
    return 0;
}

} // namespace

int user(const std::vector<std::string>& args)
{
    setCommand("user.sh");
    if (!args.empty() && args[0] == "--remove")
        return removeUser({args.begin() + 1, args.end()});
    if (args.size() != 4 && args.size() != 5)
        fail("usage: user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]");
    const std::string& login = args[0];
    const std::string& framePath = args[1];
    const Row row{args[2], args[3], args.size() == 5 ? std::optional<std::string>(args[4]) : std::nullopt};
    const struct passwd* pw = ::getpwnam(login.c_str());
    if (!pw)
        fail("no user '" + login + "'");
    const uid_t uid = pw->pw_uid;
    const std::string home = pw->pw_dir;
    if (framePath.empty() || framePath[0] != '/' || row.projectsFolder.empty() || row.projectsFolder[0] != '/')
        fail("the frame folder and the projects folder are named in full (from /)");
    checkNames(args);
    struct stat st {};
    if (::stat((row.projectsFolder + "/" + row.project).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fail("no project folder '" + row.projectsFolder + "/" + row.project + "'");
    const bool myself = ::geteuid() == uid;
    if (!myself && ::geteuid() != 0)
        fail("run as root or as " + login);
    const Bound bound;

    // The looks: the frame folder (as root: its databases and their journal
    // names), and the user's settings file, read as the user.
    sys::Descriptor frame;
    if (::geteuid() == 0) {
        frame = sys::Descriptor(holdFrame(framePath));
        if (!frame)
            fail(framePath + " is missing");
    } else {
        std::string last;
        const sys::Descriptor above(parentOf(framePath, &last));
        frame = sys::Descriptor(above ? openFolderIn(above.get(), last, framePath) : -1);
        if (!frame)
            fail(framePath + " is missing");
    }
    const std::string settings = myself ? ownSettingsPath() : home + "/.config/KELSTOR/KELSTOR.ini";
    withUsersRights(login, [&] {
        readUsersFile(settings);
        settingsWritable(settings);
    });

    // The changes: the row, then the settings, written as the user.
    const std::string name = writeRow(frame.get(), framePath, login, row, bound);
    std::printf("ADMIN row of %s in %s/ARCHIV.mdb: project %s/%s\n", name.c_str(), framePath.c_str(),
                row.projectsFolder.c_str(), row.project.c_str());
    std::fflush(stdout);
    withUsersRights(login, [&] { writeSettings(settings, framePath); });
    std::printf("Datenbankpfad=%s in %s\n", framePath.c_str(), settings.c_str());
    return 0;
}

} // namespace admin
