// restore.sh BACKUP DATABASE: the backup checked as the program checks a
// database of that kind (its integrity check and the tables and columns the
// program reads), as a member of the group at most, and put in DATABASE's
// place as a save lands (sys::ReplacementFile): under the project's lock
// and SQLite's, with the installation's group and mode 0664, displacing
// only the file whose SQLite lock it holds, the journals at the name going
// with that file. Status 0: restored; 1: nothing restored (said why).

#include "admin/Admin.h"
#include "admin/Commands.h"
#include "admin/Rights.h"

#include "data/Datenbankpruefung.h"
#include "platform/db/Connection.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileOps.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

struct Kind {
    const char* name;
    const char* place; // the folder it lies in: KELSTOR, or a project's in PROJEKTE
    data::DbKind kind;
};
constexpr Kind kKinds[] = {
    {"ARCHIV.mdb", "KELSTOR", data::DbKind::Archiv},    {"VORGABE.mdb", "KELSTOR", data::DbKind::Vorgabe},
    {"VELDRANO.mdb", "PROJEKTE", data::DbKind::Project}, {"TESKARO.mdb", "PROJEKTE", data::DbKind::Teskaro},
    {"VUNO.mdb", "PROJEKTE", data::DbKind::Vuno},        {"ZEP.mdb", "PROJEKTE", data::DbKind::Zep},
    {"MILVANE.mdb", "PROJEKTE", data::DbKind::Milvane},
};

// The folder name in the open folder; it must be there.
int present(int folder, const std::string& name, const std::string& path)
{
    const int fd = openFolderIn(folder, name, path);
    if (fd < 0)
        fail(path + " is missing");
    return fd;
}

QByteArray digestOf(int fd)
{
    const QByteArray d = sys::descriptorDigest(fd);
    if (d.isEmpty())
        fail(std::string("a file written cannot be read back: ") + std::strerror(errno));
    return d;
}

// The database named: its kind and where it lies.
struct Target {
    std::string database; // as given, in full
    std::string name;     // its name in its folder
    const Kind* kind = nullptr;
    bool inProject = false;
    std::string inst;    // the installation's folder ("" for /)
    std::string project; // the project's folder name, in a project
};

Target targetOf(const std::string& given)
{
    Target t;
    t.database = whole(given);
    const std::vector<std::string> names = namesOf(t.database);
    for (const Kind& k : kKinds)
        if (!names.empty() && names.back() == k.name)
            t.kind = &k;
    t.inProject = t.kind && std::strcmp(t.kind->place, "PROJEKTE") == 0;
    const size_t placeAt = names.size() - (t.inProject ? 3 : 2);
    if (!t.kind || names.size() < (t.inProject ? 3u : 2u) || names[placeAt] != t.kind->place)
        fail(t.database + " is no database of an installation: FOLDER/KELSTOR/ARCHIV.mdb or VORGABE.mdb, or "
                          "FOLDER/PROJEKTE/<project>/VELDRANO.mdb, TESKARO.mdb, VUNO.mdb, ZEP.mdb or MILVANE.mdb");
    t.name = t.kind->name;
    const std::string root = join(names, placeAt);
    t.inst = root == "/" ? "" : root;
    if (t.inProject)
        t.project = names[names.size() - 2];
    return t;
}

// The installation as install.sh laid it out, its folders held from / down
// (root's), and the group it is for.
struct Installation {
    sys::Descriptor top, frame, program, folder; // folder: the database's
    gid_t group = 0;
};

Installation holdInstallation(const Target& t)
{
    Installation i;
    const std::string& inst = t.inst;
    i.top = sys::Descriptor(holdRootPath(inst.empty() ? "/" : inst));
    i.frame = sys::Descriptor(present(i.top.get(), "KELSTOR", inst + "/KELSTOR"));
    i.program = sys::Descriptor(present(i.frame.get(), "VELDRANO", inst + "/KELSTOR/VELDRANO"));
    // The program folder holds root's collation for SQLite's tools: one a
    // member could have put there says the installation is not as laid out.
    std::string what;
    const sys::Descriptor vbtext(fileIn(i.program.get(), "vbtext.so", O_RDONLY, &what));
    for (const auto& [fd, path] : {std::pair{i.frame.get(), "KELSTOR"}, std::pair{i.program.get(), "KELSTOR/VELDRANO"},
                                   std::pair{vbtext.get(), "KELSTOR/VELDRANO/vbtext.so"}}) {
        if (fd < 0)
            fail(inst + "/" + path + " is " + what + ": run install.sh first");
        const struct stat st = statOf(fd);
        if (st.st_uid != 0 || (fd != i.frame.get() && (st.st_mode & 022)))
            fail(inst + "/" + path + " is " + (st.st_uid ? "not root's" : "writable by others") +
                 ": run install.sh first");
    }
    i.group = statOf(i.frame.get()).st_gid;
    if (t.inProject) {
        const sys::Descriptor projects(present(i.top.get(), "PROJEKTE", inst + "/PROJEKTE"));
        i.folder = sys::Descriptor(present(projects.get(), t.project, t.database.substr(0, t.database.rfind('/'))));
    } else {
        i.folder = sys::Descriptor(::dup(i.frame.get()));
    }
    return i;
}

// The backup, reached without following a link on its way.
sys::Descriptor openBackup(const std::string& path)
{
    std::string name, what;
    const sys::Descriptor folder(parentOf(path, &name));
    if (!folder)
        fail(path + " is missing");
    sys::Descriptor backup(fileIn(folder.get(), name, O_RDONLY, &what));
    if (!backup)
        fail(path + " is " + what + ": nothing restored");
    return backup;
}

// The backup copied into the file that is to take the database's place,
// still without a name, root's alone: a few pages at a time, whatever its
// size. The digest of what was written.
QByteArray copyInto(int backup, sys::ReplacementFile& landing, const std::string& shown, const std::string& database)
{
    sys::Digest digest;
    char block[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(backup, block, sizeof block, at);
        if (n < 0)
            fail(shown + " cannot be read: " + std::strerror(errno) + "; nothing restored");
        if (n == 0)
            break;
        if (landing.file().write(block, n) != n)
            fail(database + ": the file for it cannot be written: nothing restored");
        digest.add(block, n);
        at += n;
    }
    if (!landing.file().flush())
        fail(database + ": the file for it cannot be written: nothing restored");
    return digest.result();
}

// The file written checked as the program checks a database of its kind,
// as a member of the group gid: the check's child is handed a descriptor
// that only reads it, so what lands is what was checked, whatever the child
// did.
void checkAsMember(const sys::ReplacementFile& landing, const Kind& kind, const std::string& shown, gid_t gid)
{
    const sys::Descriptor reading(landing.readOnly());
    if (!reading)
        fail(std::string("no file for the check: ") + std::strerror(errno));
    std::string problem;
    try {
        problem = asChild(nobodyWithGroup(gid), {reading.get()}, [&]() -> std::string {
            // The start's own check, read from the descriptor, never by a name.
            const std::string no = shown + " is no " + kind.name;
            try {
                db::Connection cnn;
                cnn.openDescriptor(reading.get(), QString::fromStdString(shown));
                cnn.checkIntegrity(db::Connection::Check::Full);
                const std::optional<data::Fehlendes> missing = data::schemaLuecke(cnn, kind.kind);
                if (!missing)
                    return {};
                if (missing->spalte.isEmpty())
                    return no + ": the table " + missing->tabelle.toStdString() + " is missing; nothing restored";
                return no + ": the column " + missing->spalte.toStdString() + " of table " +
                       missing->tabelle.toStdString() + " is missing; nothing restored";
            } catch (const vb::RuntimeError& e) {
                const std::string why = e.number() == db::errDbNotDatabase ? sqlite3_errstr(SQLITE_CORRUPT)
                                                                           : e.description().toStdString();
                return no + " or is damaged (" + why + "); nothing restored";
            }
        });
    } catch (const ChildFailed& e) {
        problem = shown + " could not be checked (" + e.what() + "); nothing restored";
    }
    if (!problem.empty())
        fail(problem);
}

// What stands at the database's name (st_mode 0: nothing); a folder there, or
// anything but a regular file of one name at a journal's name, stops the
// restore before it changes anything.
struct stat standing(int folder, const std::string& name, const std::string& database)
{
    struct stat there {};
    if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        there = {};
    if (S_ISDIR(there.st_mode))
        fail(database + " is a folder of " + ownerName(there.st_uid) +
             "'s: look at who put it there, remove it and run again");
    if (const std::string journal = oddJournal(folder, name, database); !journal.empty())
        fail(database + ": " + journal + ": look at who put it there, remove it and run again");
    return there;
}

// The project's lock, taken as a save takes it within the command's bound;
// else the restore ends, saying who holds it.
void takeProjectLock(sys::FileLock& lock, int folder, const std::string& heldPath, const std::string& database,
                     const Bound& bound)
{
    bool taken = false;
    try {
        taken = lock.acquire(QString::fromStdString(heldPath), bound.leftMs());
    } catch (const vb::RuntimeError& e) {
        fail(database + ".lock: " + e.description().toStdString() + ": nothing restored");
    }
    if (taken)
        return;
    struct stat st {};
    std::vector<Holder> found;
    if (::fstatat(folder, (heldPath.substr(heldPath.rfind('/') + 1)).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        found = lockHolders(st, true);
    std::string runs, all;
    size_t runCount = 0;
    for (const Holder& h : found) {
        std::string program = h.program;
        if (const size_t d = program.find(" (deleted)"); d != std::string::npos)
            program.erase(d);
        const bool run = program.substr(program.rfind('/') + 1) == "VELDRANO";
        if (run)
            runs += (runCount++ ? ", " : "") + h.said;
        all += (all.empty() ? "" : ", ") + h.said;
    }
    if (!found.empty() && runCount == found.size())
        fail("a run of the program (" + runs + ") has been saving into " + database + " for " + bound.said() +
             " s: nothing restored, try again once it is done");
    if (!found.empty())
        fail(all + " has held the project's lock " + database + ".lock for " + bound.said() +
             " s, and is no run of the program: nothing restored; look at what it is");
    fail("the project's lock " + database + ".lock was held for " + bound.said() + " s: nothing restored, try again");
}

// The file written, from the descriptor of one that did not land, into a
// new file beside the database.
std::unique_ptr<sys::ReplacementFile> writtenAgain(int checked, const std::string& at, const Target& t)
{
    auto landing = std::make_unique<sys::ReplacementFile>(QString::fromStdString(at + t.name));
    if (!landing->open())
        fail(t.database + ": no file can be written beside it (" + std::strerror(errno) + "): nothing restored");
    char block[1 << 16];
    for (off_t from = 0;;) {
        const ssize_t n = ::pread(checked, block, sizeof block, from);
        if (n < 0 || (n > 0 && landing->file().write(block, n) != n))
            fail(t.database + ": the file for it cannot be written: nothing restored");
        if (n == 0)
            break;
        from += n;
    }
    return landing;
}

// The file that stands at the database's name as looked at (there), opened
// and held with SQLite's lock: no other program writes it, nor plays a
// journal into it, from here on. Nothing where no regular file stands
// there; false where another file was put there since the look.
bool holdStanding(int folder, const Target& t, const struct stat& there, const Bound& bound, sys::Descriptor* old)
{
    if (!S_ISREG(there.st_mode))
        return true;
    std::string what;
    *old = sys::Descriptor(fileIn(folder, t.name, O_RDONLY, &what));
    if (!*old || !sys::sameFile(statOf(old->get()), there)) {
        if (bound.over())
            fail("another file was put at " + t.database + " again and again for " + bound.said() +
                 " s, each time between the restore's look at it and its opening: nothing restored; "
                 "look at who does it");
        return false;
    }
    while (!db::holdReservedByte(old->get())) {
        if (bound.over())
            fail("another program has held SQLite's lock on " + t.database + " for " + bound.said() + " s" +
                 sqliteHolders(there) + ": nothing restored, try again");
        pause();
    }
    return true;
}

// Why the file did not land, said, where the command cannot go on: all but
// another file put at the name after the command held SQLite's lock on the
// one there, within the bound.
void whyNotLanded(const sys::ReplacementFile& landing, const Target& t, int folder, const Bound& bound)
{
    // a name beside the database, as the administrator names it, and whose it is
    const auto beside = [&](const QString& path) {
        const std::string name = path.toStdString().substr(path.toStdString().rfind('/') + 1);
        return std::pair{t.database.substr(0, t.database.rfind('/') + 1) + name, whose(folder, name)};
    };
    if (!landing.staysBeside().isEmpty())
        fail(beside(landing.staysBeside()).first + " cannot go with the file it belongs to: nothing restored; "
                                                   "look at who put it there and remove it");
    if (!landing.setAside().isEmpty()) {
        const auto [aside, whoseItIs] = beside(landing.setAside());
        fail("the file that stood at " + t.database + " lies at " + aside + ", " + whoseItIs +
             (landing.otherThere() ? ", and another file at its name: nothing restored;"
                                   : ", and the backup at its name:") +
             " look at who moved files there");
    }
    if (!landing.otherThere())
        fail(t.database + ": the backup could not be put in its place (" + std::strerror(errno) +
             "): nothing restored");
    if (bound.over())
        fail("another file was put at " + t.database + " again and again for " + bound.said() +
             " s, each time after the restore held SQLite's lock on the one there: nothing restored; "
             "look at who does it");
}

// The backup lands as a save lands: in place of the file whose SQLite lock
// this command holds (a file put at the name meanwhile stays, and the lock
// is taken on it in the next round), the journals at the name going with
// that file, never played into the backup. Every name is reached through
// the database's folder as it was looked at (at: its descriptor).
void land(std::unique_ptr<sys::ReplacementFile> landing, const QByteArray& checkedDigest, const std::string& at,
          const Target& t, const Installation& inst, const Bound& bound)
{
    QByteArrayList along;
    for (const char* suffix : db::kJournalSuffixes)
        along << suffix;
    sys::Descriptor checked; // the file checked, once it did not land
    for (;;) {
        const struct stat there = standing(inst.folder.get(), t.name, t.database);
        sys::Descriptor old;
        if (!holdStanding(inst.folder.get(), t, there, bound, &old))
            continue; // replaced since the look: looked at again
        if (!landing)
            landing = writtenAgain(checked.get(), at, t);
        landing->giveRights({unsigned(inst.group), 0664});
        if (there.st_mode)
            landing->displaceOnly(sys::ThisFile{{quint64(there.st_dev), quint64(there.st_ino)}});
        else
            landing->displaceOnly(sys::NothingMayStand{});
        landing->takeAlong(along);
        if (landing->commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::WriteGroup | QFileDevice::ReadOther,
                            {}, [&](int fd) {
                                if (digestOf(fd) != checkedDigest)
                                    throw std::runtime_error("not the backup checked");
                            }))
            return;
        whyNotLanded(*landing, t, inst.folder.get(), bound);
        // the next round writes what was checked into a file of its own
        checked = sys::Descriptor(landing->takeDescriptor());
        landing.reset();
    }
}

} // namespace

int restore(const std::vector<std::string>& args)
{
    setCommand("restore.sh");
    if (args.size() != 2)
        fail("usage: restore.sh BACKUP DATABASE");
    const Bound bound;
    const std::string backupPath = args[0];
    const Target t = targetOf(args[1]);

    // Every look before the first change: the installation's folders from /
    // down, root's; the installation laid out by install.sh; the backup;
    // what stands at the database's name and its journals', and at its
    // lock's.
    const Installation inst = holdInstallation(t);
    const sys::Descriptor backup = openBackup(backupPath);
    standing(inst.folder.get(), t.name, t.database);
    const std::string lockName = t.name + ".lock";
    if (t.kind->kind == data::DbKind::Project) {
        struct stat st {};
        if (::fstatat(inst.folder.get(), lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            fail(t.database + ".lock is " + kindOf(st) + " of " + ownerName(st.st_uid) +
                 "'s: look at who put it there, remove it and run again");
    }

    // The backup copied beside the database into a file without a name,
    // root's alone (what is checked is what lands, whoever may write the
    // backup), and checked there as the program checks a database of its
    // kind.
    const std::string at = "/proc/self/fd/" + std::to_string(inst.folder.get()) + "/";
    auto landing = std::make_unique<sys::ReplacementFile>(QString::fromStdString(at + t.name));
    if (!landing->open())
        fail(t.database + ": no file can be written beside it (" + std::strerror(errno) + "): nothing restored");
    const QByteArray checkedDigest = copyInto(backup.get(), *landing, backupPath, t.database);
    checkAsMember(*landing, *t.kind, backupPath, inst.group);

    // The changes: the project's lock first, as a save takes it; then the
    // backup in the database's place.
    sys::FileLock projectLock;
    if (t.kind->kind == data::DbKind::Project)
        takeProjectLock(projectLock, inst.folder.get(), at + lockName, t.database, bound);
    land(std::move(landing), checkedDigest, at, t, inst, bound);
    done(t.database + " restored from " + backupPath);
    return 0;
}

} // namespace admin
