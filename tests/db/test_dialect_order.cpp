#include "DbTestUtil.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Sql.h"

#include <algorithm>
#include <sqlite3.h>

using dbtest::DbFixture;
using dbtest::failureOf;

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

int cmp(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return sign(db::compareText(ua.constData(), int(ua.size()), ub.constData(), int(ub.size())));
}

} // namespace

// Dictionary order: umlauts and accents beside their base letter, ß as ss,
// case ignored; texts that differ other than in case stay different, the
// plain letter first.
TEST(TextCollation, DictionaryOrderWithExactEquality)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Armband", "Ärmel", -1},
        {"Ärmel", "Zeta", -1},
        {"Ärmel", "ärmel", 0},
        {"ÄRMEL", "ärmel", 0},
        {"Ofen", "Öl", -1},
        {"Öl", "Ost", -1},
        {"Ubahn", "Über", -1},
        {"Über", "Ufer", -1},
        {"Muller", "Müller", -1},
        {"Müller", "MÜLLER", 0},
        {"Müller", "Mullerei", -1},
        {"Masse", "Maße", -1},
        {"Maße", "MASSE", 1},
        {"Maße", "Mast", -1},
        {"Straße", "STRASSE", 1},
        {"Cafe", "Café", -1},
        {"Café", "CAFÉ", 0},
        {"Café", "Cafeteria", -1},
        {"Lodz", "Łódź", -1},
        {"Łódź", "Lodze", -1},
        {"Bohrung Ä", "Bohrung B", -1},
        {"Bohrung ä", "bohrung A", 1},
        {"b1", "B1", 0},
        {"B", "B1", -1},
        {"", "a", -1},
        {"a", "a\u0308", -1}, // a with a combining diaeresis: same key, not equal
        {"a\u0308", "ä", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(cmp(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(cmp(b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

// The ASCII shortcut and the full comparison agree: sorted, every pair is in
// order, whichever byte the two texts first differ in.
TEST(TextCollation, OrderIsConsistentAcrossAsciiAndOtherText)
{
    QStringList words;
    for (const char* w :
         {"Bohrung",   "bohrung 2", "Bohrung Ä", "Bohrung a", "Bohrung Z", "Bohrunge", "Bohrungé", "Bohrungf",
          "Maße",      "Masse",     "MASSE",     "Mast",      "Mas",       "Muller",   "Müller",   "Mullerei",
          "Ärmel",     "armband",   "Zeta",      "Öl",        "Ofen",      "Ost",      "Café",     "Cafe",
          "Cafeteria", "ß",         "ss",        "sS",        "st",        "",         "a\u0308",  "ä",
          "Ä1",        "a1",        "A2",        "Łódź",      "Lodz",      "Ø",        "o"})
        words << QString::fromUtf8(w);
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return cmp(a, b) < 0; });
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size(); ++j)
            EXPECT_LE(cmp(words[i], words[j]), 0) << words[i].toStdString() << " before " << words[j].toStdString();
}

using DialectOrderTest = DbFixture;

// A label list: German dictionary order, equal labels in the order stored;
// = and a unique key still tell Müller from Muller.
TEST_F(DialectOrderTest, LabelsSortLikeADictionaryAndStayDistinct)
{
    const QStringList labels = {"Zeta", "ärmel", "Muller", "Armband", "ÄRMEL", "Müller", "Öl",
                                "Ofen", "Maße",  "Masse",  "Mast",    "b",     "Über",   "ubahn"};
    QList<std::tuple<int, int, QString>> rows;
    for (int i = 0; i < labels.size(); ++i)
        rows.append({i + 1, 0, labels[i]});
    addRows(rows);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [KEN]"), QStringLiteral("KEN")),
              QStringList({"Armband", "ärmel", "ÄRMEL", "b", "Masse", "Maße", "Mast", "Muller", "Müller", "Ofen", "Öl",
                           "ubahn", "Über", "Zeta"}));

    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]='MULLER'"), QStringLiteral("ID")),
              QStringList({"3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]='müLLER'"), QStringLiteral("ID")),
              QStringList({"6"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]='MASSE'"), QStringLiteral("ID")),
              QStringList({"10"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]>='Ärmel' AND [KEN]<'B'"), QStringLiteral("ID")),
              QStringList({"2", "5"}));

    // a unique key over the labels, looked up through the index
    cnn.execute(QStringLiteral("CREATE TABLE L (K VARCHAR(20) COLLATE VBTEXT)"));
    cnn.execute(QStringLiteral("CREATE UNIQUE INDEX IX_L ON L (K)"));
    for (const char* k : {"Muller", "Müller", "Masse", "Maße", "Armband", "Ärmel"})
        cnn.execute(QStringLiteral("INSERT INTO L (K) VALUES (?)"), {vb::Variant(QString::fromUtf8(k))});
    for (const char* k : {"MÜLLER", "maSSe", "ärmel"})
        EXPECT_EQ(failureOf([&] {
                      cnn.execute(QStringLiteral("INSERT INTO L (K) VALUES (?)"), {vb::Variant(QString::fromUtf8(k))});
                  }).number,
                  db::errDbDuplicate)
            << k;
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [K] FROM [L] WHERE [K]='MÜLLER'"), cnn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("Müller"));
    EXPECT_EQ(column(QStringLiteral("SELECT [K] FROM [L] ORDER BY [K]"), QStringLiteral("K")),
              QStringList({"Armband", "Ärmel", "Masse", "Maße", "Muller", "Müller"}));
}

// & as the statement writes it, and the call SQLite receives.
TEST(DialectConcat, Translation)
{
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    const Case cases[] = {
        {"SELECT [KEN] & ' (' & [KOM] & ')' AS T FROM [E1]",
         "SELECT VBCONCAT(VBCONCAT(VBCONCAT([KEN] , ' (') , [KOM]) , ')') COLLATE VBTEXT AS T ,rowid FROM [E1] "
         "ORDER BY rowid"},
        {"SELECT [ID] FROM [E1] WHERE [A] & [B] = 'xy'",
         "SELECT [ID] ,rowid FROM [E1] WHERE VBCONCAT([A] , [B]) COLLATE VBTEXT = 'xy' ORDER BY rowid"},
        {"DELETE FROM T WHERE 'xy'=[A]&[B] AND [C]&'z' LIKE 'a*'",
         "DELETE FROM T WHERE 'xy'=VBCONCAT([A],[B]) COLLATE VBTEXT AND VBCONCAT([C],'z') COLLATE VBTEXT LIKE 'a%'"},
        // + - * / bind stronger than &
        {"UPDATE T SET K=[A] & 1+2", "UPDATE T SET K=VBCONCAT([A] , 1+2) COLLATE VBTEXT"},
        {"UPDATE T SET K=1+2 & [A]", "UPDATE T SET K=VBCONCAT(1+2 , [A]) COLLATE VBTEXT"},
        {"UPDATE T SET K=2 * -[N] & [N] MOD 3 / 2", "UPDATE T SET K=VBCONCAT(2 * -[N] , [N] MOD 3 / 2) COLLATE VBTEXT"},
        {"UPDATE T SET K=-[N]&'a'", "UPDATE T SET K=VBCONCAT(-[N],'a') COLLATE VBTEXT"},
        // qualified names, function calls, groups, dates, Null
        {"UPDATE T SET K=[T].[C] & E1.KEN & x",
         "UPDATE T SET K=VBCONCAT(VBCONCAT([T].[C] , E1.KEN) , x) COLLATE VBTEXT"},
        {"UPDATE T SET K=Trim([A]) & '-' & ([B] & [C]) & #1/2/2024#",
         "UPDATE T SET K=VBCONCAT(VBCONCAT(VBCONCAT(Trim([A]) , '-') , (VBCONCAT([B] , [C]) COLLATE VBTEXT)) , 45293) "
         "COLLATE VBTEXT"},
        {"UPDATE T SET K='a' & Null, L=Null & 'b'",
         "UPDATE T SET K=VBCONCAT('a' , Null) COLLATE VBTEXT, L=VBCONCAT(Null , 'b') COLLATE VBTEXT"},
        {"DELETE FROM T WHERE K IN ('a' & 'b', 'c')",
         "DELETE FROM T WHERE K IN (VBCONCAT('a' , 'b') COLLATE VBTEXT, 'c')"},
        // no operand: left to SQLite, which reports it
        {"UPDATE T SET K= & 1", "UPDATE T SET K= || 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::translateJet(QString::fromUtf8(c.jet)).sql, QString::fromUtf8(c.sqlite)) << c.jet;
}

using DialectConcatTest = DbFixture;

// A single Null joins as empty text; two Nulls give Null.
TEST_F(DialectConcatTest, NullJoinsAsEmptyText)
{
    addRows({{1, 5, QStringLiteral("B1")}, {2, 6, QStringLiteral("B2")}, {3, 7, QString()}, {4, 8, QString()}});
    cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]='Bohrung' WHERE [ID]=1 OR [ID]=3"));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] & ' (' & [KOM] & ')' AS T FROM [E4]"), QStringLiteral("T")),
              QStringList({"B1 (Bohrung)", "B2 ()", " (Bohrung)", " ()"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] & [KOM] AS T FROM [E4]"), QStringLiteral("T")),
              QStringList({"B1Bohrung", "B2", "Bohrung", "<null>"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] & [KEN] AS T FROM [E4]"), QStringLiteral("T")),
              QStringList({"BohrungB1", "B2", "Bohrung", "<null>"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] & [I1]+1 AS T FROM [E4]"), QStringLiteral("T")),
              QStringList({"B16", "B27", "8", "9"}));
    // compared as text is: without regard to case
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] & [KOM] = 'b1BOHRUNG'"), QStringLiteral("ID")),
              QStringList({"1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] & [KOM] IS NULL"), QStringLiteral("ID")),
              QStringList({"4"}));
    cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]=[KOM] & '-' & [KEN] WHERE [ID]>=2"));
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4]"), QStringLiteral("KOM")),
              QStringList({"Bohrung", "-B2", "Bohrung-", "-"}));
}

using DialectLikeTest = DbFixture;

// LIKE ignores case as = does, umlauts included, with the dialect's wildcards.
TEST_F(DialectLikeTest, LikeIgnoresTheCaseOfUmlauts)
{
    addRows({{1, 0, QStringLiteral("ÄRMEL")},
             {2, 0, QStringLiteral("ärmel")},
             {3, 0, QStringLiteral("Armband")},
             {4, 0, QStringLiteral("Müller")},
             {5, 0, QStringLiteral("Muller")},
             {6, 0, QStringLiteral("5%ÜB")},
             {7, 0, QStringLiteral("Straße")},
             {8, 0, QString()}});
    struct Case {
        const char* where;
        QStringList ids;
    };
    const Case cases[] = {
        {"[KEN] LIKE 'ärm*'", {"1", "2"}},
        {"[KEN] LIKE 'ÄRM*'", {"1", "2"}},
        {"[KEN] LIKE '*ÜLLER'", {"4"}},
        {"[KEN] LIKE 'M?ller'", {"4", "5"}},
        {"[KEN] LIKE '*a*'", {"3", "7"}},
        {"[KEN] LIKE '5[%]üb'", {"6"}},
        {"[KEN] LIKE '5[%]*'", {"6"}},
        {"[KEN] LIKE '?[%]*'", {"6"}},
        {"[KEN] LIKE 'STRAßE'", {"7"}},
        {"[KEN] LIKE 'STRASSE'", {}},
        {"[KEN] LIKE '*'", {"1", "2", "3", "4", "5", "6", "7"}},
        {"[KEN] NOT LIKE '*r*'", {"6"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            column(QStringLiteral("SELECT [ID] FROM [E4] WHERE ") + QString::fromUtf8(c.where), QStringLiteral("ID")),
            c.ids)
            << c.where;
    // the same with SQLite's own forms, as a statement may spell them
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE like('_!%ü_', [KEN], '!')"), QStringLiteral("ID")),
              QStringList({"6"}));
    EXPECT_EQ(failureOf([&] {
                  column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN] LIKE 'a' ESCAPE 'ab'"),
                         QStringLiteral("ID"));
              }).number,
              db::errDbSql);
}
