/*
 * Checks the SQL text helpers in two stages. The first tests are string work only: quoting, number
 * formatting and the rewriting of Jet statements into SQLite's dialect, each compared with the
 * exact expected text. The last test hands untranslated Jet statements to a connection and a
 * recordset and judges the rows that come back, so it also shows that the rewriting takes place on
 * that path.
 */
#include "DbTestUtil.h"

#include "platform/db/DbErrors.h"
#include "platform/db/Sql.h"

using dbtest::DbFixture;
using dbtest::DecimalScope;
using dbtest::failureOf;
using vb::Variant;

TEST(Sql, QuoteDoublesApostrophes)
{
    EXPECT_EQ(db::quote(QStringLiteral("O'B")), QStringLiteral("'O''B'"));
    // A null string still gives a complete empty literal, so a statement built around it keeps its
    // syntax.
    EXPECT_EQ(db::quote(QString()), QStringLiteral("''"));
    // Each of the two apostrophes is doubled to make four, and the enclosing pair makes six.
    EXPECT_EQ(db::quote(QStringLiteral("''")), QStringLiteral("''''''"));
}

TEST(Sql, NumbersAreWrittenLocaleIndependently)
{
    // Under a decimal comma the point must stay: SQL would read 1,5 as two values.
    DecimalScope comma(QLatin1Char(','));
    EXPECT_EQ(db::sqlNumber(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(db::sqlNumber(-3), QStringLiteral("-3"));
    EXPECT_EQ(db::sqlNumber(0.1), QStringLiteral("0.1"));
    // The float 0.1f widened to double is a different number from 0.1, so it needs its 17 digits
    // to read back unchanged, while 0.1 above keeps its short form.
    EXPECT_EQ(db::sqlNumber(double(0.1f)), QStringLiteral("0.10000000149011612"));
    EXPECT_EQ(db::sqlNumber(1e20), QStringLiteral("1e+20"));
    EXPECT_EQ(db::sqlNumber(45291.75), QStringLiteral("45291.75"));
}

// One row per rule; the text SQLite receives.
TEST(Sql, DialectTranslation)
{
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // The match is exact, spaces included. Slashed dates are month first: #1/2/2024# is 2 January,
    // day 45291 + 2 = 45293, and 6:00 PM adds 0.75. The rowid appended to an existing ORDER BY
    // settles ties; a subquery's own ORDER BY stays as written.
    const Case cases[] = {
        // selections from one table: rowid along, stable order
        {"SELECT * FROM [E1]", "SELECT * ,rowid FROM [E1] ORDER BY rowid"},
        {"SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true and [ID]>0 ORDER BY [KEN]",
         "SELECT [ID],[KEN] ,rowid FROM [E1] WHERE [AKT]=true and [ID]>0 ORDER BY [KEN],rowid"},
        {"SELECT * FROM [E1] ORDER BY [ID] Desc", "SELECT * ,rowid FROM [E1] ORDER BY [ID] Desc,rowid"},
        {"SELECT [LFDNR] FROM G3 WHERE [IDOBJEKT]=21 AND [ID] = 4 ORDER BY [LFDNR];",
         "SELECT [LFDNR] ,rowid FROM G3 WHERE [IDOBJEKT]=21 AND [ID] = 4 ORDER BY [LFDNR],rowid;"},
        {"SELECT [ID] FROM [E1] WHERE [ID] IN (SELECT [ID] FROM [A1] ORDER BY [ID])",
         "SELECT [ID] ,rowid FROM [E1] WHERE [ID] IN (SELECT [ID] FROM [A1] ORDER BY [ID]) ORDER BY rowid"},
        // not one table, or grouped: left alone
        {"SELECT COUNT(*) FROM [E1]", "SELECT COUNT(*) FROM [E1]"},
        {"SELECT DISTINCT [KEN] FROM [E1]", "SELECT DISTINCT [KEN] FROM [E1]"},
        {"SELECT [E1].[ID] FROM [E1],[E2] WHERE [E1].[ID]=[E2].[ID]",
         "SELECT [E1].[ID] FROM [E1],[E2] WHERE [E1].[ID]=[E2].[ID]"},
        {"SELECT [KEN] FROM [E1] GROUP BY [KEN]", "SELECT [KEN] FROM [E1] GROUP BY [KEN]"},
        // date literals: day numbers
        {"DELETE FROM [E1] WHERE [DAT]=#12/31/2023#", "DELETE FROM [E1] WHERE [DAT]=45291"},
        {"UPDATE [E1] SET [DAT]=#2023-12-31 18:00#", "UPDATE [E1] SET [DAT]=45291.75"},
        {"UPDATE [E1] SET [DAT]=#1/2/2024 6:00 PM#", "UPDATE [E1] SET [DAT]=45293.75"},
        // & joins texts
        {"UPDATE [E1] SET [KOM]=[KEN] & '-' & [KOM]",
         "UPDATE [E1] SET [KOM]=VBCONCAT(VBCONCAT([KEN] , '-') , [KOM]) COLLATE VBTEXT"},
        // LIKE wildcards, a literal % escaped
        {"DELETE FROM [E1] WHERE [KEN] LIKE 'B*'", "DELETE FROM [E1] WHERE [KEN] LIKE 'B%'"},
        {"DELETE FROM [E1] WHERE [KEN] LIKE '?1'", "DELETE FROM [E1] WHERE [KEN] LIKE '_1'"},
        {"DELETE FROM [E1] WHERE [KEN] LIKE '5%*'", "DELETE FROM [E1] WHERE [KEN] LIKE '5\\%%' ESCAPE '\\'"},
        {"DELETE FROM [E1] WHERE [KEN] LIKE 'a[*]'", "DELETE FROM [E1] WHERE [KEN] LIKE 'a*'"},
        // TOP n
        {"SELECT TOP 1 * FROM [E1] ORDER BY [ID] Desc", "SELECT * ,rowid FROM [E1] ORDER BY [ID] Desc,rowid LIMIT 1"},
        // nothing translated inside strings and names
        {"UPDATE [E1] SET [KOM]='#1/2/2024# & * ?' WHERE [KEN]='a&b'",
         "UPDATE [E1] SET [KOM]='#1/2/2024# & * ?' WHERE [KEN]='a&b'"},
        {"UPDATE [E1] SET [KOM]='it''s & #' WHERE [KEN]<>''", "UPDATE [E1] SET [KOM]='it''s & #' WHERE [KEN]<>''"},
        {"CREATE TABLE T (K VARCHAR(8) COLLATE VBTEXT, N INT16)",
         "CREATE TABLE T (K VARCHAR(8) COLLATE VBTEXT, N INT16)"},
    };
    for (const Case& c : cases) {
        const db::SqlTranslation t = db::translateJet(QString::fromUtf8(c.jet));
        EXPECT_EQ(t.sql, QString::fromUtf8(c.sqlite)) << c.jet;
    }
    EXPECT_TRUE(db::translateJet(QStringLiteral("SELECT * FROM [E1] WHERE [ID]=1")).simpleSelect);
    EXPECT_EQ(db::translateJet(QStringLiteral("SELECT * FROM [E1] WHERE [ID]=1")).table, QStringLiteral("E1"));
    // The table's name is reported, not its alias.
    EXPECT_EQ(db::translateJet(QStringLiteral("SELECT * FROM G3 a WHERE a.[ID]=1")).table, QStringLiteral("G3"));
    // An aggregate's result row stands for no single table row, so there is no rowid to select
    // with it.
    EXPECT_FALSE(db::translateJet(QStringLiteral("SELECT MAX([ID]) FROM [E1]")).simpleSelect);
    // Neither 13 nor 45 can be a month, so the translation itself raises the error.
    EXPECT_EQ(failureOf([] { db::translateJet(QStringLiteral("SELECT * FROM [E1] WHERE [D]=#13/45/2024#")); }).number,
              db::errDbSql);
}

using DialectTest = DbFixture;

// The translated statements do what the system means by them.
TEST_F(DialectTest, TranslatedStatementsRun)
{
    // The labels mix upper and lower case, and 5% stands beside 55 to tell a literal percent sign
    // from a wildcard.
    addRows({{1, 1, QStringLiteral("B1")},
             {2, 2, QStringLiteral("b2")},
             {3, 3, QStringLiteral("A1")},
             {4, 4, QStringLiteral("5%")},
             {5, 5, QStringLiteral("55")}});
    cnn.execute(QStringLiteral("UPDATE [E4] SET [DAT]=#12/31/2023 18:00#, [KOM]=[KEN] & '-x' WHERE [ID]=2"));
    db::Recordset rs;
    // Written differently from the update's literal, yet both must become 45291.75 for the
    // equality to find the row.
    rs.open(QStringLiteral("SELECT [DAT],[KOM] FROM [E4] WHERE [DAT]=#2023-12-31 18:00:00#"), cnn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(rs.field(0) == Variant::date(45291.75));
    EXPECT_TRUE(rs.field(1) == Variant("b2-x"));

    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] LIKE 'b*'"), QStringLiteral("ID")),
              QStringList({"1", "2"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] LIKE '?1'"), QStringLiteral("ID")),
              QStringList({"1", "3"}));
    // An unescaped % would match 55 as well and return row 5 too.
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] LIKE '5%'"), QStringLiteral("ID")),
              QStringList({"4"}));
    // The percent sign sorts before the digit 5, and digits before letters, so rows 4 and 5 come
    // first.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 2 [ID] FROM [E4] ORDER BY [KEN]"), QStringLiteral("ID")),
              QStringList({"4", "5"}));
    // Equality ignores case too: 'b1' finds B1 and 'B2' finds b2, hence two rows deleted.
    EXPECT_EQ(cnn.execute(QStringLiteral("DELETE FROM [E4] WHERE [KEN]='b1' OR [KEN]='B2'")), 2);
}
