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
#include <sys/mman.h>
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

// The backup open as it copied into a file of root's alone that has no name
// (what is checked is what lands, whoever may write the backup), sealed
// before it is checked there as a member of the group gid (what lands is
// what was checked, whatever the check's child did): its descriptor, and
// the digest of what it holds.
int checkedCopy(int it, const Kind& kind, const std::string& shown, gid_t gid, QByteArray* digest)
{
    sys::Descriptor copy(::memfd_create("restore", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (copy.get() < 0)
        fail(std::string("no file for the check: ") + std::strerror(errno));
    char block[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(it, block, sizeof block, at);
        if (n < 0)
            fail(shown + " cannot be read: " + std::strerror(errno) + "; nothing restored");
        if (n == 0)
            break;
        if (::pwrite(copy.get(), block, size_t(n), at) != n)
            fail(std::string("no room for the check: ") + std::strerror(errno));
        at += n;
    }
    if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0)
        fail(std::string("the file for the check cannot be sealed: ") + std::strerror(errno));
    *digest = digestOf(copy.get());
    std::string problem;
    try {
        problem = asChild(nobodyWithGroup(gid), {copy.get()}, [&]() -> std::string {
            // The start's own check, read from the descriptor, never by a name.
            const std::string no = shown + " is no " + kind.name;
            try {
                db::Connection cnn;
                cnn.openDescriptor(copy.get(), QString::fromStdString(shown));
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
    return copy.release();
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

} // namespace

int restore(const std::vector<std::string>& args)
{
    setCommand("restore.sh");
    if (args.size() != 2)
        fail("usage: restore.sh BACKUP DATABASE");
    const Bound bound;
    const std::string backupPath = args[0];
    const std::string database = whole(args[1]);
    const std::vector<std::string> names = namesOf(database);
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (!names.empty() && names.back() == k.name)
            kind = &k;
    const bool inProject = kind && std::strcmp(kind->place, "PROJEKTE") == 0;
    const size_t placeAt = names.size() - (inProject ? 3 : 2);
    if (!kind || names.size() < (inProject ? 3u : 2u) || names[placeAt] != kind->place)
        fail(database + " is no database of an installation: FOLDER/KELSTOR/ARCHIV.mdb or VORGABE.mdb, or "
                        "FOLDER/PROJEKTE/<project>/VELDRANO.mdb, TESKARO.mdb, VUNO.mdb, ZEP.mdb or MILVANE.mdb");
    const std::string name = kind->name;
    const std::string root = join(names, placeAt);
    const std::string inst = root == "/" ? "" : root;

    // Every look before the first change: the installation's folders from /
    // down, root's; the installation laid out by install.sh.
    const sys::Descriptor top(holdRootPath(root));
    const sys::Descriptor frame(present(top.get(), "KELSTOR", inst + "/KELSTOR"));
    const sys::Descriptor program(present(frame.get(), "VELDRANO", inst + "/KELSTOR/VELDRANO"));
    // The program folder holds root's collation for SQLite's tools: one a
    // member could have put there says the installation is not as laid out.
    std::string what;
    const sys::Descriptor vbtext(fileIn(program.get(), "vbtext.so", O_RDONLY, &what));
    for (const auto& [fd, path] : {std::pair{frame.get(), "KELSTOR"}, std::pair{program.get(), "KELSTOR/VELDRANO"},
                                   std::pair{vbtext.get(), "KELSTOR/VELDRANO/vbtext.so"}}) {
        if (fd < 0)
            fail(inst + "/" + path + " is " + what + ": run install.sh first");
        const struct stat st = statOf(fd);
        if (st.st_uid != 0 || (fd != frame.get() && (st.st_mode & 022)))
            fail(inst + "/" + path + " is " + (st.st_uid ? "not root's" : "writable by others") +
                 ": run install.sh first");
    }
    const gid_t group = statOf(frame.get()).st_gid; // the installation's group
    const std::string folderPath = database.substr(0, database.rfind('/'));
    sys::Descriptor projects(inProject ? present(top.get(), "PROJEKTE", inst + "/PROJEKTE") : -1);
    const sys::Descriptor folder(inProject ? present(projects.get(), names[names.size() - 2], folderPath)
                                           : ::dup(frame.get()));
    // The backup, reached without following a link on its way.
    std::string backupName;
    const sys::Descriptor backupFolder(parentOf(backupPath, &backupName));
    if (!backupFolder)
        fail(backupPath + " is missing");
    const sys::Descriptor backup(fileIn(backupFolder.get(), backupName, O_RDONLY, &what));
    if (!backup)
        fail(backupPath + " is " + what + ": nothing restored");
    // What stands at the database's name and its journals', and at its lock's.
    standing(folder.get(), name, database);
    const std::string lockName = name + ".lock";
    if (kind->kind == data::DbKind::Project) {
        struct stat st {};
        if (::fstatat(folder.get(), lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            fail(database + ".lock is " + kindOf(st) + " of " + ownerName(st.st_uid) +
                 "'s: look at who put it there, remove it and run again");
    }
    // The backup as the program checks a database of its kind.
    QByteArray checkedDigest;
    const sys::Descriptor checked(checkedCopy(backup.get(), *kind, backupPath, group, &checkedDigest));

    // The changes, every name reached through the database's folder as it
    // was looked at (its descriptor), never by its path again. The
    // project's lock first, as a save takes it.
    const std::string at = "/proc/self/fd/" + std::to_string(folder.get()) + "/";
    sys::FileLock projectLock;
    if (kind->kind == data::DbKind::Project)
        takeProjectLock(projectLock, folder.get(), at + lockName, database, bound);
    // The backup lands as a save lands: in place of the file whose SQLite
    // lock this command holds (a file put at the name meanwhile stays, and
    // the lock is taken on it in the next round), the journals at the name
    // going with that file, never played into the backup.
    for (;;) {
        const struct stat there = standing(folder.get(), name, database);
        sys::Descriptor old;
        if (S_ISREG(there.st_mode)) {
            old = sys::Descriptor(fileIn(folder.get(), name, O_RDONLY, &what));
            if (!old || !sys::sameFile(statOf(old.get()), there)) {
                // replaced since the look: looked at again, within the bound
                if (bound.over())
                    fail("another file was put at " + database + " again and again for " + bound.said() +
                         " s, each time between the restore's look at it and its opening: nothing restored; "
                         "look at who does it");
                continue;
            }
            // no other program writes it, nor plays a journal into it, from here on
            while (!db::holdReservedByte(old.get())) {
                if (bound.over())
                    fail("another program has held SQLite's lock on " + database + " for " + bound.said() + " s" +
                         sqliteHolders(there) + ": nothing restored, try again");
                pause();
            }
        }
        sys::ReplacementFile landing(QString::fromStdString(at + name));
        if (!landing.open())
            fail(database + ": no file can be written beside it (" + std::strerror(errno) + "): nothing restored");
        char block[1 << 16];
        for (off_t from = 0;;) {
            const ssize_t n = ::pread(checked.get(), block, sizeof block, from);
            if (n < 0 || (n > 0 && landing.file().write(block, n) != n))
                fail(database + ": the file for it cannot be written: nothing restored");
            if (n == 0)
                break;
            from += n;
        }
        landing.giveRights({unsigned(group), 0664});
        if (there.st_mode)
            landing.displaceOnly(sys::ThisFile{{quint64(there.st_dev), quint64(there.st_ino)}});
        else
            landing.displaceOnly(sys::NothingMayStand{});
        QByteArrayList along;
        for (const char* suffix : db::kJournalSuffixes)
            along << suffix;
        landing.takeAlong(along);
        const bool landed = landing.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::WriteGroup | QFileDevice::ReadOther,
                                           {}, [&](int fd) {
                                               if (digestOf(fd) != checkedDigest)
                                                   throw std::runtime_error("not the backup checked");
                                           });
        if (landed)
            break;
        if (!landing.staysBeside().isEmpty())
            fail(landing.staysBeside().toStdString() + " cannot go with the file it belongs to: nothing restored; "
                                                       "look at who put it there and remove it");
        if (!landing.setAside().isEmpty())
            fail("the file that stood at " + database + " lies at " + landing.setAside().toStdString() +
                 ", and the backup at its name: look at who moved files there");
        if (!landing.otherThere())
            fail(database + ": the backup could not be put in its place (" + std::strerror(errno) +
                 "): nothing restored");
        if (bound.over())
            fail("another file was put at " + database + " again and again for " + bound.said() +
                 " s, each time after the restore held SQLite's lock on the one there: nothing restored; "
                 "look at who does it");
    }
    done(database + " restored from " + backupPath);
    return 0;
}

} // namespace admin
