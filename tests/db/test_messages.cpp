// The layers' own error descriptions, German and English by the run's
// language, each naming the file.

#include "DbTestUtil.h"

#include "platform/db/DbErrors.h"
#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/vb/Language.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// The destructor sets German whatever was set before, so a nested scope would end the outer one's
// English early. It also runs when an ASSERT leaves the test.
struct LanguageScope {
    explicit LanguageScope(bool english) { vb::setEnglish(english); }
    ~LanguageScope() { vb::setEnglish(false); }
};

// ASSERT_TRUE returns from the function it stands in, which must return void. A failed open
// therefore ends only this helper: it is recorded as a failure, and the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class LayerMessages : public dbtest::DbFixture {};

TEST_F(LayerMessages, FileLevelFailuresInBothLanguages)
{
    const QString missing = dir.filePath(QStringLiteral("FEHLT.mdb"));
    const QString junk = dir.filePath(QStringLiteral("JUNK.mdb"));
    // Long enough to hold a full SQLite header but without its magic string, so the file is there
    // and readable yet refused as a database.
    writeFile(junk, QByteArray(8192, 'x'));
    const QString readOnlyDb = dir.filePath(QStringLiteral("NURLESEN.mdb"));
    // The copy brings table E4 along, so the INSERT below can fail for the missing write
    // permission and not for a missing table. The permissions go last, as the copy has to be
    // written first.
    QFile::copy(path, readOnlyDb);
    QFile::setPermissions(readOnlyDb, QFile::ReadOwner | QFile::ReadGroup);
    const QString readOnlyTarget = dir.filePath(QStringLiteral("ZIEL.mdb"));
    writeFile(readOnlyTarget, "x");
    QFile::setPermissions(readOnlyTarget, QFile::ReadOwner);

    struct Case {
        const char* what;
        std::function<void()> action;
        int number;
        const char* german;
        const char* english;
        QString file;
    };
    // The actions hold the paths by reference and run only in the loops below, once for each
    // language. So an action must leave the files as it found them, or its second run would not
    // fail in the same way.
    const Case cases[] = {
        {"file not found", [&] { sys::deleteFile(missing); }, vb::errFileNotFound, "Datei nicht gefunden",
         "File not found", missing},
        {"access denied", [&] { sys::copyFile(path, readOnlyTarget); }, 70, "Zugriff verweigert", "Permission denied",
         readOnlyTarget},
        {"database not found",
         [&] {
             db::Connection c;
             c.open(missing);
         },
         db::errDbFileNotFound, "wurde nicht gefunden", "Could not find file", missing},
        {"not a database",
         [&] {
             db::Connection c;
             c.open(junk);
         },
         db::errDbNotDatabase, "keine Datenbank oder ist beschädigt", "not a database or is damaged", junk},
        {"read-only database",
         [&] {
             // Opening and writing sit in one action, so the case holds whether the refusal comes
             // from open or from execute.
             db::Connection c;
             c.open(readOnlyDb);
             c.execute(QStringLiteral("INSERT INTO [E4] ([ID]) VALUES (1)"));
         },
         db::errDbReadOnly, "schreibgeschützt", "read-only", readOnlyDb},
    };
    for (bool english : {false, true}) {
        LanguageScope scope(english);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (english ? " en" : " de"));
            const dbtest::Failure f = dbtest::failureOf(c.action);
            EXPECT_EQ(f.number, c.number);
            EXPECT_TRUE(f.description.contains(QString::fromUtf8(english ? c.english : c.german)))
                << f.description.toStdString();
            EXPECT_TRUE(f.description.contains(c.file)) << f.description.toStdString();
            // SQLite words a damaged file as "database disk image is malformed"; finding that word
            // would mean its raw text had come through in place of the layer's own.
            EXPECT_FALSE(f.description.contains(QStringLiteral("malformed"))) << f.description.toStdString();
        }
    }
}

TEST_F(LayerMessages, DamagedPagesAreFoundByTheIntegrityCheck)
{
    // enough rows for several pages, then a page in the middle overwritten
    cnn.execute(QStringLiteral("CREATE TABLE T (A TEXT)"));
    // 400 rows of 200 characters make 80,000 bytes of text, about 20 pages of 4096 bytes.
    for (int i = 0; i < 400; ++i)
        cnn.execute(QStringLiteral("INSERT INTO T (A) VALUES ('%1')").arg(QString(200, QLatin1Char('a' + i % 26))));
    // Closed first, so that no page held in memory hides the damage and the file is read anew on
    // reopening.
    cnn.close();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        // Offset 20480, so bytes 20480 to 24575 are replaced: the sixth page if pages have 4096
        // bytes.
        f.seek(5 * 4096);
        f.write(QByteArray(4096, '\xff'));
    }
    cnn.open(path); // the schema page is whole
    for (bool english : {false, true}) {
        LanguageScope scope(english);
        const dbtest::Failure f = dbtest::failureOf([&] { cnn.checkIntegrity(); });
        EXPECT_EQ(f.number, db::errDbNotDatabase);
        EXPECT_TRUE(f.description.contains(english ? QStringLiteral("damaged") : QStringLiteral("beschädigt")))
            << f.description.toStdString();
    }
}

TEST_F(LayerMessages, LockedDatabaseInEnglish)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // EXCLUSIVE takes the lock at once, not at the first write, so the INSERT through cnn is sure
    // to meet it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    cnn.setBusyTimeout(50);
    LanguageScope scope(true);
    const dbtest::Failure f =
        dbtest::failureOf([&] { cnn.execute(QStringLiteral("INSERT INTO [E4] ([ID]) VALUES (1)")); });
    EXPECT_EQ(f.number, db::errDbLocked);
    EXPECT_TRUE(f.description.contains(QStringLiteral("locked by another user"))) << f.description.toStdString();
    // The checks above are EXPECTs and do not leave the test, so a wrong text still gets here and
    // the lock is released before the fixture is torn down.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A value the column cannot take and a statement the database refuses: the
// boxes show them in the run's language.
TEST_F(LayerMessages, ValueAndStatementFailuresInBothLanguages)
{
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"text into a number column",
         [&] {
             db::Recordset w;
             w.open(QStringLiteral("SELECT [ID],[RW] FROM [E4]"), cnn);
             w.AddNew();
             w.setField(QStringLiteral("RW"), vb::Variant(QStringLiteral("45123o5")));
         },
         "Der Wert '45123o5' passt nicht zum Typ von Spalte RW der Tabelle E4.",
         "The value '45123o5' does not fit the type of column RW of table E4."},
        {"16-bit overflow",
         [&] {
             db::Recordset w;
             w.open(QStringLiteral("SELECT [ID],[I1] FROM [E4]"), cnn);
             w.AddNew();
             // Signed 16 bits end at 32767, so 40000 is a proper number that the column cannot
             // hold, unlike the text in the case above.
             w.setField(QStringLiteral("I1"), vb::Variant(int32_t(40000)));
         },
         "Überlauf: Der Wert '40000' liegt außerhalb des Bereichs von Spalte I1 der Tabelle E4.",
         "Overflow: the value '40000' is out of the range of column I1 of table E4."},
        {"missing table", [&] { cnn.execute(QStringLiteral("DELETE FROM [FEHLT]")); }, "Die Tabelle existiert nicht",
         "The table does not exist"},
    };
    for (bool english : {false, true}) {
        LanguageScope scope(english);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (english ? " en" : " de"));
            const dbtest::Failure f = dbtest::failureOf(c.action);
            EXPECT_NE(f.number, 0);
            EXPECT_TRUE(f.description.contains(QString::fromUtf8(english ? c.english : c.german)))
                << f.description.toStdString();
        }
    }
}
