// install.sh FOLDER GROUP USER...: an installation laid out for the users of
// one group, or brought up to date, as README.md tells it step by step
// ("Sharing an installation"). Every look first (the folders above, the
// frame databases and their journal names, the program folder, BENUTZER,
// the project new users open, the users' rows and settings): a refusal
// leaves all as it was. Then the changes. Every folder is held from / down
// and every change made on a descriptor; the ADMIN rows are read and
// written by the program's data layer as a member of the group (Rows.h),
// a user's settings as that user.

#include "admin/Admin.h"
#include "admin/Commands.h"
#include "admin/Rights.h"
#include "admin/Rows.h"
#include "admin/Settings.h"

#include "data/Schema.h"
#include "platform/db/FileLayer.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Errors.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

// Owner, group and mode of the open file as given, changed only where not
// so (uid -1: the owner stays).
void change(int fd, uid_t uid, gid_t gid, mode_t mode)
{
    const struct stat st = statOf(fd);
    if ((uid != uid_t(-1) && st.st_uid != uid) || st.st_gid != gid)
        if (::fchown(fd, uid, gid) != 0)
            fail(std::string("an owner cannot be changed: ") + std::strerror(errno));
    if ((statOf(fd).st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        fail(std::string("a mode cannot be changed: ") + std::strerror(errno));
}

gid_t groupId(const std::string& group)
{
    const struct group* g = ::getgrnam(group.c_str());
    if (!g)
        fail("no group '" + group + "'");
    return g->gr_gid;
}

int mountId(int fd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("mnt_id:", 0) == 0)
            return std::atoi(line.c_str() + 7);
    fail("no mount id for a descriptor (is /proc mounted?)");
}

// The folder held as it, name in top, a mount point of its own: nobody can
// rename or remove it then. Mounted through the descriptor, so the mount is
// on the folder that was looked at; the name must lead to it afterwards.
void mountOnItself(int top, int it, const std::string& name, const std::string& path)
{
    if (mountId(it) != mountId(top))
        return;
    const std::string where = "/proc/self/fd/" + std::to_string(it);
    if (runCommand({"mount", "--bind", "--no-canonicalize", where, where}, it) != 0)
        fail(path + " could not be mounted onto itself");
    const sys::Descriptor now(folderAt(top, name));
    if (!now || !sys::sameFile(statOf(now.get()), statOf(it)) || mountId(now.get()) == mountId(top))
        fail(path + " was renamed while it was mounted onto itself: the mount is on the folder under its new "
                    "name (findmnt names it); look at who did it, unmount it and run again");
    done(path + " mounted onto itself");
}

// What stands at path (not followed); false where nothing does.
bool lexists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether the files open as a and b hold the same bytes.
bool sameContent(int a, int b)
{
    static char x[1 << 20], y[1 << 20];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(a, x, sizeof x, at);
        const ssize_t m = ::pread(b, y, sizeof y, at);
        if (n != m || n < 0 || std::memcmp(x, y, size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
        at += n;
    }
}

// source at name in the held folder, root's, mode. A file that differs goes
// in under a new name and is renamed over the old one: a run started before
// keeps the file it started with. One that is right stays untouched.
void put(int folder, const std::string& path, const std::string& name, const std::string& source, mode_t mode)
{
    const sys::Descriptor src(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!src)
        fail(source + " cannot be opened: " + std::strerror(errno));
    const off_t size = statOf(src.get()).st_size;
    {
        std::string what;
        const sys::Descriptor old(fileIn(folder, name, O_RDONLY, &what));
        if (old) {
            const struct stat st = statOf(old.get());
            if (S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size == size && sameContent(old.get(), src.get())) {
                change(old.get(), 0, 0, mode);
                return;
            }
        }
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(std::random_device{}()) << 16 ^
                                                  std::random_device{}());
    const std::string tmp = "." + name + "." + hex;
    const sys::Descriptor out(::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out)
        fail(path + " cannot be written: " + std::strerror(errno));
    for (off_t at = 0; at < size;) {
        const ssize_t sent = ::sendfile(out.get(), src.get(), &at, size_t(size - at));
        if (sent <= 0)
            fail(source + " was cut short while it was copied");
    }
    if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0 ||
        ::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0)
        fail(path + " cannot be written: " + std::strerror(errno));
    done(path + " installed");
}

// The program folder: root's with only root's files in it; where not look,
// made where missing, mode 0755, mounted onto itself, and the build's
// program, template and collation put in it.
void program(const std::string& path, const std::string& bin, bool look)
{
    std::string name;
    const sys::Descriptor top(parentOf(path, &name));
    sys::Descriptor it(top ? openFolderIn(top.get(), name, path) : -1);
    if (!it) {
        if (look)
            return;
        (void)::mkdirat(top.get(), name.c_str(), 0700);
        it = sys::Descriptor(openFolderIn(top.get(), name, path));
    }
    // from here on this folder, whatever is put at its name
    const struct stat st = statOf(it.get());
    if (st.st_uid != 0)
        fail(path + " is not root's but " + ownerName(st.st_uid) +
             "'s: look at what is in it (someone may have put a program there), remove it and run again");
    for (const std::string& entry : entriesOf(it.get())) {
        struct stat est {};
        if (::fstatat(it.get(), entry.c_str(), &est, AT_SYMLINK_NOFOLLOW) == 0 && est.st_uid != 0)
            fail(path + "/" + entry + " is " + ownerName(est.st_uid) +
                 "'s: the program folder holds root's files only; look at who put it there, remove it and run "
                 "again");
    }
    if (look)
        return;
    change(it.get(), 0, 0, 0755);
    mountOnItself(top.get(), it.get(), name, path);
    for (const auto& [f, mode] : {std::pair{"VELDRANO", 0755}, std::pair{"VELDRANO.mdb", 0644},
                                  std::pair{"vbtext.so", 0644}})
        put(it.get(), path + "/" + f, f, bin + "/" + f, mode_t(mode));
}

// What is wrong with entry in BENUTZER, or nothing: it must be a folder of
// the user whose login in upper case its name is.
std::string notTheUsers(int folder, const std::string& entry, const std::string& path)
{
    struct stat st {};
    if (::fstatat(folder, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    const std::string owner = ownerName(st.st_uid);
    if (S_ISDIR(st.st_mode) && userNameOf(owner) == entry)
        return {};
    return path + "/" + entry + " is " + kindOf(st) + " of the user " + owner +
           ", not a folder of the user it names: that user's start cannot use it; remove it and run again";
}

// BENUTZER: each entry the folder of the user it names; where not look,
// root's with the group, 3775, mounted onto itself, with a folder of each
// user given as the user's first start makes it.
void benutzer(const std::string& path, const std::string& group, bool look, const std::vector<std::string>& users)
{
    std::string name;
    const sys::Descriptor top(parentOf(path, &name));
    sys::Descriptor it(top ? openFolderIn(top.get(), name, path) : -1);
    if (it) {
        std::vector<std::string> wrong;
        for (const std::string& e : entriesOf(it.get()))
            if (std::string w = notTheUsers(it.get(), e, path); !w.empty())
                wrong.push_back(w);
        if (!wrong.empty()) {
            for (size_t i = 0; i + 1 < wrong.size(); ++i)
                say(wrong[i]);
            fail(wrong.back());
        }
    }
    if (look)
        return;
    if (!it) {
        (void)::mkdirat(top.get(), name.c_str(), 0700);
        it = sys::Descriptor(openFolderIn(top.get(), name, path));
    }
    // the only folder given to root: a first start may have made it
    change(it.get(), 0, groupId(group), 03775);
    mountOnItself(top.get(), it.get(), name, path);
    for (const std::string& user : users) {
        const struct passwd* pw = ::getpwnam(user.c_str());
        const std::string own = userNameOf(user);
        const std::string where = path + "/" + own;
        // as the program makes it: 0700, BENUTZER's group and set-group-id bit
        if (::mkdirat(it.get(), own.c_str(), 0700) == 0) {
            const sys::Descriptor d(openFolderIn(it.get(), own, where));
            if (d && statOf(d.get()).st_uid == 0 && pw) {
                if (::fchown(d.get(), pw->pw_uid, gid_t(-1)) != 0)
                    fail(where + " cannot be given to " + user + ": " + std::strerror(errno));
                done(where + " made for " + user);
            }
        }
        if (const std::string w = notTheUsers(it.get(), own, path); !w.empty())
            fail(w);
    }
}

bool groupMayUse(const struct stat& st, gid_t gid)
{
    const mode_t need = S_ISDIR(st.st_mode) ? 070 : 060;
    return st.st_gid == gid && (st.st_mode & need) == need;
}

// Whether the folder or file open as fd at where is the installation's own,
// to be given the group: a folder of root's, or a database of root's at one
// of the program's names. A member can rename any user's file, or root's,
// to a database's name: anything else keeps its owner, group and mode, and
// is named where the group cannot use it.
bool installations(int fd, const struct stat& st, bool programsName, gid_t gid, const std::string& where)
{
    if (st.st_uid == 0 && (S_ISDIR(st.st_mode) || (programsName && isDatabase(fd))))
        return true;
    if (!groupMayUse(st, gid))
        say(where + " is " + ownerName(st.st_uid) + "'s and " +
            (st.st_uid == 0 ? "not a database of the program's" : "not writable by the group") + ": left as it is");
    return false;
}

// The folder or frame database at path given the group and mode on its
// descriptor where it is the installation's own; a file must be a regular
// file of one name.
void own(const std::string& path, bool folder, gid_t gid, mode_t mode)
{
    std::string name;
    const sys::Descriptor top(parentOf(path, &name));
    std::string what;
    const sys::Descriptor it(!top ? -1 : folder ? openFolderIn(top.get(), name, path) : fileIn(top.get(), name, O_RDONLY, &what));
    if (!it) {
        if (errno == ENOENT)
            fail(path + " is missing");
        fail(path + " is " + whose(top.get(), name) + ": look at who put it there, remove it and run again");
    }
    const struct stat st = statOf(it.get());
    if (!(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) && st.st_nlink == 1))
        fail(path + " is " + whose(st) + ": look at who put it there, remove it and run again");
    if (installations(it.get(), st, true, gid, path))
        change(it.get(), uid_t(-1), gid, mode);
}

// The project folders in path and their databases given to the group where
// they are the installation's own (only what is not so yet); what is no
// regular file of one name is named and left. A folder the group cannot use
// is no project of the installation's: nothing in it is looked at.
void projects(const std::string& path, gid_t gid)
{
    std::vector<std::string> names;
    for (data::DbKind k : {data::DbKind::Project, data::DbKind::Teskaro, data::DbKind::Vuno, data::DbKind::Zep,
                           data::DbKind::Milvane})
        names.push_back(data::fileName(k).toStdString());
    std::string name;
    const sys::Descriptor above(parentOf(path, &name));
    const sys::Descriptor top(openFolderIn(above.get(), name, path));
    for (const std::string& project : entriesOf(top.get())) {
        const sys::Descriptor d(folderAt(top.get(), project));
        if (!d)
            continue; // not a folder (a link, a file) or gone: no project
        const struct stat dst = statOf(d.get());
        if (installations(d.get(), dst, false, gid, path + "/" + project))
            change(d.get(), uid_t(-1), gid, (dst.st_mode & 07777) | 02070);
        else if (!groupMayUse(dst, gid))
            continue;
        for (const std::string& f : entriesOf(d.get())) {
            if (f.size() < 4 || f.compare(f.size() - 4, 4, ".mdb") != 0)
                continue;
            const std::string where = path + "/" + project + "/" + f;
            std::string what;
            const int fd = fileIn(d.get(), f, O_RDONLY, &what);
            if (fd < 0) {
                if (errno != ENOENT && what != kindOf(sys::NotRegular::Folder))
                    say(where + " is " + whose(d.get(), f) + ": left as it is");
                continue;
            }
            const sys::Descriptor it(fd);
            const struct stat st = statOf(fd);
            const bool programs = std::find(names.begin(), names.end(), f) != names.end();
            if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
                if (installations(fd, st, programs, gid, where))
                    change(fd, uid_t(-1), gid, (st.st_mode & 07777) | 060);
            } else {
                say(where + " is " + whose(st) + ": left as it is");
            }
        }
    }
}

// A new project made from the template, through the held projects folder:
// the folder made and opened by its descriptor, its database made in it
// exclusively, both root's with the group's rights.
void project(const std::string& path, const std::string& name, const std::string& templ, const std::string& group)
{
    const gid_t gid = groupId(group);
    std::string last;
    const sys::Descriptor above(parentOf(path, &last));
    const sys::Descriptor top(openFolderIn(above.get(), last, path));
    const std::string where = path + "/" + name;
    if (::mkdirat(top.get(), name.c_str(), 0700) != 0) {
        struct stat st {};
        ::fstatat(top.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        fail(where + " was made by " + ownerName(st.st_uid) + " meanwhile: look at it, remove it and run again");
    }
    const sys::Descriptor d(openFolderIn(top.get(), name, where));
    struct stat st {};
    if (d)
        st = statOf(d.get());
    // root's, 0700 and empty: the folder just made, not one put at its name
    if (!d || st.st_uid != 0 || (st.st_mode & 0777) != 0700 || !entriesOf(d.get()).empty())
        fail(where + " was replaced while it was made (by " + ownerName(st.st_uid) +
             "): look at who did it, remove it and run again");
    std::string tname;
    const sys::Descriptor tfolder(parentOf(templ, &tname));
    std::string what;
    const sys::Descriptor src(tfolder ? fileIn(tfolder.get(), tname, O_RDONLY, &what) : -1);
    if (!src)
        fail(templ + " is not a file");
    const sys::Descriptor out(::openat(d.get(), "VELDRANO.mdb", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const off_t size = statOf(src.get()).st_size;
    for (off_t at = 0; out && at < size;)
        if (::sendfile(out.get(), src.get(), &at, size_t(size - at)) <= 0)
            fail(templ + " was cut short while it was copied");
    if (!out || ::fchown(out.get(), 0, gid) != 0 || ::fchmod(out.get(), 0664) != 0 || ::fsync(out.get()) != 0)
        fail(where + "/VELDRANO.mdb cannot be written: " + std::strerror(errno));
    change(d.get(), 0, gid, 02775);
    const sys::Descriptor now(folderAt(top.get(), name));
    if (!now || !sys::sameFile(statOf(now.get()), statOf(d.get())))
        fail(where + " was renamed away while it was made and something else put at its name: look at who did it "
                     "and run again");
    done("project " + where + " made from the template");
}

std::string fstabPath(const std::string& path)
{
    std::string e;
    for (char c : path) {
        if (c == '\\')
            e += "\\134";
        else if (c == ' ')
            e += "\\040";
        else if (c == '\t')
            e += "\\011";
        else
            e += c;
    }
    return e;
}

// The line in /etc/fstab that mounts path onto itself, written once.
void fstabLine(const std::string& path)
{
    const std::string e = fstabPath(path);
    std::ifstream in("/etc/fstab", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string a, b, type, options;
        if (fields >> a >> b >> type >> options && a == e && b == e) {
            std::istringstream opts(options);
            for (std::string o; std::getline(opts, o, ',');)
                if (o == "bind")
                    return;
        }
    }
    std::ofstream out("/etc/fstab", std::ios::binary | std::ios::app);
    out << (!all.empty() && all.back() != '\n' ? "\n" : "") << e << " " << e << " none bind 0 0\n";
    if (!out.flush())
        fail("/etc/fstab cannot be written");
    done("line for " + path + " written into /etc/fstab");
}

// The user's settings file, in the user's home.
std::string settingsOf(const std::string& login)
{
    const struct passwd* pw = ::getpwnam(login.c_str());
    return std::string(pw->pw_dir) + "/.config/KELSTOR/KELSTOR.ini";
}

// The frame folder of another installation the user's settings name, said;
// empty where they name none or this one.
std::string otherFrame(const std::string& frame, const std::string& login)
{
    const std::string settings = settingsOf(login);
    std::string said;
    try {
        said = asChild(userRights(login), {}, [&] {
            const std::string value = datenbankpfad(readUsersFile(settings).value_or(std::string()));
            if (value.empty())
                return std::string();
            struct stat a {}, b{};
            const bool one = ::stat(value.c_str(), &a) == 0 && ::stat(frame.c_str(), &b) == 0 && sys::sameFile(a, b);
            return value + "\n" + (one ? "1" : "0");
        });
    } catch (const ChildFailed& e) {
        fail(e.what());
    }
    if (said.empty())
        return {};
    const std::string value = said.substr(0, said.rfind('\n'));
    std::string trimmed = value;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string f = frame;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (said.back() == '1' || trimmed == f)
        return {};
    say(login + " left as the user is: the settings name the frame folder " + value +
        " of another installation (scripts/user.sh moves the user here on purpose)");
    return value;
}

// What the command was given, checked, and the installation's folders.
struct Given {
    std::string bin, group, name; // name: the project new users open
    bool named = false;           // by PROJECT
    std::vector<std::string> users;
    std::string R, F, P, V, B; // the folder, frame, projects, program, BENUTZER
};

Given given(const std::vector<std::string>& args)
{
    if (args.size() < 4)
        fail("usage: install.sh FOLDER GROUP USER...");
    Given g;
    g.bin = args[0] + "/bin";
    const std::string root = args[1];
    g.group = args[2];
    g.users.assign(args.begin() + 3, args.end());
    const char* project = std::getenv("PROJECT");
    g.named = project && *project;
    g.name = g.named ? project : "MUSTERSTADT";
    if (root.empty() || root[0] != '/')
        fail("the folder is named in full (from /)");
    std::vector<std::string> all{root, g.group, g.name};
    all.insert(all.end(), g.users.begin(), g.users.end());
    checkNames(all);
    for (const std::string& u : g.users)
        if (!::getpwnam(u.c_str()))
            fail("no user '" + u + "'");
    g.R = whole(root);
    const std::string base = g.R == "/" ? "" : g.R;
    if (g.name == "." || g.name == ".." || g.name.find('/') != std::string::npos)
        fail("PROJECT names a project folder in " + base + "/PROJEKTE, not '" + g.name + "'");
    for (const char* f : {"VELDRANO", "VELDRANO.mdb", "vbtext.so"}) {
        struct stat st {};
        if (::stat((g.bin + "/" + f).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            fail(g.bin + "/" + f + " is not built (cmake --build build --target VELDRANO vbtext vbadmin)");
    }
    g.F = base + "/KELSTOR";
    g.P = base + "/PROJEKTE";
    g.V = g.F + "/VELDRANO";
    g.B = g.F + "/BENUTZER";
    return g;
}

// What the looks found.
struct Found {
    bool fresh = false; // nothing laid out yet
    bool projectThere = false, newProject = false;
    sys::Descriptor frame;
    std::vector<std::string> newUsers; // to be given a row and settings
    std::vector<std::string> left;     // whose settings name another installation
};

// Every look before the first change: a refusal leaves all as it was.
Found looks(const Given& g, const Bound& bound)
{
    Found found;
    // The frame folder stays where it is only where nobody else may write
    // the folders it is in.
    checkRootPath(g.R, Missing::GivesNone, "the frame folder");
    // Either nothing is there yet, or the frame folder and the projects are.
    const bool frameThere = lexists(g.F), projectsThere = lexists(g.P);
    found.fresh = !frameThere && !projectsThere;
    if (!found.fresh && !(frameThere && projectsThere))
        fail((frameThere ? g.P : g.F) + " is missing: the installation in " + g.R + " is laid out only in part");
    // Both root's folders: the group is given no folder of another's.
    for (const std::string& d : {g.F, g.P}) {
        struct stat st {};
        if (!found.fresh && ::lstat(d.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != 0))
            fail(d + " is " + whose(st) + ", not a folder of root's: look at who put it there and what is in it; "
                                          "where it is the installation's, give it to root and run again");
    }
    // The frame databases and their journal names, never waited on; the
    // program folder root's with only root's files; each folder in BENUTZER
    // the user's its name says.
    found.frame = sys::Descriptor(holdFrame(g.F));
    program(g.V, g.bin, true);
    benutzer(g.B, g.group, true, {});
    // The project new users open: a new one where PROJECT names one that is
    // not there, else a folder of root's (one a member made is not taken).
    struct stat pst {};
    found.projectThere = ::lstat((g.P + "/" + g.name).c_str(), &pst) == 0;
    if (!found.projectThere)
        found.newProject = g.named && !(found.fresh && g.name == "MUSTERSTADT");
    else if (!S_ISDIR(pst.st_mode) || pst.st_uid != 0)
        fail(g.P + "/" + g.name + " is " + kindOf(pst) + " of " + ownerName(pst.st_uid) +
             "'s, not a project folder this command made: look at who put it there and what is in it, remove it "
             "and run again");
    // The users without an ADMIN row, read as a member; of them, one whose
    // settings name another installation's frame folder is left as the user is.
    std::vector<bool> have(g.users.size(), false);
    if (!found.fresh)
        have = haveRows(found.frame.get(), g.F, g.users, bound);
    for (size_t i = 0; i < g.users.size(); ++i)
        if (!have[i])
            (otherFrame(g.F, g.users[i]).empty() ? found.newUsers : found.left).push_back(g.users[i]);
    if (!found.newUsers.empty() && !found.newProject && !found.fresh && !found.projectThere)
        fail("no project folder " + g.P + "/" + g.name + " for " + found.newUsers.front() +
             " (PROJECT names the project of new users)");
    // Each new user's settings, written last, in a folder the user may write.
    for (const std::string& u : found.newUsers)
        withUsersRights(u, [&] { settingsWritable(settingsOf(u)); });
    return found;
}

// The group and its users (a user is in the group from the next login on).
gid_t groupWithUsers(const Given& g)
{
    if (!::getgrnam(g.group.c_str())) {
        if (runCommand({"groupadd", g.group}) != 0)
            fail("the group " + g.group + " cannot be made");
        done("group " + g.group + " made");
    }
    const gid_t gid = groupId(g.group);
    for (const std::string& u : g.users) {
        const std::vector<gid_t> groups = userRights(u).groups;
        if (std::find(groups.begin(), groups.end(), gid) == groups.end()) {
            if (runCommand({"usermod", "-aG", g.group, u}) != 0)
                fail(u + " cannot be added to " + g.group);
            done(u + " added to " + g.group);
        }
    }
    return gid;
}

// A first frame folder and project where nothing is there yet: the
// program's own empty databases. Nobody but root may write there yet.
void firstLayout(const Given& g)
{
    try {
        asChild(Rights{0, 0, {}}, {}, [&] {
            db::installFileLayer();
            ::umask(022);
            for (const std::string& d : {g.F, g.P, g.P + "/MUSTERSTADT"})
                if (::mkdir(d.c_str(), 0755) != 0)
                    throw std::runtime_error(d + " cannot be made: " + std::strerror(errno));
            data::createDatabase(QString::fromStdString(g.F + "/ARCHIV.mdb"), data::DbKind::Archiv);
            data::createDatabase(QString::fromStdString(g.F + "/VORGABE.mdb"), data::DbKind::Vorgabe);
            for (data::DbKind k : {data::DbKind::Teskaro, data::DbKind::Vuno, data::DbKind::Zep, data::DbKind::Milvane})
                data::createDatabase(QString::fromStdString(g.P + "/MUSTERSTADT/") + data::fileName(k), k);
            return std::string();
        });
    } catch (const ChildFailed& e) {
        fail(g.R + " cannot be laid out: " + e.what());
    }
}

// The sample project's database: a copy of the template, as every new project's.
void sampleDatabase(const Given& g)
{
    std::string last;
    const sys::Descriptor projectsFolder(parentOf(g.P + "/MUSTERSTADT", &last));
    const sys::Descriptor m(openFolderIn(projectsFolder.get(), last, g.P + "/MUSTERSTADT"));
    std::string what;
    std::string tname;
    const sys::Descriptor tfolder(parentOf(g.V + "/VELDRANO.mdb", &tname));
    const sys::Descriptor src(fileIn(tfolder.get(), tname, O_RDONLY, &what));
    const sys::Descriptor out(::openat(m.get(), "VELDRANO.mdb", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    const off_t size = src ? statOf(src.get()).st_size : 0;
    for (off_t at = 0; out && at < size;)
        if (::sendfile(out.get(), src.get(), &at, size_t(size - at)) <= 0)
            break;
    if (!src || !out || ::fsync(out.get()) != 0)
        fail(g.P + "/MUSTERSTADT/VELDRANO.mdb cannot be written");
    done("frame folder " + g.F + " and project " + g.P + "/MUSTERSTADT laid out");
}

// The frame databases, the projects' folder, each project folder and its
// databases writable by the group (only what is not so yet changes), a new
// project made; last the frame folder, without the sticky bit: only now,
// with BENUTZER and both mounts in place.
void givenToTheGroup(const Given& g, const Found& found, gid_t gid)
{
    own(g.F + "/ARCHIV.mdb", false, gid, 0664);
    own(g.F + "/VORGABE.mdb", false, gid, 0664);
    own(g.P, true, gid, 02775);
    projects(g.P, gid);
    if (found.newProject)
        project(g.P, g.name, g.V + "/VELDRANO.mdb", g.group);
    own(g.F, true, gid, 02775);
}

} // namespace

int install(const std::vector<std::string>& args)
{
    setCommand("install.sh");
    const Given g = given(args);
    const Bound bound;
    Found found = looks(g, bound);

    // From here on things change.
    checkRootPath(g.R, Missing::AllMade, "the frame folder");
    const gid_t gid = groupWithUsers(g);
    if (found.fresh) {
        firstLayout(g);
        found.frame = sys::Descriptor(holdFrame(g.F));
    }
    // The program folder, then BENUTZER, each held from its owner's test on
    // and a mount point of its own before anything is written into it. All
    // before the group may write the frame folder.
    program(g.V, g.bin, false);
    std::vector<std::string> made;
    for (const std::string& u : g.users)
        if (std::find(found.left.begin(), found.left.end(), u) == found.left.end())
            made.push_back(u);
    benutzer(g.B, g.group, false, made);
    if (found.fresh)
        sampleDatabase(g);
    // The mounts kept across restarts by a line each in /etc/fstab.
    fstabLine(g.V);
    fstabLine(g.B);
    givenToTheGroup(g, found, gid);
    // Last, each new user's start as the frame program prepares it: the row
    // written as a member, the settings as the user.
    for (const std::string& u : found.newUsers) {
        writeRow(found.frame.get(), g.F, u, Row{g.P, g.name, std::nullopt}, bound);
        withUsersRights(u, [&] { writeSettings(settingsOf(u), g.F); });
        done(u + " prepared: project " + g.name + ", Datenbankpfad " + g.F);
    }
    done("done: each user starts " + g.V + "/VELDRANO (logged in afresh where the group is new to them)");
    return 0;
}

} // namespace admin
