#include "common/PlantedFiles.h"

#include "shell/AbgelegteKopien.h"

#include "platform/vb/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <pwd.h>
#include <unistd.h>

// The put-aside copies on their own, with real files in a folder of the
// test's: a user's folder with the working copy, its note and journal, and
// a projects folder. The runs that put them aside and take them up are
// tested in test_startup.cpp (InterruptedRun).
namespace {

using shell::AbgelegteKopien;

class PutAside : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(user()));
        ASSERT_TRUE(QDir().mkpath(elsewhere()));
        muster = project("MUSTERSTADT");
        zwei = project("ZWEI");
    }

    QString user() const { return root.path() + "/BENUTZER/hb"; }
    QString elsewhere() const { return root.path() + "/elsewhere"; }
    QString workingCopy() const { return user() + "/VELDRANO.mdb"; }
    QString note() const { return user() + "/VELDRANO.stand"; }
    QString journal() const { return workingCopy() + "-journal"; }
    // A project folder with its database; the database's path.
    QString project(const QString& name)
    {
        const QString folder = root.path() + "/PROJEKTE/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        write(folder + "/VELDRANO.mdb", "Datenbank von " + name.toUtf8());
        return folder + "/VELDRANO.mdb";
    }
    // The run's put-aside copies, the run being on database.
    AbgelegteKopien onProject(const QString& database) const { return {workingCopy(), database}; }

    // The working copy of a run on database cut off, with its note and,
    // where given, its journal.
    void keptFor(const QString& database, const QByteArray& work, std::optional<QByteArray> withJournal = {})
    {
        write(workingCopy(), work);
        write(note(), noteFor(database));
        if (withJournal)
            write(journal(), *withJournal);
    }
    static QString noteOf(const QString& copy) { return copy.chopped(4) + ".stand"; }
    static QByteArray noteFor(const QString& database)
    {
        return database.toUtf8().toPercentEncoding() + "\n" + QByteArray(64, 'a') + "\n";
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nicht da)");
    }
    static bool nothingAt(const QString& path) { return !QFileInfo(path).exists() && !QFileInfo(path).isSymLink(); }
    QStringList userFiles() const
    {
        return QDir(user()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir root;
    QString muster, zwei;
};

// Whatever stands at a put-aside name (the copy's, its journal's or its
// note's), be it an earlier copy or a thing someone planted there, is passed
// over untouched: the copy goes to the next free number, with its note and
// journal, and nothing of it stays at the working copy's names.
TEST_F(PutAside, NeverOverWhatStandsAtAName)
{
    for (const char* at : {".mdb", ".mdb-journal", ".stand"})
        for (const PlantCase& c : kPlants) {
            SCOPED_TRACE(std::string(at) + " " + c.name);
            QDir(user()).removeRecursively();
            QDir(elsewhere()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(user()));
            ASSERT_TRUE(QDir().mkpath(elsewhere()));
            keptFor(muster, "Arbeit", QByteArray("Journal"));
            Planted planted(c, user() + "/VELDRANO-MUSTERSTADT" + at, elsewhere());
            ASSERT_TRUE(planted.planted());

            EXPECT_EQ(onProject(zwei).beiseitelegen(muster), user() + "/VELDRANO-MUSTERSTADT-2.mdb");
            planted.expectUntouched();
            EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-2.mdb"), "Arbeit");
            EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-2.mdb-journal"), "Journal");
            EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-2.stand"), noteFor(muster));
            EXPECT_TRUE(nothingAt(workingCopy()));
            EXPECT_TRUE(nothingAt(journal()));
            EXPECT_TRUE(nothingAt(note()));
        }
}

// One copy after another of the same project, and names taken in between:
// each goes to the first number free at all three of its names, the earlier
// ones as they were; a copy without a journal gets none.
TEST_F(PutAside, EachCopyOfAProjectGetsANumberOfItsOwn)
{
    keptFor(muster, "erste");
    EXPECT_EQ(onProject(zwei).beiseitelegen(muster), user() + "/VELDRANO-MUSTERSTADT.mdb");
    write(user() + "/VELDRANO-MUSTERSTADT-2.stand", "fremd");
    write(user() + "/VELDRANO-MUSTERSTADT-3.mdb-journal", "fremd");
    keptFor(muster, "zweite", QByteArray("Journal"));
    EXPECT_EQ(onProject(zwei).beiseitelegen(muster), user() + "/VELDRANO-MUSTERSTADT-4.mdb");
    keptFor(muster, "dritte");
    EXPECT_EQ(onProject(zwei).beiseitelegen(muster), user() + "/VELDRANO-MUSTERSTADT-5.mdb");

    EXPECT_EQ(
        userFiles(),
        QStringList({"VELDRANO-MUSTERSTADT-2.stand", "VELDRANO-MUSTERSTADT-3.mdb-journal", "VELDRANO-MUSTERSTADT-4.mdb",
                     "VELDRANO-MUSTERSTADT-4.mdb-journal", "VELDRANO-MUSTERSTADT-4.stand", "VELDRANO-MUSTERSTADT-5.mdb",
                     "VELDRANO-MUSTERSTADT-5.stand", "VELDRANO-MUSTERSTADT.mdb", "VELDRANO-MUSTERSTADT.stand"}));
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT.mdb"), "erste");
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-4.mdb"), "zweite");
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-4.mdb-journal"), "Journal");
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-5.mdb"), "dritte");
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-2.stand"), "fremd");
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT-3.mdb-journal"), "fremd");
}

// The name says the project's folder as the note spells it, cut to 64
// characters; a path that names no folder gives "PROJEKT".
TEST_F(PutAside, TheNameSaysTheProjectsFolder)
{
    const QString lang = QString(70, QLatin1Char('L'));
    const struct {
        QString database, name;
    } cases[] = {
        {"/srv/PROJEKTE/MUSTERSTADT/VELDRANO.mdb", "VELDRANO-MUSTERSTADT.mdb"},
        {"/srv/PROJEKTE/MUSTERSTADT/./X/../VELDRANO.mdb", "VELDRANO-MUSTERSTADT.mdb"},
        {"/srv/" + lang + "/VELDRANO.mdb", "VELDRANO-" + lang.left(64) + ".mdb"},
        {"/VELDRANO.mdb", "VELDRANO-PROJEKT.mdb"},
        {"../VELDRANO.mdb", "VELDRANO-PROJEKT.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        keptFor(c.database, "Arbeit");
        EXPECT_EQ(onProject(zwei).beiseitelegen(c.database), user() + "/" + c.name);
        AbgelegteKopien::verwerfen(user() + "/" + c.name);
    }
    EXPECT_EQ(userFiles(), QStringList());
}

// Where the copy cannot be put aside it stays where it is with its note and
// journal, and nothing is left at the put-aside names: a copy without its
// note (it could not say its project), and a folder where every name is
// taken (the error names the first).
TEST_F(PutAside, ACopyThatCannotBePutAsideStaysWhereItIs)
{
    keptFor(muster, "Arbeit", QByteArray("Journal"));
    ASSERT_TRUE(QFile::remove(note()));
    try {
        onProject(zwei).beiseitelegen(muster);
        ADD_FAILURE() << "put aside without its note";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::errFileNotFound);
        EXPECT_TRUE(e.description().endsWith(note())) << e.description().toStdString();
    }
    EXPECT_EQ(userFiles(), QStringList({"VELDRANO.mdb", "VELDRANO.mdb-journal"}));

    write(note(), noteFor(muster));
    write(user() + "/VELDRANO-MUSTERSTADT.stand", "fremd");
    for (int n = 2; n <= 999; ++n)
        write(user() + QStringLiteral("/VELDRANO-MUSTERSTADT-%1.mdb").arg(n), "fremd");
    try {
        onProject(zwei).beiseitelegen(muster);
        ADD_FAILURE() << "put aside over a name taken";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 58);
        EXPECT_TRUE(e.description().endsWith(user() + "/VELDRANO-MUSTERSTADT.mdb")) << e.description().toStdString();
    }
    EXPECT_EQ(read(workingCopy()), "Arbeit");
    EXPECT_EQ(read(journal()), "Journal");
    EXPECT_EQ(read(note()), noteFor(muster));
    EXPECT_EQ(read(user() + "/VELDRANO-MUSTERSTADT.stand"), "fremd");
    EXPECT_EQ(userFiles().size(), 3 + 1 + 998);
}

// A project is what its path leads to: its own path in another spelling or
// through a link to its folder is the project; another project's database
// is not, nor a name not there beside the project's. Where neither database is
// there, the folders tell: the same folder (or the same path, where that is
// gone too) with the same database name.
TEST_F(PutAside, AProjectIsWhatItsPathLeadsTo)
{
    const QString projekte = root.path() + "/PROJEKTE";
    ASSERT_TRUE(QFile::link(projekte + "/MUSTERSTADT", projekte + "/VERWEIS"));
    ASSERT_TRUE(QDir().mkpath(projekte + "/LEER"));
    ASSERT_TRUE(QFile::link(projekte + "/LEER", projekte + "/LEERVERWEIS"));
    const QString weg = projekte + "/WEG/VELDRANO.mdb";
    const struct {
        QString note, run;
        bool same;
    } cases[] = {
        {muster, muster, true},
        {projekte + "/VERWEIS/VELDRANO.mdb", muster, true},
        {muster, projekte + "/VERWEIS/VELDRANO.mdb", true},
        {projekte + "/ZWEI/../MUSTERSTADT/./VELDRANO.mdb", muster, true},
        {zwei, muster, false},
        {projekte + "/VERWEIS/ANDERE.mdb", muster, false}, // not there, but the run's is
        {muster, weg, false},                              // the run's not there, the note's is
        // neither there
        {projekte + "/LEERVERWEIS/VELDRANO.mdb", projekte + "/LEER/VELDRANO.mdb", true},
        {projekte + "/LEER/ANDERE.mdb", projekte + "/LEER/VELDRANO.mdb", false},
        {projekte + "/LEER/VELDRANO.mdb", weg, false},
        {weg, weg, true},
        {projekte + "/WEG/../WEG/VELDRANO.mdb", weg, true},
        {projekte + "/ALT/VELDRANO.mdb", weg, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.note + " / " + c.run).toStdString());
        EXPECT_EQ(onProject(c.run).diesesProjekt(c.note), c.same);
    }
}

// A start finds the copy put aside for its project, by what its note's path
// leads to, and only a copy that is the user's own file: not one whose note
// is another project's, whose copy is gone or is a link. A copy for a
// project that no longer exists is offered to no other project and stays.
TEST_F(PutAside, AStartFindsOnlyItsProjectsCopy)
{
    const QString projekte = root.path() + "/PROJEKTE";
    const QString drei = project("DREI"), alt = project("ALT");
    ASSERT_TRUE(QFile::link(projekte + "/DREI", projekte + "/VERWEIS"));
    // all before DREI's in name order
    const QString forZwei = user() + "/VELDRANO-A.mdb", gone = user() + "/VELDRANO-B.mdb",
                  linked = user() + "/VELDRANO-C.mdb", forAlt = user() + "/VELDRANO-D.mdb";
    write(forZwei, "ZWEI");
    write(noteOf(forZwei), noteFor(zwei));
    write(noteOf(gone), noteFor(drei));
    write(elsewhere() + "/DREI.mdb", "DREI");
    ASSERT_TRUE(QFile::link(elsewhere() + "/DREI.mdb", linked));
    write(noteOf(linked), noteFor(drei));
    write(forAlt, "ALT");
    write(noteOf(forAlt), noteFor(alt));
    ASSERT_TRUE(QDir(projekte + "/ALT").removeRecursively());

    EXPECT_EQ(onProject(drei).beiseitegelegt(), QString());
    EXPECT_EQ(onProject(muster).beiseitegelegt(), QString());
    const QString forDrei = user() + "/VELDRANO-VERWEIS.mdb";
    write(forDrei, "DREI");
    write(noteOf(forDrei), noteFor(projekte + "/VERWEIS/VELDRANO.mdb"));
    EXPECT_EQ(onProject(drei).beiseitegelegt(), forDrei);
    EXPECT_EQ(onProject(zwei).beiseitegelegt(), forZwei);
    EXPECT_EQ(onProject(muster).beiseitegelegt(), QString());
    EXPECT_EQ(read(forAlt), "ALT");
    EXPECT_EQ(read(noteOf(forAlt)), noteFor(alt));
}

// A copy another user owns (given away by an administrator, or planted in
// a folder others may write) is no work of this user's: not offered, left
// as it is.
TEST_F(PutAside, AnotherUsersCopyIsNotOffered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t other = nobody ? nobody->pw_uid : 65534;
    const QString fremd = user() + "/VELDRANO-A.mdb", eigen = user() + "/VELDRANO-B.mdb";
    for (const QString& copy : {fremd, eigen}) {
        write(copy, "Arbeit");
        write(noteOf(copy), noteFor(muster));
    }
    ASSERT_EQ(::lchown(QFile::encodeName(fremd).constData(), other, other), 0);
    EXPECT_EQ(onProject(muster).beiseitegelegt(), eigen);
    AbgelegteKopien::verwerfen(eigen);
    EXPECT_EQ(onProject(muster).beiseitegelegt(), QString());
    EXPECT_EQ(read(fremd), "Arbeit");
    EXPECT_EQ(read(noteOf(fremd)), noteFor(muster));
}

// Taken back, the copy has its note and journal at the working copy's
// names; a journal left there by nobody's copy is not played into it.
// Discarded, the copy goes with its journal and note.
TEST_F(PutAside, TakenBackWithItsNoteAndJournalOrDiscardedWithThem)
{
    keptFor(muster, "Arbeit", QByteArray("Journal"));
    const QString abgelegt = onProject(zwei).beiseitelegen(muster);
    write(journal(), "verwaist");
    write(workingCopy() + "-wal", "verwaist");
    const AbgelegteKopien run = onProject(muster);
    ASSERT_EQ(run.beiseitegelegt(), abgelegt);
    run.zuruecknehmen(abgelegt);
    EXPECT_EQ(userFiles(), QStringList({"VELDRANO.mdb", "VELDRANO.mdb-journal", "VELDRANO.stand"}));
    EXPECT_EQ(read(workingCopy()), "Arbeit");
    EXPECT_EQ(read(journal()), "Journal");
    EXPECT_EQ(read(note()), noteFor(muster));

    ASSERT_EQ(onProject(zwei).beiseitelegen(muster), abgelegt);
    AbgelegteKopien::verwerfen(abgelegt);
    EXPECT_EQ(userFiles(), QStringList());
}

// The landings a note keeps are the user's, not the copy's: put aside, the
// copy's note goes without them and they stay at the working copy's note;
// taken back, the copy's note has them again with those the user's note got
// meanwhile. Each names its project where that is not the note's. A note of
// many landings (40, past 4,096 bytes) is read whole at both steps.
TEST_F(PutAside, TheLandingsStayWithTheUsersNote)
{
    const auto digest = [](const QByteArray& what) {
        return QCryptographicHash::hash(what, QCryptographicHash::Sha256).toHex();
    };
    QByteArray landings, named;
    for (int i = 0; i < 40; ++i) {
        const QByteArray line = "landet " + digest("geschrieben" + QByteArray::number(i)) + ' ' +
                                (i % 2 ? digest("verdraengt" + QByteArray::number(i)) : QByteArray("-"));
        landings += line + '\n';
        named += line + ' ' + muster.toUtf8().toPercentEncoding() + '\n';
    }
    ASSERT_GT(landings.size(), 4096);
    write(workingCopy(), "Arbeit");
    write(note(), noteFor(muster) + landings);

    const QString abgelegt = onProject(zwei).beiseitelegen(muster);
    EXPECT_EQ(read(noteOf(abgelegt)), noteFor(muster));
    EXPECT_EQ(read(note()), muster.toUtf8().toPercentEncoding() + '\n' + landings);
    EXPECT_TRUE(nothingAt(workingCopy()));

    // the run on ZWEI named them as MUSTERSTADT's and noted a landing of its own
    const QByteArray zweite = "landet " + digest("zwei") + " - " + zwei.toUtf8().toPercentEncoding() + '\n';
    write(note(), noteFor(zwei) + named + zweite);
    onProject(muster).zuruecknehmen(abgelegt);
    EXPECT_EQ(read(workingCopy()), "Arbeit");
    EXPECT_EQ(read(note()), noteFor(muster) + landings + zweite);
    EXPECT_EQ(userFiles(), QStringList({"VELDRANO.mdb", "VELDRANO.stand"}));
}

} // namespace
