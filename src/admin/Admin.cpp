/*
 * Opens folders one name at a time from / down, judges what stands there and words the messages
 * about it for the administrator's commands. namesOf splits a path, and parentOf and holdRootPath
 * walk those names, opening each folder through the descriptor of the one above. Trouble ends in
 * fail(), which speaks through say() and throws Stop, so a command needs a handler for Stop to
 * turn it into an exit status. The message prefix and the switch that silences fail() are shared
 * by the whole process and belong set before the first message. Further helpers run system
 * commands, name the holders of file locks and measure waits against one deadline.
 */
#include "admin/Admin.h"

#include "platform/db/FileOps.h"
#include "platform/sys/Sys.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace admin {

namespace {

std::string command = "vbadmin";
// Once set, this stays set for the life of the process; a forked child changes only its own copy.
bool parentSays = false;

// Printable as it is, or \xNN: a member's name may hold a line break, and
// need not be UTF-8.
std::string shown(const std::string& text)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte's top bits give the length of the UTF-8 sequence: 0xC3 >> 5 is 6, so two
        // bytes. A continuation byte (0x80 to 0xBF) or 0xF8 and above fits no case and gives 0,
        // which counts as invalid.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is invalid too, and this test keeps the loop
        // below from reading past the end.
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k)
            valid = (s[i + k] & 0xc0) == 0x80;
        if (valid && len == 1 && (c < 0x20 || c == 0x7f))
            valid = false;
        // Only the one byte is escaped and skipped, so reading picks up again at the next byte: a,
        // line break, b comes out as a\x0ab.
        if (!valid) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

} // namespace

void setCommand(const std::string& name) { command = name; }

void say(const std::string& text)
{
    // Standard output is buffered while the message goes straight to descriptor 2; without the
    // flush, earlier output could appear after it.
    std::fflush(stdout);
    const std::string line = command + ": " + shown(text) + "\n";
    (void)!::write(2, line.data(), line.size());
}

void done(const std::string& text)
{
    std::printf("%s: %s\n", command.c_str(), shown(text).c_str());
    std::fflush(stdout);
}

void fail(const std::string& text, int status)
{
    if (!parentSays)
        say(text);
    // The text travels in Stop even when nothing was printed, so whoever catches it can still pass
    // it on.
    throw Stop{status, text};
}

void leaveSayingToTheParent() { parentSays = true; }

void checkNames(const std::vector<std::string>& values)
{
    for (const std::string& v : values) {
        for (unsigned char c : v)
            if (c < 0x20 || c == 0x7f)
                fail("a line break or control character in '" + v + "'");
        // Bytes that are not UTF-8 turn into replacement characters in a QString, so the way back
        // gives a different string.
        if (QString::fromStdString(v).toStdString() != v)
            fail("'" + v + "' is not UTF-8: the program reads every name as UTF-8 and would not find a file under "
                           "this one; name it in UTF-8 and run again");
    }
}

std::vector<std::string> namesOf(const std::string& path)
{
    std::vector<std::string> names;
    std::string name;
    // The loop runs one step past the end so that the last name is stored as well. Empty names are
    // dropped: "/a//b/" gives a and b, and "/" gives an empty list, which is accepted.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += path[i];
        }
    }
    bool dotted = false;
    for (const std::string& n : names)
        dotted = dotted || n == "." || n == "..";
    if (path.empty() || path[0] != '/' || dotted)
        fail(path + ": name it in full from /, without . or ..");
    return names;
}

std::string join(const std::vector<std::string>& names, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count && i < names.size(); ++i)
        path += "/" + names[i];
    return path.empty() ? "/" : path;
}

std::string whole(const std::string& path)
{
    const std::vector<std::string> names = namesOf(path);
    return join(names, names.size());
}

std::string kindOf(sys::NotRegular what)
{
    switch (what) {
    case sys::NotRegular::None: return "a file";
    case sys::NotRegular::Link: return "a link";
    case sys::NotRegular::Folder: return "a folder";
    case sys::NotRegular::Fifo: return "a FIFO";
    case sys::NotRegular::Socket: return "a socket";
    case sys::NotRegular::Device:
    case sys::NotRegular::Other: break;
    }
    return "a device";
}

std::string kindOf(const struct stat& st)
{
    // The link count is looked at first because a regular file with several names would otherwise
    // be called just "a file".
    if (S_ISREG(st.st_mode) && st.st_nlink != 1)
        return "a file with " + std::to_string(st.st_nlink) + " names (hard links)";
    return kindOf(sys::notRegular(st.st_mode));
}

std::string ownerName(uid_t uid) { return sys::ownerLogin(uid).toStdString(); }

std::string userNameOf(const std::string& login)
{
    return sys::userNameOf(QString::fromLocal8Bit(login)).toLocal8Bit().toStdString();
}

struct stat statOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(std::string("a descriptor cannot be looked at: ") + std::strerror(errno));
    return st;
}

std::string whose(int folder, const std::string& name)
{
    struct stat st {};
    // The link itself is looked at, not its target. A failed look reads as "gone", whatever the
    // error was.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return "gone";
    return whose(st);
}

std::string whose(const struct stat& st) { return kindOf(st) + " of " + ownerName(st.st_uid) + "'s"; }

bool isDatabase(int fd)
{
    // Fifteen characters and the closing zero fill the 16 bytes exactly, so the comparison covers
    // the zero as well.
    static const char magic[16] = "SQLite format 3"; // and its zero byte
    char head[sizeof magic];
    // pread leaves the descriptor's file position alone. A file shorter than 16 bytes gives a
    // short read and so false.
    return ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, magic, sizeof head) == 0;
}

std::string whatIs(int err)
{
    // These are the errors open itself gives: ELOOP for a link when links are not followed, ENXIO
    // for a socket.
    switch (err) {
    case ELOOP:
        return kindOf(sys::NotRegular::Link);
    case ENOTDIR:
        return "not a folder";
    case ENXIO:
        return kindOf(sys::NotRegular::Socket);
    default:
        return std::strerror(err);
    }
}

namespace {

// sys::openCheckedAt, and what stood there where it gave no descriptor.
int openIn(int folder, const std::string& name, int flags, bool folderToo, std::string* what)
{
    sys::NotRegular kind = sys::NotRegular::None;
    const int fd = sys::openCheckedAt(folder, name.c_str(), flags | O_NOCTTY, 0, &kind, folderToo);
    if (fd < 0) {
        // Building the message may change errno, and callers tell a missing entry from a wrong one
        // by ENOENT, so it is saved here and put back below.
        const int err = errno;
        *what = kind != sys::NotRegular::None ? kindOf(kind) : err == ENOENT ? "missing" : whatIs(err);
        errno = err;
    }
    return fd;
}

} // namespace

int folderAt(int folder, const std::string& name)
{
    std::string what;
    return openIn(folder, name, O_RDONLY | O_DIRECTORY, true, &what);
}

int openFolderIn(int folder, const std::string& name, const std::string& path)
{
    const int fd = folderAt(folder, name);
    // A missing folder comes back as -1 for the caller to decide on; only something else at the
    // name stops the command.
    if (fd < 0 && errno != ENOENT)
        fail(path + " is " + whose(folder, name) + ": look at who put it there, remove it and run again");
    return fd;
}

int parentOf(const std::string& path, std::string* last)
{
    const std::vector<std::string> names = namesOf(path);
    if (names.empty())
        fail(path + " names no file");
    sys::Descriptor fd(folderAt(AT_FDCWD, "/"));
    std::string here;
    // The last name is left unopened: for "/a/b/c" the walk opens /, a and b, returns b and sets
    // last to "c". For "/c" the loop does not run and / itself is returned. The caller owns the
    // descriptor.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        here += "/" + names[i];
        sys::Descriptor next(openFolderIn(fd.get(), names[i], here));
        if (!next)
            return -1;
        fd = std::move(next);
    }
    *last = names.back();
    return fd.release();
}

int holdRootPath(const std::string& path, Missing missing, const std::string& renames)
{
    const std::vector<std::string> names = namesOf(path);
    sys::Descriptor fd(folderAt(AT_FDCWD, "/"));
    std::string here;
    for (size_t i = 0; i < names.size(); ++i) {
        // Each round judges the folder already held, before stepping into the child, because
        // rights on the parent decide who can rename or replace the child.
        const struct stat st = statOf(fd.get());
        const std::string above = here.empty() ? "/" : here;
        here += "/" + names[i];
        sys::Descriptor child(openFolderIn(fd.get(), names[i], here));
        // nobody else may make a folder at its name, or rename one made there
        const bool nobodyElse = st.st_uid == 0 && (!(st.st_mode & 022) || (st.st_mode & S_ISVTX));
        // Where others could make the folder, its absence is not acted on here; the test of the
        // parent further down then stops the command.
        if (!child && nobodyElse) {
            if (missing == Missing::GivesNone)
                return -1;
            const bool last = i + 1 == names.size();
            // The result of mkdirat is ignored because the reopening decides: a folder that
            // appeared in the meantime is opened and judged like any other, and a failed attempt
            // leaves child empty for the tests below.
            if (missing == Missing::AllMade || (missing == Missing::LastMade && last)) {
                (void)::mkdirat(fd.get(), names[i].c_str(), missing == Missing::AllMade ? 0755 : 0700);
                child = sys::Descriptor(openFolderIn(fd.get(), names[i], here));
            }
        }
        // In a sticky folder only the owner of an entry, the owner of the folder or root can
        // rename the entry. So /tmp with mode 1777 passes over a child of root's, but not over one
        // owned by another user.
        const bool stickyOverRoot = (st.st_mode & S_ISVTX) && child && statOf(child.get()).st_uid == 0;
        // 022 picks the write bits of group and others: 0755 & 022 is 0 and passes, 0775 & 022 is
        // 020 and needs the sticky exception.
        if (st.st_uid != 0 || ((st.st_mode & 022) && !stickyOverRoot))
            fail(above + " must be root's and writable by nobody else, or have the sticky bit over a folder of "
                         "root's (as /tmp): whoever may write it can rename " + here);
        if (!child)
            fail(here + " is missing");
        fd = std::move(child);
    }
    // The folder at the end gets no sticky exception, so /tmp passes on the way but not as the
    // path itself. For "/" the loop does not run and this is the only test.
    const struct stat st = statOf(fd.get());
    if (st.st_uid != 0 || (st.st_mode & 022))
        fail(join(names, names.size()) + " must be root's and writable by nobody else" +
             (renames.empty() ? "" : ": whoever may write it can rename " + renames));
    return fd.release();
}

void checkRootPath(const std::string& path, Missing missing, const std::string& renames)
{
    const sys::Descriptor looked(holdRootPath(path, missing, renames));
}

int fileIn(int folder, const std::string& name, int flags, std::string* what)
{
    return openIn(folder, name, flags, false, what);
}

std::vector<std::string> entriesOf(int folder)
{
    std::vector<std::string> names;
    // Opening "." gives a descriptor with its own read position, so closedir closes that one and
    // the caller's folder stays open and unmoved. Where fdopendir fails, nothing has taken the
    // descriptor over and it is closed by hand.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

int runCommand(const std::vector<std::string>& argv, int keep)
{
    // The pointers lead into argv's own strings, which outlive the call, and the list must end in
    // a null pointer. argv needs at least one element, since args[0] is the program looked up.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A descriptor marked close-on-exec would vanish when the program starts, so the mark is taken
    // off for the spawn and set again afterwards.
    if (keep >= 0)
        ::fcntl(keep, F_SETFD, 0);
    pid_t pid = 0;
    // Whatever is still buffered goes out before the command can write its own messages.
    std::fflush(nullptr);
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (keep >= 0)
        ::fcntl(keep, F_SETFD, FD_CLOEXEC);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) < 0)
        return 127;
    // A command ended by a signal has no exit status and is reported as 128, whichever signal it
    // was.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string oddJournal(int folder, const std::string& name, const std::string& path)
{
    for (const char* suffix : db::kJournalSuffixes) {
        struct stat st {};
        // A journal that is not there is the normal case and is passed over.
        if (::fstatat(folder, (name + suffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
            return "its journal " + path + suffix + " is " + kindOf(st) + " of " + ownerName(st.st_uid) + "'s";
    }
    return {};
}

std::vector<Holder> lockHolders(const struct stat& st, bool flock)
{
    // This is how /proc/locks writes a file: device major and minor in hex, inode in decimal, so
    // 8, 1 and 5678 become "08:01:5678".
    char at[64];
    std::snprintf(at, sizeof at, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // A process can hold several locks on one file; the set names it once.
    std::set<long> pids;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::vector<std::string> p;
        for (std::string f; fields >> f;)
            p.push_back(f);
        // In "1: POSIX ADVISORY WRITE 42 08:01:5678 0 EOF", p[1] is the kind, p[4] the process and
        // p[5] the file. A line with "->" is a process still waiting, not a holder. The digit test
        // drops locks without a process of their own, listed as -1, before stol reads the number.
        if (p.size() > 5 && p[1] != "->" && p[5] == at && (p[1] == "FLOCK") == flock &&
            p[4].find_first_not_of("0123456789") == std::string::npos)
            pids.insert(std::stol(p[4]));
    }
    std::vector<Holder> found;
    for (long pid : pids) {
        const std::string proc = "/proc/" + std::to_string(pid);
        std::ifstream commFile(proc + "/comm");
        std::string comm;
        struct stat ps {};
        // The process may have ended since the list was read; it is still reported, by number
        // alone and with no program.
        if (!std::getline(commFile, comm) || ::stat(proc.c_str(), &ps) != 0) {
            found.push_back({"process " + std::to_string(pid), {}});
            continue;
        }
        char exe[4096];
        // readlink adds no closing zero, so the string is built from the length it returns. If the
        // link cannot be read, program stays empty.
        const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
        found.push_back({"process " + std::to_string(pid) + " (" + comm + ") of " + ownerName(ps.st_uid),
                         n > 0 ? std::string(exe, size_t(n)) : std::string()});
    }
    return found;
}

std::string sqliteHolders(const struct stat& st)
{
    std::string said;
    for (const Holder& h : lockHolders(st, false))
        said += (said.empty() ? "" : ", ") + h.said;
    return said.empty() ? said : " (" + said + ")";
}

Bound::Bound()
{
    const char* given = std::getenv("VELDRANO_ADMIN_WAIT");
    // An unset or empty variable means 30 seconds. Fractions count: "2.5" puts the end 2500 ms
    // ahead, on a clock that changes of the system time do not move.
    seconds_ = given && *given ? std::strtod(given, nullptr) : 30.0;
    end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds_ * 1000));
}

bool Bound::over() const { return std::chrono::steady_clock::now() >= end_; }

int Bound::leftMs() const
{
    // The cast cuts off fractions, so with 0.4 ms left this gives 0 while over() is still false.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? int(left) : 0;
}

std::string Bound::said() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds_);
    return text;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace admin
