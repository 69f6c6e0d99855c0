// A sibling database that is there but cannot be read: one box names the
// file and what is wrong with it, and the evaluation goes on without it.

#include "ProgramFixture.h"
#include "common/PlantedFiles.h"

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QFile>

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
