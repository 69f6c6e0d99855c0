#pragma once

// What the administrator's commands share: their messages, the folders they
// hold from / down, the looks at what stands at a name, and the one bound of
// every wait of a command.
//
// A member of the installation's group may write the frame folder and the
// project folders, and may put a link, a FIFO or another folder at any name
// there between a look and a change. So nothing here goes by a path twice:
// each folder is opened once, without following a link, and every later
// step is taken through its descriptor.

#include "platform/sys/Files.h"

#include <chrono>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace admin {

// The command whose messages these are ("backup.sh", "restore.sh", ...).
void setCommand(const std::string& name);
// One line on stderr, after the command's name; a byte of a name that is no
// UTF-8, or a control character, is shown as \xNN.
void say(const std::string& text);
// One line on stdout, after the command's name.
void done(const std::string& text);
// The command ends with status, once what it said (said) is said.
struct Stop {
    int status;
    std::string said;
};
[[noreturn]] void fail(const std::string& text, int status = 1);
// In a child (Rights.h) fail() says nothing itself: the parent says it, in
// its own words around the child's.
void leaveSayingToTheParent();

// Names given to a command: one with a line break or a control character
// (a message, a settings line or an fstab line would say something else), or
// one that does not come back from the program's text unchanged (it reads
// every name as UTF-8, and would not find a file under it), stops it.
void checkNames(const std::vector<std::string>& values);

// The names of a path given in full from / (no "." or ".."); the command
// stops where it is not.
std::vector<std::string> namesOf(const std::string& path);
// The path as the file system names it: no doubled or trailing slash.
std::string whole(const std::string& path);
std::string join(const std::vector<std::string>& names, size_t count);

// What a file of that stat is, as a message names it: "a link", "a FIFO",
// "a file with 2 names (hard links)", ...
std::string kindOf(const struct stat& st);
// What stands where a regular file was looked for, as a message names it.
std::string kindOf(sys::NotRegular what);
// The login of uid, or its number where it has none (sys::ownerLogin).
std::string ownerName(uid_t uid);
// The name the program gives the user login (sys::userNameOf): its folder
// in BENUTZER, its ADMIN row.
std::string userNameOf(const std::string& login);
struct stat statOf(int fd);
// What stands at name in the open folder, and whose it is ("a link of
// maier's"), or "gone".
std::string whose(int folder, const std::string& name);
// The same for a file looked at.
std::string whose(const struct stat& st);
// Whether the file open as fd is an SQLite database by its header.
bool isDatabase(int fd);
// What an open that failed with err met: "a link", "not a folder", ...
std::string whatIs(int err);

// The folder name in the open folder (or "/" with AT_FDCWD), opened as
// sys::openCheckedAt opens it; -1 where nothing (errno ENOENT) or anything
// else stands there.
int folderAt(int folder, const std::string& name);
// The same, but anything else there stops the command, naming path.
int openFolderIn(int folder, const std::string& name, const std::string& path);
// The folder path holds, opened from / down without following a link on
// the way, and path's last name; -1 with errno ENOENT where a folder on the
// way is missing.
int parentOf(const std::string& path, std::string* last);
// What holdRootPath does with a folder on the way that is missing where
// nobody else may make one: stops the command (Stops); gives -1, the folders
// above looked at (GivesNone); makes the last one, mode 0700 (LastMade), or
// each, mode 0755 (AllMade).
enum class Missing { Stops, GivesNone, LastMade, AllMade };
// The folder path, opened from / down, it and every folder above root's and
// writable by nobody else (above it, the sticky bit over a folder of root's
// will do), looked at before a folder missing below it is named. Anything
// else stops the command, naming the folder and, for path itself, what
// whoever may write it can rename (renames, where given).
int holdRootPath(const std::string& path, Missing missing = Missing::Stops, const std::string& renames = {});
// holdRootPath's looks (and folders made) where nothing is to be held: the
// descriptor is closed at once.
void checkRootPath(const std::string& path, Missing missing, const std::string& renames = {});
// A regular file in the open folder, opened as sys::openCheckedAt opens
// it; -1 and what stands there ("missing", "a link", ...) otherwise.
int fileIn(int folder, const std::string& name, int flags, std::string* what);

// The names in the open folder (not "." or ".."), in byte order; none where
// it cannot be read.
std::vector<std::string> entriesOf(int folder);
// A system command (groupadd, usermod, gpasswd, mount) found on PATH, its
// standard output left out; keep, a descriptor of root's it is handed. Its
// exit status (127 where it could not start).
int runCommand(const std::vector<std::string>& argv, int keep = -1);

// The first journal name of the database name in the open folder at which
// anything but a regular file of one name stands (a hard link would have
// SQLite write another file), said: "its journal PATH-wal is a FIFO of
// maier's"; empty where there is none. Looked at, never opened. Not
// db::foreignJournal: that judges for the user who runs (a file not the
// user's own), where root judges what a member's SQLite may meet.
std::string oddJournal(int folder, const std::string& name, const std::string& path);

// The processes that hold a lock on the file of that stat: flock's or
// SQLite's (fcntl) locks; each "process 42 (python3) of maier", with the
// program it runs.
struct Holder {
    std::string said;
    std::string program;
};
std::vector<Holder> lockHolders(const struct stat& st, bool flock);
// " (process 42 (python3) of maier, ...)" for SQLite's locks, or empty.
std::string sqliteHolders(const struct stat& st);

// The one bound of all waits of a command: 30 s from its start (the tests
// shorten it with VELDRANO_ADMIN_WAIT).
class Bound {
public:
    Bound();
    double seconds() const { return seconds_; }
    bool over() const;
    // Milliseconds left, at least 0.
    int leftMs() const;
    std::string said() const; // "30", "8", "2.5"

private:
    double seconds_;
    std::chrono::steady_clock::time_point end_;
};
void pause(int ms = 50);

} // namespace admin
