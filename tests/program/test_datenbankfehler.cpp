// A sibling database that is there but cannot be read: one box names the
// file and what is wrong with it, and the evaluation goes on without it.

#include "ProgramFixture.h"
#include "common/PlantedFiles.h"
#include "common/ReadOnlyFile.h"

#include "platform/db/Connection.h"
#include "shell/frmEXPIMP.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QProcess>

namespace {

struct Geschwisterfehler {
    const char* name;
    const char* datenbank;
    std::function<void(const QString& pfad)> verderben;
    const char* text; // the run-time error's text; "%1" stands for the file's name
};

void kuerzen(const QString& pfad) { ASSERT_TRUE(QFile::resize(pfad, QFileInfo(pfad).size() / 2)); }

void ausfuehren(const QString& pfad, const QString& sql)
{
    db::Connection c;
    c.open(pfad);
    c.execute(sql);
}

const Geschwisterfehler kGeschwisterfehler[] = {
    {"ZepTruncated", "ZEP", kuerzen, "3343\nDie Datei '%1' ist keine Datenbank oder ist beschädigt."},
    {"TeskaroTruncated", "TESKARO", kuerzen, "3343\nDie Datei '%1' ist keine Datenbank oder ist beschädigt."},
    {"VunoWithoutE1", "VUNO", [](const QString& p) { ausfuehren(p, "DROP TABLE [E1]"); },
     "3078\nIn der Datenbank '%1' fehlt die Tabelle E1."},
    {"ZepWithoutA2", "ZEP", [](const QString& p) { ausfuehren(p, "DROP TABLE [A2]"); },
     "3078\nIn der Datenbank '%1' fehlt die Tabelle A2."},
    {"TeskaroWithoutAColumn", "TESKARO",
     [](const QString& p) { ausfuehren(p, "ALTER TABLE [E2] DROP COLUMN [HPTB1]"); },
     "3265\nIn der Datenbank '%1' fehlt die Spalte HPTB1 der Tabelle E2."},
    {"MilvaneEmpty", "MILVANE", [](const QString& p) { ASSERT_TRUE(QFile::resize(p, 0)); },
     "3078\nIn der Datenbank '%1' fehlt die Tabelle E1."},
};

} // namespace

TEST_F(ProgramTest, ASiblingDatabaseThatCannotBeReadIsToldOnceAndTheEvaluationGoesOn)
{
    for (const Geschwisterfehler& f : kGeschwisterfehler) {
        SCOPED_TRACE(f.name);
        main.reset();
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        const QString pfad = L.sibling(QString::fromLatin1(f.datenbank));
        f.verderben(pfad);
        start();
        // the record draws its section with every kind of object, inclinometers on the site plan
        main->cnnX()->execute("UPDATE [E2] SET [BOS]=1,[BOINC]=1 WHERE [ID]=1");
        main->mnuAUSWERTEN_Click();
        Responder::get().wholeErrorBox("Datenzugriff - Datenbank " + QString::fromLatin1(f.datenbank),
                                       "Laufzeitfehler: " +
                                           QString::fromUtf8(f.text).arg(QDir::toNativeSeparators(pfad)));
        main->mnuNEUBERECHNEN_Click();
        EXPECT_EQ(Responder::get().shown().size(), 1);
        EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
        Responder::get().verify();
        Responder::get().reset();
    }
}

// A sibling database lies in the shared project folder: whatever stands at
// its name and is no regular file is told in one box naming it, without
// waiting on it, and the evaluation goes on without it; nothing is opened or
// written through it.
TEST_F(ProgramTest, ASiblingDatabaseThatIsNoFileIsToldOnceWithoutWaiting)
{
    int round = 0;
    for (const char* datenbank : {"TESKARO", "VUNO", "ZEP", "MILVANE"})
        for (const PlantCase& c : kPlants) {
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(datenbank) + ", " + c.name);
            main.reset();
            ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
            build();
            sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
            const QString pfad = L.sibling(QString::fromLatin1(datenbank));
            const QByteArray inhalt = fileBytes(pfad), projekt = fileBytes(L.projectDb);
            ASSERT_TRUE(QFile::remove(pfad));
            // a link leads to the database itself: followed, it would be read
            QTemporaryDir anderswo;
            Planted planted(c, pfad, anderswo.path(), inhalt);
            ASSERT_TRUE(planted.planted());
            start();
            main->cnnX()->execute("UPDATE [E2] SET [BOS]=1,[BOINC]=1 WHERE [ID]=1");
            main->mnuAUSWERTEN_Click();
            // The data layer's boxes say "Laufzeitfehler" in either language.
            Responder::get().wholeErrorBox("Datenzugriff - Datenbank " + QString::fromLatin1(datenbank),
                                           "Laufzeitfehler: 3709\n" + planted.databaseText(english));
            QElapsedTimer dauer;
            dauer.start();
            main->mnuNEUBERECHNEN_Click();
            EXPECT_LT(dauer.elapsed(), 8000);
            EXPECT_EQ(Responder::get().shown().size(), 1);
            EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
            Responder::get().verify();
            Responder::get().reset();
            main.reset();
            planted.expectUntouched();
            EXPECT_EQ(fileBytes(L.projectDb), projekt);
        }
}

namespace {

// The database at pfad put in WAL mode by an administrator's sqlite3, closed
// cleanly: nothing beside it.
void walModus(const QString& pfad)
{
    QProcess admin;
    admin.start("sqlite3", {pfad, "PRAGMA journal_mode=WAL;"});
    ASSERT_TRUE(admin.waitForFinished(10000));
    ASSERT_FALSE(QFile::exists(pfad + "-wal"));
}

} // namespace

// A database in WAL mode that the user may only read (an administrator's
// restore, root's 0644, in a folder the group may write): every open refuses
// it before SQLite reads it, with nothing made beside it, since a -wal and
// -shm of this user's there would keep every other user out. The folder view
// of the record exchange, an import, a sibling database at Berechnen and the
// pages, the defaults database at the start.
TEST_F(ProgramTest, ADatabaseInWalModeThatMayOnlyBeReadIsRefusedByEveryOpenWithNothingMadeBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a file that may only be read in a folder that may be written";
    const QString anderesProjekt = L.projectsDir + "/ALTSTADT";
    const auto waehlen = [&](frmEXPIMP& d) {
        d.Form_Load();
        d.dirEXP_Change(anderesProjekt);
        EXPECT_EQ(d.external(), nullptr);
    };
    const QString laufzeitfehler = "Laufzeitfehler: " + QString::number(db::errDbReadOnly) + "\n";
    struct Oeffnung {
        const char* name;
        std::function<QString()> datenbank;
        std::function<void()> tun;
        std::function<QString(const QString& text)> box; // none: no box
    };
    const Oeffnung oeffnungen[] = {
        {"ExchangeTree", [&] { return anderesProjekt + "/VELDRANO.mdb"; },
         [&] {
             frmEXPIMP d(main.get());
             waehlen(d);
             EXPECT_EQ(d.fraEXP->title(), "Externes Projekt: nicht lesbar");
         },
         {}},
        {"Import", [&] { return anderesProjekt + "/VELDRANO.mdb"; },
         [&] {
             frmEXPIMP d(main.get());
             waehlen(d);
             d.cmdIMP_Click();
         },
         [&](const QString& text) { return "VELDRANO: " + laufzeitfehler + text; }},
        {"SiblingAtBerechnen", [&] { return L.sibling("MILVANE"); },
         [&] {
             main->cnnX()->execute("UPDATE [E2] SET [BOS]=1,[BOINC]=1 WHERE [ID]=1");
             main->mnuAUSWERTEN_Click();
             main->mnuNEUBERECHNEN_Click();
             EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
         },
         [&](const QString& text) { return "Datenzugriff - Datenbank MILVANE: " + laufzeitfehler + text; }},
        {"Vorgabe", [&] { return L.vorgabeDb; },
         [&] {
             main.reset();
             EXPECT_TRUE(start(false).ended());
         },
         [&](const QString& text) {
             return "VELDRANO: " + text + "\nProgramm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!";
         }},
    };
    for (const Oeffnung& o : oeffnungen) {
        SCOPED_TRACE(o.name);
        main.reset();
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        ASSERT_TRUE(QDir().mkpath(anderesProjekt));
        ASSERT_TRUE(QFile::copy(L.projectDb, anderesProjekt + "/VELDRANO.mdb"));
        start();
        const QString pfad = o.datenbank();
        walModus(pfad);
        const QString text = "Die Datenbank '" + QDir::toNativeSeparators(pfad) +
                             "' ist im WAL-Modus: ohne Schreibrecht kann sie nicht auf das Rollback-Journal "
                             "zurückgestellt werden.";
        QStringList boxen;
        {
            ReadOnlyFile nurLesbar(pfad);
            ASSERT_TRUE(nurLesbar.made());
            boxen = Responder::get().answeredOk(o.tun);
            main.reset();
        }
        EXPECT_EQ(boxen.join(" | ").toStdString(), o.box ? o.box(text).toStdString() : std::string());
        EXPECT_FALSE(QFileInfo::exists(pfad + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(pfad + "-shm"));
    }
}

// What stands at a sibling database's journal name is looked at by each
// evaluation: a FIFO there is said at the first Berechnen; once it has gone,
// the next Berechnen of the same run reads the database without a box.
TEST_F(ProgramTest, WhatStoodAtASiblingsJournalNameIsLookedAtAgainByTheNextEvaluation)
{
    // there before the run meets the database
    main.reset();
    ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
    build();
    const QString pfad = L.sibling("MILVANE");
    const QString journal = pfad + "-journal";
    {
        QTemporaryDir anderswo;
        Planted fifo(kPlants[3], journal, anderswo.path());
        ASSERT_TRUE(fifo.planted());
        start();
        main->cnnX()->execute("UPDATE [E2] SET [BOS]=1,[BOINC]=1 WHERE [ID]=1");
        Responder::get().wholeErrorBox("Datenzugriff - Datenbank MILVANE",
                                       "Laufzeitfehler: 3709\nDas Journal '" + QDir::toNativeSeparators(journal) +
                                           "' der Datenbank '" + QDir::toNativeSeparators(pfad) +
                                           "' ist eine benannte Pipe (FIFO).");
        main->mnuAUSWERTEN_Click();
        main->mnuNEUBERECHNEN_Click();
        Responder::get().verify();
        Responder::get().reset();
        fifo.expectUntouched();
    }
    ASSERT_TRUE(QFile::remove(journal));
    // its pages drawn anew
    main->mdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    main->mnuNEUBERECHNEN_Click();
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
    Responder::get().verify();
}
