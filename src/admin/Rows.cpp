#include "admin/Rows.h"

#include "admin/Rights.h"

#include "data/Datenbankpruefung.h"
#include "platform/db/Connection.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileLayer.h"
#include "platform/db/FileOps.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <QString>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace admin {

namespace {

const char* const kFrameDatabases[] = {"ARCHIV.mdb", "VORGABE.mdb"};

// What the child gives back: the answer, or why there is none.
const char kLocked = 'L', kFailed = 'F', kAnswer = 'A';

// In the child: ARCHIV.mdb of the frame folder held as frame, opened after
// the program's own check, with the login as the name the program looks
// the user's row up by; what work answers.
std::string onArchiv(int frame, const std::string& framePath, const std::string& login, const Bound& bound,
                     const std::function<std::string(db::Connection&)>& work)
{
    db::installFileLayer();
    const QString folder = QString::fromStdString(framePath);
    sys::HeldFolder held(folder, ::dup(frame));
    const QString archiv = folder + QStringLiteral("/ARCHIV.mdb");
    try {
        sys::setUserNameOverride(QString::fromStdString(login));
        if (const db::Problem p = data::datenbankMangel(archiv, data::DbKind::Archiv, {bound.leftMs(), true}); p.number)
            vb::raise(p.number, p.text);
        db::Connection c;
        c.setBusyTimeout(bound.leftMs());
        c.setWaitQuiet(true);
        c.open(archiv);
        return kAnswer + work(c);
    } catch (const vb::RuntimeError& e) {
        return (e.number() == db::errDbLocked ? kLocked : kFailed) + e.description().toStdString();
    }
}

// work on ARCHIV.mdb with the rights the frame folder calls for; its answer,
// or the command stops saying why (and who held the file, where another
// program did for the whole wait).
std::string onArchivAs(int frame, const std::string& framePath, const std::string& login, const Bound& bound,
                       const std::function<std::string(db::Connection&)>& work)
{
    const auto run = [&] { return onArchiv(frame, framePath, login, bound, work); };
    std::string said;
    try {
        if (::geteuid() != 0) {
            said = run(); // the user's own run, with the user's rights
        } else {
            // Root's SQLite never opens a file in a folder anyone else may
            // write: a member's journal there could have it write or delete
            // any file.
            const struct stat st = statOf(frame);
            const bool rootsAlone = st.st_uid == 0 && !(st.st_mode & 022);
            said = asChild(rootsAlone ? Rights{0, 0, {}} : nobodyWithGroup(st.st_gid), {frame}, run);
        }
    } catch (const ChildFailed& e) {
        fail(framePath + "/ARCHIV.mdb cannot be read: " + e.what());
    }
    if (said.empty())
        fail(framePath + "/ARCHIV.mdb cannot be read");
    if (said[0] == kLocked) {
        struct stat st {};
        const std::string holders =
            ::fstatat(frame, "ARCHIV.mdb", &st, AT_SYMLINK_NOFOLLOW) == 0 ? sqliteHolders(st) : std::string();
        fail(framePath + "/ARCHIV.mdb: another program has held SQLite's lock on it for " + bound.said() + " s" +
             holders + ": " + said.substr(1));
    }
    if (said[0] == kFailed) {
        const std::string journal = journalThere(frame, framePath);
        std::string why = said.substr(1);
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        fail("the ADMIN rows in " + framePath + "/ARCHIV.mdb cannot be read or written: " + why +
             (journal.empty() ? "" : "; " + journal) + "; " + framePath + "/ARCHIV.mdb is " +
             whose(frame, "ARCHIV.mdb"));
    }
    return said.substr(1);
}

} // namespace

int holdFrame(const std::string& path)
{
    std::string last;
    const sys::Descriptor above(parentOf(path, &last));
    if (!above)
        return -1;
    sys::Descriptor top(openFolderIn(above.get(), last, path));
    if (!top)
        return -1;
    std::vector<std::string> notDatabases; // each said with whose it is, ARCHIV.mdb's first
    for (const char* db : kFrameDatabases) {
        const std::string where = path + "/" + db;
        std::string what;
        const sys::Descriptor it(fileIn(top.get(), db, O_RDONLY, &what));
        if (!it && what == "missing")
            fail(where + " is missing: the installation is laid out only in part");
        if (!it)
            fail(where + " is " + whose(top.get(), db) + ": look at who put it there, remove it and run again");
        const struct stat st = statOf(it.get());
        if (st.st_nlink != 1)
            fail(where + " is " + whose(st) + ": look at who put it there, remove it and run again");
        if (const std::string odd = oddJournal(top.get(), db, where); !odd.empty())
            fail(where + ": " + odd + ": SQLite would use it as the journal; look at who put it there, remove it "
                                      "and run again");
        if (!isDatabase(it.get()))
            notDatabases.push_back(where + " is " + whose(st) + ", not a database");
    }
    // No start comes up without its ADMIN row: every frame database that is
    // none is named.
    if (!notDatabases.empty() && notDatabases.front().rfind(path + "/" + kFrameDatabases[0] + " ", 0) == 0) {
        for (size_t i = 1; i < notDatabases.size(); ++i)
            say(notDatabases[i] + ": look at who put it there");
        fail(notDatabases.front() + ": the users' ADMIN rows cannot be read from it; look at who put it there, put "
                                    "the installation's back and run again");
    }
    return top.release();
}

std::string journalThere(int frame, const std::string& framePath)
{
    for (const char* suffix : db::kJournalSuffixes) {
        struct stat st {};
        if (::fstatat(frame, (std::string("ARCHIV.mdb") + suffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        return framePath + "/ARCHIV.mdb" + suffix + " is there, " + kindOf(st) + " of " + ownerName(st.st_uid) +
               "'s: a run is writing, or one was cut off (its next start plays it back), or a member put it there";
    }
    return {};
}

std::string writeRow(int frame, const std::string& framePath, const std::string& login, const Row& row,
                     const Bound& bound)
{
    return onArchivAs(frame, framePath, login, bound, [&](db::Connection& c) {
        const QString user = sys::userName();
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [ADMIN] WHERE [BENUTZER]=?"), c, {vb::Variant(user)});
        const bool fresh = rs.isEOF();
        if (fresh) {
            rs.AddNew();
            rs.setField(QStringLiteral("BENUTZER"), user);
        }
        rs.setField(QStringLiteral("PROG"), QStringLiteral("KELSTOR"));
        rs.setField(QStringLiteral("PROJEKTSPFAD"), QString::fromStdString(row.projectsFolder));
        rs.setField(QStringLiteral("PROJEKT"), QString::fromStdString(row.project));
        if (row.editor)
            rs.setField(QStringLiteral("BEARBEITER"), QString::fromStdString(*row.editor));
        else if (fresh)
            rs.setField(QStringLiteral("BEARBEITER"), user);
        rs.Update();
        return user.toStdString();
    });
}

bool removeRow(int frame, const std::string& framePath, const std::string& login, const Bound& bound)
{
    return onArchivAs(frame, framePath, login, bound, [&](db::Connection& c) {
               db::Recordset rs;
               rs.open(QStringLiteral("SELECT * FROM [ADMIN] WHERE [BENUTZER]=?"), c,
                       {vb::Variant(sys::userName())});
               if (rs.isEOF())
                   return std::string("no");
               rs.Delete();
               return std::string("yes");
           }) == "yes";
}

std::vector<bool> haveRows(int frame, const std::string& framePath, const std::vector<std::string>& logins,
                           const Bound& bound)
{
    if (logins.empty())
        return {};
    const std::string said = onArchivAs(frame, framePath, logins.front(), bound, [&](db::Connection& c) {
        std::string rows;
        for (const std::string& login : logins) {
            sys::setUserNameOverride(QString::fromStdString(login));
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [BENUTZER] FROM [ADMIN] WHERE [BENUTZER]=?"), c,
                    {vb::Variant(sys::userName())});
            rows += rs.isEOF() ? '0' : '1';
        }
        return rows;
    });
    std::vector<bool> have;
    for (char c : said)
        have.push_back(c == '1');
    return have;
}

} // namespace admin
