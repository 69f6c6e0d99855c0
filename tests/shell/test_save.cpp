#include "ShellFixture.h"

#include "platform/ui/Dialogs.h"
#include "platform/vb/Variant.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

qint64 bytes(const QString& path) { return QFileInfo(path).size(); }

QString mb(double b) { return vb::Variant(float(vb::roundTo(b / 1e6, 1))).toString(); }

} // namespace

class SaveTest : public ShellTest {
protected:
    // Grows the working copy past the threshold with pages the compaction can free.
    void inflate()
    {
        main->cnnX()->execute("CREATE TABLE PAD (X VARIANT)");
        main->cnnX()->execute("INSERT INTO PAD (X) VALUES (randomblob(11500000))");
        main->cnnX()->execute("DROP TABLE PAD");
        ASSERT_GT(bytes(L.workingCopy), 10'050'000);
    }
};

TEST_F(SaveTest, SpeichernCopiesTheWorkingCopyBack)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    w.mnuSPEICHERN_Click();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_TRUE(w.cnnX()->isOpen());
    // Nothing left beside the project database.
    EXPECT_EQ(QDir(L.projectDir).entryList({"*.tmp*", "*TEMP*", ".*tmp*"}, QDir::Files | QDir::Hidden), QStringList());
    // Closing afterwards asks nothing.
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
}

TEST_F(SaveTest, LargeWorkingCopyIsOfferedCompactionAndNoKeepsItsSize)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    inflate();
    const qint64 size = bytes(L.workingCopy);
    Responder::get().message("Speichern",
                             "Datenbank hat " + mb(size) + " MB erreicht! \nSoll die Datei komprimiert werden?",
                             ui::vbNo, ui::vbYesNo | ui::vbQuestion | ui::vbMsgBoxHelpButton);
    w.mnuSPEICHERN_Click();
    ASSERT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(Responder::get().shown().first().helpFile, L.programDir + "/VELDRANO.hlp");
    EXPECT_EQ(bytes(L.projectDb), size);
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(w.BOGEAENDERT());
}

TEST_F(SaveTest, CompactionIsOfferedAboveTenMegabytesAsRounded)
{
    build();
    frmMAIN& w = start();
    // 10,040,000 bytes are 10.0 MB: no offer. 10,060,000 bytes are 10.1 MB: offered.
    ASSERT_TRUE(QFile::resize(L.workingCopy, 10'040'000));
    w.mnuSPEICHERN_Click();
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_EQ(bytes(L.projectDb), 10'040'000);

    ASSERT_TRUE(QFile::resize(L.workingCopy, 10'060'000));
    Responder::get().message("Speichern", "Datenbank hat 10,1 MB erreicht! \nSoll die Datei komprimiert werden?",
                             ui::vbNo);
    w.mnuSPEICHERN_Click();
    EXPECT_EQ(bytes(L.projectDb), 10'060'000);
    EXPECT_EQ(labels(L.projectDb), labels(L.workingCopy));
}

TEST_F(SaveTest, FailedCopyLeavesTheProjectDatabaseWhole)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    QFile before(L.projectDb);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    // A working copy that cannot be read: the copy fails after it has begun.
    ASSERT_TRUE(QDir().rename(L.workingCopy, L.workingCopy + ".weg"));
    ASSERT_TRUE(QDir().mkpath(L.workingCopy));
    Responder::get().errorBox("Speichern", ""); // its size
    Responder::get().errorBox("Speichern", ""); // the copy
    w.mnuSPEICHERN_Click();
    EXPECT_TRUE(w.BOGEAENDERT());
    QFile after(L.projectDb);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved);
    EXPECT_EQ(QDir(L.projectDir).entryList(QDir::Files | QDir::Hidden), QDir(L.projectDir).entryList(QDir::Files));
}

TEST_F(SaveTest, YesCompactsBeforeTheCopyAndReportsFromBytes)
{
    build();
    sys::setLocaleOverride("en", '.');
    frmMAIN& w = start();
    changeWorkingCopy();
    inflate();
    const qint64 before = bytes(L.workingCopy);
    Responder::get().message("Save", "Database reaches " + mb(before) + " MB! \nDo you want to compact the file?",
                             ui::vbYes);
    Responder::get().message("Compact Database", "Database was compact about ", ui::vbOK,
                             ui::vbOKOnly | ui::vbInformation);
    w.mnuSPEICHERN_Click();
    const qint64 after = bytes(L.workingCopy);
    EXPECT_LT(after, 1'000'000);
    ASSERT_EQ(Responder::get().shown().size(), 2);
    const QString pct = vb::Variant(float(vb::roundTo((before - after) * 100.0 / before, 1))).toString();
    EXPECT_EQ(Responder::get().shown()[1].text, "Database was compact about " + pct + " % to " + mb(after) + " MB!");
    EXPECT_EQ(bytes(L.projectDb), after);
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(sys::fileExists(sys::parentFolder(L.workingCopy) + "/VELDRANOTEMP.mdb"));
}

TEST_F(SaveTest, CompactionOfASmallFileReportsARealPercentage)
{
    build();
    frmMAIN& w = start();
    // A few hundred kilobytes freed: rounded to megabytes this would be 0 % of 0.
    w.cnnX()->execute("CREATE TABLE PAD (X VARIANT)");
    w.cnnX()->execute("INSERT INTO PAD (X) VALUES (randomblob(400000))");
    w.cnnX()->execute("DROP TABLE PAD");
    const qint64 before = bytes(L.workingCopy);
    Responder::get().message("Komprimieren", "Datenbank wurde um ", ui::vbOK);
    w.mnuKOMPRIMIEREN_Click();
    const qint64 after = bytes(L.workingCopy);
    ASSERT_LT(after, before);
    ASSERT_EQ(Responder::get().shown().size(), 1);
    const double pct = vb::roundTo((before - after) * 100.0 / before, 1);
    EXPECT_GT(pct, 0);
    EXPECT_EQ(Responder::get().shown()[0].text,
              "Datenbank wurde um " + vb::Variant(float(pct)).toString() + " % auf " + mb(after) + " MB komprimiert !");
}

// Chosen from the menu by its keys, as the user does: the report's title is
// the menu item's caption as it reads, without the access-key marker.
TEST_F(SaveTest, CompactionFromTheMenuTitlesItsBoxWithTheReadableCaption)
{
    build();
    frmMAIN& w = start();
    w.activateWindow();
    QApplication::processEvents();
    Responder::get().message("Komprimieren", "Datenbank wurde um ", ui::vbOK);
    QTest::keyClick(w.windowHandle(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_K);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Responder::get().shown().empty(); }, 10000));
    Responder::get().verify();
    EXPECT_EQ(Responder::get().shown()[0].title, "Komprimieren");
}

TEST_F(SaveTest, CompactionKeepsEveryHolderOfTheConnectionWorking)
{
    build();
    frmMAIN& w = start();
    db::Connection* held = data::runState().cnnX; // what an accessor of an open page holds
    db::Recordset rs;
    rs.open("SELECT * FROM [E1] WHERE [KEN]='NORD'", *held);
    Responder::get().message("Komprimieren", "komprimiert", ui::vbOK);
    w.mnuKOMPRIMIEREN_Click();
    EXPECT_EQ(data::runState().cnnX, held);
    EXPECT_TRUE(held->isOpen());
    rs.setField("KOM", "nach dem Komprimieren");
    rs.Update();
    rs.close();
    w.mnuSPEICHERN_Click();
    db::Connection c;
    c.open(L.projectDb, db::OpenMode::ReadOnly);
    db::Recordset check;
    check.open("SELECT [KOM] FROM [E1] WHERE [KEN]='NORD'", c);
    EXPECT_EQ(check.field(0).toString(), "nach dem Komprimieren");
}

TEST_F(SaveTest, FailedCompactionLeavesTheWorkingCopyAndReopens)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    // The temporary name is taken by a folder: the compacted copy cannot be written.
    ASSERT_TRUE(QDir().mkpath(sys::parentFolder(L.workingCopy) + "/VELDRANOTEMP.mdb/x"));
    Responder::get().errorBox("Komprimieren", "");
    w.mnuKOMPRIMIEREN_Click();
    EXPECT_TRUE(w.cnnX()->isOpen());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// Two users, each with an own working copy, on one project.
class TwoUsers : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        fixtures::SampleOptions o;
        o.user = QStringLiteral("ALICE");
        build(o);
        db::Connection c;
        c.open(L.archivDb);
        c.execute(QStringLiteral("INSERT INTO [ADMIN] ([BENUTZER],[PROG],[PROJEKTSPFAD],[PROJEKT],[BEARBEITER]) "
                                 "VALUES ('BOB','KELSTOR',") +
                  db::quote(L.projectsDir) + QStringLiteral(",") + db::quote(L.project) +
                  QStringLiteral(",'B. Bauer')"));
    }
    void TearDown() override
    {
        for (const char* user : {"BOB", "ALICE"}) {
            as(user);
            runs[user].reset();
        }
        SaveTest::TearDown();
    }
    // The login of the process, as each run sees it.
    static void as(const QString& user) { sys::setUserNameOverride(user); }
    frmMAIN& run(const QString& user)
    {
        as(user);
        auto& w = runs[user];
        w = std::make_unique<frmMAIN>(*parts);
        EXPECT_TRUE(w->Form_Load());
        return *w;
    }
    static void change(frmMAIN& w, int id, const QString& label)
    {
        w.cnnX()->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (%1,").arg(id) + db::quote(label) +
                          QStringLiteral(",false)"));
        w.setBOGEAENDERT(true);
    }
    void expectOverwriteQuestion(const QString& openBy, int answer)
    {
        Responder::get().message("Speichern",
                                 "Die Datenbank von Projekt " + L.project +
                                     " wurde seit dem Laden bzw. letzten Speichern geändert!\n" + openBy +
                                     "\nSollen diese Änderungen überschrieben werden?",
                                 answer, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    }
    // A save answered No: the other run's work stays, this run's stays unsaved.
    void declinedSave(frmMAIN& w, const QString& openBy, const QString& kept, const QString& refused)
    {
        expectOverwriteQuestion(openBy, ui::vbNo);
        w.mnuSPEICHERN_Click();
        EXPECT_TRUE(labels(L.projectDb).contains(kept));
        EXPECT_FALSE(labels(L.projectDb).contains(refused));
        EXPECT_TRUE(w.BOGEAENDERT());
    }
    std::map<QString, std::unique_ptr<frmMAIN>> runs;
};

TEST_F(TwoUsers, ASaveOverAnotherUsersSaveIsAskedFirst)
{
    frmMAIN& alice = run("ALICE");
    frmMAIN& bob = run("BOB");

    as("ALICE");
    change(alice, 91, "ANORD");
    alice.mnuSPEICHERN_Click(); // the project is as she took it: no question
    EXPECT_TRUE(labels(L.projectDb).contains("ANORD"));

    as("BOB");
    change(bob, 92, "BPLAN");
    declinedSave(bob, "Das Projekt ist auch geöffnet von: ALICE", "ANORD", "BPLAN");

    // asked again at every save until he answers Yes; then his own save is his
    expectOverwriteQuestion("Das Projekt ist auch geöffnet von: ALICE", ui::vbYes);
    bob.mnuSPEICHERN_Click();
    EXPECT_EQ(labels(L.projectDb).contains("ANORD"), false);
    EXPECT_TRUE(labels(L.projectDb).contains("BPLAN"));
    EXPECT_FALSE(bob.BOGEAENDERT());
    change(bob, 93, "BSUED");
    bob.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("BSUED"));

    // Alice is asked in turn; Bob ends his run and is no longer named
    Responder::get().message("Beenden", "gespeichert werden?", ui::vbNo);
    change(bob, 94, "BWEG");
    bob.mnuBEENDEN_Click();
    ASSERT_TRUE(bob.ended());
    as("ALICE");
    change(alice, 95, "AWEST");
    declinedSave(alice, "Zur Zeit hat kein anderer Benutzer das Projekt geöffnet.", "BSUED", "AWEST");
    EXPECT_EQ(Responder::get().pending(), 0);
}

// The save on the way out asks too; No keeps the work for the next start.
TEST_F(TwoUsers, DeclinedOverwriteOnClosingKeepsTheWorkingCopy)
{
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    frmMAIN& alice = run("ALICE");
    frmMAIN& bob = run("BOB");
    as("BOB");
    change(bob, 92, "BPLAN");
    bob.mnuSPEICHERN_Click();
    as("ALICE");
    change(alice, 91, "ANORD");
    Responder::get().message("Quit", "save changes to project", ui::vbYes);
    Responder::get().message("Save",
                             "The database of project " + L.project +
                                 " was changed since it was loaded or last saved!\nThe project is also open by: BOB\n"
                                 "Do you want to overwrite these changes?",
                             ui::vbNo);
    alice.mnuBEENDEN_Click();
    ASSERT_TRUE(alice.ended());
    EXPECT_TRUE(labels(L.projectDb).contains("BPLAN"));
    EXPECT_TRUE(labels(L.workingCopy).contains("ANORD")); // ALICE's copy, offered at her next start
}
