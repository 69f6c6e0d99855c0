// A sibling database that is there but cannot be read: one box names the
// file and what is wrong with it, and the evaluation goes on without it.

#include "ProgramFixture.h"

#include "platform/db/Connection.h"

#include <QFile>

namespace {

struct Geschwisterfehler {
    const char* name;
    const char* datenbank;
    std::function<void(const QString& pfad)> verderben;
    const char* text; // after the file's name
};

void kuerzen(const QString& pfad) { ASSERT_TRUE(QFile::resize(pfad, QFileInfo(pfad).size() / 2)); }

void ausfuehren(const QString& pfad, const QString& sql)
{
    db::Connection c;
    c.open(pfad);
    c.execute(sql);
}

const Geschwisterfehler kGeschwisterfehler[] = {
    {"ZepTruncated", "ZEP", kuerzen, "' ist keine Datenbank oder ist beschädigt."},
    {"TeskaroTruncated", "TESKARO", kuerzen, "' ist keine Datenbank oder ist beschädigt."},
    {"VunoWithoutE1", "VUNO", [](const QString& p) { ausfuehren(p, "DROP TABLE [E1]"); }, "' fehlt die Tabelle E1."},
    {"ZepWithoutA2", "ZEP", [](const QString& p) { ausfuehren(p, "DROP TABLE [A2]"); }, "' fehlt die Tabelle A2."},
    {"TeskaroWithoutAColumn", "TESKARO",
     [](const QString& p) { ausfuehren(p, "ALTER TABLE [E2] DROP COLUMN [HPTB1]"); },
     "' fehlt die Spalte HPTB1 der Tabelle E2."},
    {"MilvaneEmpty", "MILVANE", [](const QString& p) { ASSERT_TRUE(QFile::resize(p, 0)); }, "' fehlt die Tabelle E1."},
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
        Responder::get().message("Datenzugriff - Datenbank " + QString::fromLatin1(f.datenbank),
                                 "'" + QDir::toNativeSeparators(pfad) + QString::fromUtf8(f.text), ui::vbOK,
                                 ui::vbOKCancel | ui::vbExclamation);
        main->mnuNEUBERECHNEN_Click();
        EXPECT_EQ(Responder::get().shown().size(), 1);
        EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
        Responder::get().verify();
        Responder::get().reset();
    }
}
