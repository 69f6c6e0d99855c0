// The record accessor: creation, connections, the statements it builds,
// counting, label lists, the lookup by label and deletion.

#include "data/Schema.h"
#include "data/clsDATEN.h"
#include "test_clsdaten_fixture.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Errors.h"

#include <QDir>
#include <functional>

using data::Opt;
using daten_test::DatenTest;
using vb::Variant;

namespace {

// Accessor settings of one statement case.
struct Binding {
    // The cases fill this struct by position, so the order of the fields is part of every case.
    // {"G0", "ID", 7} sets table, espid and espidw and leaves the three text keys empty.
    QString table;
    QString espid = QStringLiteral("ID");
    int32_t espidw = 0;
    QString k1{}, k1w{}, k2{}, k2w{}, k3{}, k3w{};
};

// Sets all nine properties, empty ones included. The statement tests reuse one accessor for every
// case, so a property skipped here would carry a key of the previous case into the next statement.
void bind(clsDATEN& d, const Binding& b)
{
    d.ETABELLE(b.table);
    d.ESPID(b.espid);
    d.ESPIDW(b.espidw);
    d.ESPK1(b.k1);
    d.ESPK1W(b.k1w);
    d.ESPK2(b.k2);
    d.ESPK2W(b.k2w);
    d.ESPK3(b.k3);
    d.ESPK3W(b.k3w);
}

// Switches the global decimal separator for one scope. The destructor puts the old one back even
// when a failed assertion leaves the test early, so later tests don't inherit the comma.
struct DecimalComma {
    // The initializer list reads the old separator before the body replaces it.
    DecimalComma() : old(vb::decimalSeparator()) { vb::setDecimalSeparator(u','); }
    ~DecimalComma() { vb::setDecimalSeparator(old); }
    QChar old;
};

} // namespace

// ---- creation and connections ------------------------------------------------------

TEST_F(DatenTest, CreationBindsTheCurrentRecordOfTheProject)
{
    clsDATEN d;
    EXPECT_EQ(d.ETABELLE(), "E1");
    EXPECT_EQ(d.ESPID(), "ID");
    EXPECT_EQ(d.ESPIDW(), 1); // GESAMT is the current record
    EXPECT_EQ(d.ESPK1(), "");
    EXPECT_EQ(d.EMDB(), "");
    EXPECT_EQ(d.connection(), cnn.get());

    // With AKT false in every row there is no current record. A new accessor then gets key value
    // 0, while table and key name keep their defaults.
    exec("UPDATE [E1] SET [AKT]=false");
    clsDATEN none;
    EXPECT_EQ(none.ESPIDW(), 0);
    EXPECT_EQ(none.ETABELLE(), "E1");
    EXPECT_EQ(none.ESPID(), "ID");
}

TEST_F(DatenTest, CreationWithoutAProjectConnectionShowsTheDataBox)
{
    // The connection has to be gone before the accessor is created, because it is the constructor
    // that looks for the current record and shows the box.
    data::runState().cnnX = nullptr;
    boxes.errorBox("Datenfehler", "Laufzeitfehler: 3704\n");
    clsDATEN d;
    EXPECT_EQ(d.ESPIDW(), 0);
    EXPECT_EQ(d.ETABELLE(), "E1");
    EXPECT_EQ(d.ESPID(), "ID");
}

TEST_F(DatenTest, EmdbOpensTheSiblingDatabaseOfTheProject)
{
    clsDATEN d;
    bool found = false;
    // The flag starts false, so the true checked next must have been written by the call.
    d.EMDB("ZEP", found);
    EXPECT_TRUE(found);
    EXPECT_EQ(d.EMDB(), "ZEP");
    EXPECT_NE(d.connection(), cnn.get());
    QList<QString> labels;
    d.LKEN(labels);
    EXPECT_EQ(labels, (QList<QString>{"INK1", "INK2"}));

    // Switching back releases it.
    d.EBOV(false);
    EXPECT_EQ(d.connection(), cnn.get());
}

TEST_F(DatenTest, EmdbInAProjectWithoutZepKeepsTheProjectConnection)
{
    // In this project the sibling database can't be found, which is no error: no box is expected,
    // only the flag goes false.
    useProject(daten_test::Samples::get().noZep);
    clsDATEN d;
    bool found = true;
    d.EMDB("ZEP", found);
    EXPECT_FALSE(found);
    // The name is kept although the connection wasn't switched. EMDB() therefore doesn't tell
    // which database is in use; connection() does.
    EXPECT_EQ(d.EMDB(), "ZEP");
    EXPECT_EQ(d.connection(), cnn.get());
    // It still works on the project.
    QString label;
    EXPECT_TRUE(d.DTVT("KEN", label));
    EXPECT_EQ(label, "GESAMT");
}

TEST_F(DatenTest, EmdbThatCannotOpenReportsFailureAndKeepsTheConnection)
{
    // A sibling database is looked up as project path, project name, then its own name with .mdb,
    // here P/BROKEN/KAPUTT.mdb.
    QDir(work.path()).mkpath("P/BROKEN");
    QFile junk(work.filePath("P/BROKEN/KAPUTT.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists but its content is no database, so the failure comes from opening it and not
    // from a missing file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    data::runState().PROJEKTSPFAD = work.filePath("P");
    data::runState().PROJEKT = "BROKEN";

    // Both answers to the box, OK and Cancel, must end in the same state. A new accessor per pass
    // keeps the first failure from influencing the second.
    for (const bool ok : {true, false}) {
        clsDATEN d;
        boxes.errorBox("Datenzugriff - Datenbank KAPUTT", "Laufzeitfehler: ", ok);
        bool found = true;
        d.EMDB("KAPUTT", found);
        EXPECT_FALSE(found) << "OK " << ok;
        EXPECT_EQ(d.connection(), cnn.get());
        EXPECT_EQ(d.EMDB(), "KAPUTT");
    }
}

TEST_F(DatenTest, EbovChoosesTheDefaultsDatabaseExceptInADeveloperRun)
{
    clsDATEN d;
    d.EBOV(true);
    EXPECT_EQ(d.connection(), cnnV.get());
    // The import layout is found by its name, as the device-file import does.
    d.ETABELLE("VELDRANO_VE1");
    // An empty key name drops the condition on the record number, so the row is found by AKVK
    // alone.
    d.ESPID("");
    d.ESPK1("AKVK");
    d.ESPK1W("Datenlogger CSV");
    int32_t idk = 0;
    // True only says that the read went without an error; a label that matches no row gives true
    // and 0 as well. The check for an ID above 0 is what proves the row was found.
    EXPECT_TRUE(d.DTVL("IDK", idk));
    EXPECT_GT(idk, 0);

    d.EBOV(false);
    EXPECT_EQ(d.connection(), cnn.get());

    // Once the program folder is this source path, EBOV(true) stays on the project connection. The
    // EBOV(false) before it matters: otherwise the accessor would still be on the defaults
    // database.
    data::runState().programFolder = work.filePath("c/source/VELDRANO");
    d.EBOV(true);
    EXPECT_EQ(d.connection(), cnn.get());
}

// ---- the statements -----------------------------------------------------------------

TEST_F(DatenTest, DtBuildsTheSelectionStatement)
{
    // One statement case: the accessor settings, the column to read, up to four key names with
    // optional values, and the exact text expected.
    struct Case {
        Binding b;
        QString spv;
        data::Keys k;
        QString sql;
    };
    // Columns come in the order read column, ID, call keys, text keys. A call key with a value
    // filters and orders; one without only orders, so {"I1", {}, "I2", 3} gives [I2]=3 but ORDER
    // BY [I1],[I2]. Text keys filter and never order. An empty ESPID leaves the ID out, whatever
    // ESPIDW holds. The comparison is literal, including the two spaces before the third text key.
    const Case cases[] = {
        {{"G0", "ID", 7},
         "XMIN",
         {"IDOBJEKT", 11},
         "SELECT [XMIN],[ID],[IDOBJEKT] FROM [G0] WHERE [ID] = 7 AND [IDOBJEKT]=11 ORDER BY [IDOBJEKT]"},
        {{"E1", "", 7, "KEN", "B1"}, "ID", {}, "SELECT [ID],[KEN] FROM [E1] WHERE [KEN] ='B1'"},
        {{"E4", "", 7}, "KEN", {}, "SELECT [KEN] FROM [E4]"},
        {{"E3", "ID", 5},
         "RW",
         {"I1", {}, "I2", 3},
         "SELECT [RW],[ID],[I1],[I2] FROM [E3] WHERE [ID] = 5 AND [I2]=3 ORDER BY [I1],[I2]"},
        {{"T", "ID", 5, "A", "x", "B", "y", "C", "z"},
         "V",
         {},
         "SELECT [V],[ID],[A],[B],[C] FROM [T] WHERE [ID] = 5 AND [A] ='x' AND [B] ='y'  AND [C] ='z'"},
        {{"G2_2", "ID", 1, "KEN", "W"},
         "PX",
         {"IDOBJEKT", 21, "LFDNR", 1, "PKTNR"},
         "SELECT [PX],[ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN] FROM [G2_2] WHERE [ID] = 1 AND [IDOBJEKT]=21 "
         "AND [LFDNR]=1 AND [KEN] ='W' ORDER BY [IDOBJEKT],[LFDNR],[PKTNR]"},
        {{"E1", "", 0, "KEN", ""}, "ID", {}, "SELECT [ID],[KEN] FROM [E1] WHERE [KEN] =''"},
        {{"T", "ID", -3},
         "V",
         {"A", 1, "B", 2, "C", 3, "D", 4},
         "SELECT [V],[ID],[A],[B],[C],[D] FROM [T] WHERE [ID] = -3 AND [A]=1 AND [B]=2 AND [C]=3 AND [D]=4 "
         "ORDER BY [A],[B],[C],[D]"},
        // Texts are quoted with doubled apostrophes, wherever they stand.
        {{"E1", "", 0, "KEN", "O'B"}, "ID", {}, "SELECT [ID],[KEN] FROM [E1] WHERE [KEN] ='O''B'"},
        {{"E4", "ID", 1},
         "I1",
         {"KEN", "O'B"},
         "SELECT [I1],[ID],[KEN] FROM [E4] WHERE [ID] = 1 AND [KEN]='O''B' ORDER BY [KEN]"},
        {{"T", "ID", 1, "A", "1'", "B", "'", "C", "''"},
         "V",
         {},
         "SELECT [V],[ID],[A],[B],[C] FROM [T] WHERE [ID] = 1 AND [A] ='1''' AND [B] =''''  AND [C] =''''''"},
        // Numbers are written the same way whatever the locale.
        {{"G0", "ID", 2},
         "XMAX",
         {"XMIN", 1.5, "MX", float(0.25)},
         "SELECT [XMAX],[ID],[XMIN],[MX] FROM [G0] WHERE [ID] = 2 AND [XMIN]=1.5 AND [MX]=0.25 ORDER BY [XMIN],[MX]"},
        {{"G1", "ID", 2},
         "TXT",
         {"SF", true, "IDOBJEKT", int16_t(21)},
         "SELECT [TXT],[ID],[SF],[IDOBJEKT] FROM [G1] WHERE [ID] = 2 AND [SF]=true AND [IDOBJEKT]=21 "
         "ORDER BY [SF],[IDOBJEKT]"},
    };
    DecimalComma comma;
    clsDATEN d;
    for (const Case& c : cases) {
        bind(d, c.b);
        const data::Keys& k = c.k;
        EXPECT_EQ(d.DTSQL(c.spv, k.SPI1, k.SPI1W, k.SPI2, k.SPI2W, k.SPI3, k.SPI3W, k.SPI4, k.SPI4W), c.sql);
    }
}

TEST_F(DatenTest, IndexBuildsTheCountingStatement)
{
    struct Case {
        Binding b;
        // The last key named is the column that is counted, and the ones before it are filters. It
        // needs no value, so up to three filters fit in front of it.
        data::Keys k; // SPI4W unused
        QString sql;
    };
    // Unlike the selection statement, the ID condition stands last and the table name has no
    // brackets. A value of 0 is a real filter: "KEN", 0 gives [KEN]=0, while LFDNR without a value
    // becomes the selected and ordering column.
    const Case cases[] = {
        {{"G3", "ID", 4},
         {"IDOBJEKT", 21, "KEN", 0, "LFDNR"},
         "SELECT [LFDNR] FROM G3 WHERE [IDOBJEKT]=21 AND [KEN]=0 AND [ID] = 4 ORDER BY [LFDNR]"},
        {{"E4", "ID", 1}, {"I1"}, "SELECT [I1] FROM E4 WHERE [ID] = 1 ORDER BY [I1]"},
        {{"E4", "", 1}, {"I1"}, "SELECT [I1] FROM E4 ORDER BY [I1]"},
        {{"G1", "ID", 3},
         {"IDOBJEKT", 11, "LFDNR"},
         "SELECT [LFDNR] FROM G1 WHERE [IDOBJEKT]=11 AND [ID] = 3 ORDER BY [LFDNR]"},
        {{"T", "", 3}, {"A", -2, "N"}, "SELECT [N] FROM T WHERE [A]=-2 ORDER BY [N]"},
        {{"G2_2", "ID", 1, "KEN", "W"},
         {"IDOBJEKT", 21, "LFDNR", 1, "PKTNR"},
         "SELECT [PKTNR] FROM G2_2 WHERE [IDOBJEKT]=21 AND [LFDNR]=1 AND [KEN] ='W' AND [ID] = 1 ORDER BY [PKTNR]"},
        {{"E1", "", 0, "KEN", "O'B"}, {"ID"}, "SELECT [ID] FROM E1 WHERE [KEN] ='O''B' ORDER BY [ID]"},
        {{"T", "ID", 2},
         {"A", 1, "B", "x'y", "C", 2.5, "N"},
         "SELECT [N] FROM T WHERE [A]=1 AND [B]='x''y' AND [C]=2.5 AND [ID] = 2 ORDER BY [N]"},
        {{"T", "ID", 2, "K1", "a", "K2", "b", "K3", "c"},
         {"N"},
         "SELECT [N] FROM T WHERE [K1] ='a' AND [K2]='b' AND [K3]='c' AND [ID] = 2 ORDER BY [N]"},
    };
    DecimalComma comma;
    clsDATEN d;
    for (const Case& c : cases) {
        bind(d, c.b);
        const data::Keys& k = c.k;
        EXPECT_EQ(d.INDEXSQL(k.SPI1, k.SPI1W, k.SPI2, k.SPI2W, k.SPI3, k.SPI3W, k.SPI4), c.sql);
    }
}

TEST_F(DatenTest, KeysFilterWithAValueAndOnlyOrderWithout)
{
    clsDATEN d;
    d.ETABELLE("E3");
    // Points number 1 of every section of record 1, in section order.
    QList<QString> labels(3, "-");
    EXPECT_TRUE(d.DTVTF("KEN", labels, "I1", {}, "I2", 1));
    EXPECT_EQ(labels, (QList<QString>{"A-A", "B-B", "-"}));

    // A text key with an empty value filters on the empty text: it finds no
    // row whose column is Null (borehole comments of record 1 are Null but one).
    d.ETABELLE("E4");
    d.ESPK1("KOM");
    d.ESPK1W("");
    // Starting at 7 shows that the results were really written, since a call that did nothing
    // would leave 7 and not 0.
    int16_t mini = 7, maxi = 7, an = 7;
    d.INDEX(mini, maxi, an, "I1");
    EXPECT_EQ(an, 0);
    d.ESPK1W("Kernbohrung");
    d.INDEX(mini, maxi, an, "I1");
    EXPECT_EQ(an, 1);
}

TEST_F(DatenTest, NumericKeysWorkUnderADecimalComma)
{
    DecimalComma comma;
    // 1.5, 8.25 and 9.5 have exact binary forms, so the key comparison and the equality checks on
    // floats hold without a tolerance.
    exec("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX]) VALUES (9,30,1.5,8.25)");
    clsDATEN d;
    d.ETABELLE("G0");
    d.ESPIDW(9);
    float xmax = 0;
    EXPECT_TRUE(d.DTVS("XMAX", xmax, "XMIN", 1.5));
    EXPECT_EQ(xmax, 8.25f);
    EXPECT_TRUE(d.DVTS("XMAX", 9.5f, "XMIN", 1.5));
    // One value in the result also shows that the write changed the existing row; a second row
    // would appear after a semicolon.
    EXPECT_EQ(q("SELECT [XMAX] FROM [G0] WHERE [ID]=9"), "9.5");
}

// ---- counting ----------------------------------------------------------------------------

TEST_F(DatenTest, IndexGivesLowestHighestAndCount)
{
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    int16_t mini = 7, maxi = 7, an = 7;
    d.INDEX(mini, maxi, an, "I1");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(0, 0, 0));
    EXPECT_EQ(maxi + 1, 1); // the first new row is numbered 1

    // The values are inserted out of order, and the 20 belongs to record 8. The expected 2, 9, 3
    // thus depends on both the ordering and the ID filter. With gaps like these the next number is
    // highest plus one, 10, not count plus one.
    exec("INSERT INTO [E10] ([ID],[I1]) VALUES (9,9),(9,2),(9,5),(8,20)");
    d.INDEX(mini, maxi, an, "I1");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(2, 9, 3));
    int32_t lmin = 0, lmax = 0, lan = 0;
    d.INDEXL(lmin, lmax, lan, "I1");
    EXPECT_EQ(std::tuple(lmin, lmax, lan), std::tuple(2, 9, 3));
    Variant vmin, vmax;
    // The Variant form keeps the type of the column for both limits, while the count stays a
    // 16-bit integer.
    d.INDEXV(vmin, vmax, an, "I1");
    EXPECT_EQ(vmin.type(), vb::VType::Integer);
    EXPECT_EQ(vmin.toInteger(), 2);
    EXPECT_EQ(vmax.toInteger(), 9);

    // The annotation tools' next number.
    d.ETABELLE("G1");
    d.ESPIDW(1);
    d.INDEX(mini, maxi, an, "IDOBJEKT", 11, "KEN", 0, "LFDNR");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(1, 1, 1));
    // A polygon's points, with the text key.
    d.ETABELLE("G2_2");
    d.ESPK1("KEN");
    d.ESPK1W("W");
    // The points are numbered from 0, so the highest is 3 while the count is 4.
    d.INDEX(mini, maxi, an, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(0, 3, 4));
}

TEST_F(DatenTest, IndexOverflowShowsTheIndexBoxAndSetsTheRest)
{
    // 40000 is above 32767, the largest value a 16-bit result can hold.
    exec("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (40000,'GROSS',false)");
    clsDATEN d;
    // Without the owner key the whole table is counted, which brings the new row in as the highest
    // ID.
    d.ESPID("");

    boxes.errorBox("Index", "Laufzeitfehler: 6\nÜberlauf");
    int16_t mini = 7, maxi = 7, an = 7;
    d.INDEX(mini, maxi, an, "ID");
    // The results are set in the order lowest, highest, count. Only the highest overflows: it
    // keeps the caller's 7, and after OK the count of 4 is still set.
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(1, 7, 4));

    // Cancel ends the call: the count is not reached.
    boxes.errorBox("Index", "Überlauf", false);
    mini = maxi = an = 7;
    d.INDEX(mini, maxi, an, "ID");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(1, 7, 7));

    // 32-bit results hold it.
    int32_t lmin = 0, lmax = 0, lan = 0;
    d.INDEXL(lmin, lmax, lan, "ID");
    EXPECT_EQ(std::tuple(lmin, lmax, lan), std::tuple(1, 40000, 4));
}

TEST_F(DatenTest, IndexlReportsInTheDataBox)
{
    // SQLite sorts Null before all numbers, so the Null row comes first and is taken as the lowest
    // value. It can't be converted, so mini keeps its -5, but the row still counts: highest 6,
    // count 3.
    exec("INSERT INTO [E10] ([ID],[I1]) VALUES (9,4),(9,NULL),(9,6)");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    boxes.errorBox("Datenfehler", "Laufzeitfehler: 94");
    int32_t mini = -5, maxi = 0, an = 0;
    d.INDEXL(mini, maxi, an, "I1");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(-5, 6, 3));

    // A statement the database refuses: one box, and the results count as none.
    boxes.errorBox("Index", "Laufzeitfehler: ");
    int16_t a = 5, b = 5, n = 5;
    // A refused statement sets all three results to 0, unlike a failed conversion, which leaves
    // its own result untouched.
    d.INDEX(a, b, n, "GIBTSNICHT");
    EXPECT_EQ(std::tuple(a, b, n), std::tuple(0, 0, 0));
}

// ---- label lists and the lookup by label ----------------------------------------------------

TEST_F(DatenTest, LabelListsLeaveOutTheTemplateRowAndFollowTheLabels)
{
    // A sibling database of our own: labels out of order and the template row.
    const QString dir = work.filePath("P/EIGEN");
    QDir().mkpath(dir);
    data::createDatabase(dir + "/TESKARO.mdb", data::DbKind::Teskaro);
    data::createDatabase(dir + "/VUNO.mdb", data::DbKind::Vuno);
    {
        // The inner block ends this connection before the accessor opens the same file.
        db::Connection c;
        c.open(dir + "/TESKARO.mdb");
        c.execute("INSERT INTO [E1] ([ID],[KEN]) VALUES (1,'B2'),(0,'VORLAGE'),(2,'B1')");
    }
    data::runState().PROJEKTSPFAD = work.filePath("P");
    data::runState().PROJEKT = "EIGEN";

    clsDATEN d;
    bool found = false;
    d.EMDB("TESKARO", found);
    ASSERT_TRUE(found);
    // The 99 must vanish: when rows are found, the list is replaced and not appended to.
    QList<int32_t> ids{99};
    QList<QString> labels;
    d.LID(ids);
    d.LKEN(labels);
    // Both lists are ordered by label, so equal positions belong to the same record: B1 has ID 2
    // and B2 has ID 1. The row with ID 0 is left out.
    EXPECT_EQ(ids, (QList<int32_t>{2, 1}));
    EXPECT_EQ(labels, (QList<QString>{"B1", "B2"}));

    // An empty E1 leaves the caller's lists as they were.
    d.EMDB("VUNO", found);
    ASSERT_TRUE(found);
    d.LID(ids);
    d.LKEN(labels);
    EXPECT_EQ(ids, (QList<int32_t>{2, 1}));
    EXPECT_EQ(labels, (QList<QString>{"B1", "B2"}));

    // A database without E1: the error reaches the caller.
    d.EBOV(true);
    EXPECT_THROW(d.LKEN(labels), vb::RuntimeError);
}

TEST_F(DatenTest, LabelListsOfSelectedRecords)
{
    // Record 1 is already marked, so two rows now have AKT set.
    exec("UPDATE [E1] SET [AKT]=true WHERE [ID]=3");
    clsDATEN d;
    QList<int32_t> ids;
    QList<QString> labels;
    d.LID(ids, true);
    d.LKEN(labels, true);
    EXPECT_EQ(ids, (QList<int32_t>{3})); // ID 1 is left out by this variant
    EXPECT_EQ(labels, (QList<QString>{"LAGEPLAN"}));
}

TEST_F(DatenTest, LookupByLabelInASiblingDatabase)
{
    clsDATEN d;
    bool found = false;
    d.EMDB("TESKARO", found);
    ASSERT_TRUE(found);
    d.ETABELLE("E1");
    // The accessor still holds the project's current ID. Left in place, it would be combined with
    // the label and B3, which has ID 3, would not be found.
    d.ESPID("");
    d.ESPK1("KEN");
    d.ESPK1W("B3");
    int32_t id = 0;
    EXPECT_TRUE(d.DTVL("ID", id));
    EXPECT_EQ(id, 3);
    int32_t mini = 0, maxi = 0, an = 0;
    d.INDEXL(mini, maxi, an, "ID");
    EXPECT_EQ(std::tuple(mini, an), std::tuple(3, 1));
    float rok = -1;
    EXPECT_TRUE(d.DTVS("ROK", rok));

    // Then the record's rows by its ID.
    d.ESPK1("");
    d.ESPID("ID");
    d.ESPIDW(id);
    d.ETABELLE("E2");
    int16_t lo = 0, hi = 0, layers = 0;
    d.INDEX(lo, hi, layers, "I1");
    EXPECT_GT(layers, 0);
    // The count from INDEX sizes the list, because the transfer fills only the places it is given.
    QList<float> depths(layers, -1.0f);
    EXPECT_TRUE(d.DTVSF("TUKS", depths, "I1"));
    for (int i = 1; i < depths.size(); ++i)
        EXPECT_GT(depths[i], depths[i - 1]);

    // A label that is not there: ID 0.
    d.ETABELLE("E1");
    d.ESPID("");
    d.ESPK1("KEN");
    d.ESPK1W("B99");
    // A start value other than 0 shows that a missing label overwrites the result with 0 and
    // doesn't leave the old ID standing.
    id = 5;
    EXPECT_TRUE(d.DTVL("ID", id));
    EXPECT_EQ(id, 0);
}

TEST_F(DatenTest, ALabelWithAnApostropheIsStoredAndFound)
{
    clsDATEN d;
    d.ETABELLE("E4");
    EXPECT_TRUE(d.DVTT("KEN", "O'B", "I1", int16_t(7)));
    EXPECT_EQ(q("SELECT [KEN] FROM [E4] WHERE [ID]=1 AND [I1]=7"), "O'B");

    // As a key value ...
    int16_t i1 = 0;
    EXPECT_TRUE(d.DTVI("I1", i1, "KEN", "O'B"));
    EXPECT_EQ(i1, 7);
    // ... and as a text key, written into new rows too.
    d.ESPK1("KEN");
    d.ESPK1W("O'B");
    int16_t mini = 0, maxi = 0, an = 0;
    d.INDEX(mini, maxi, an, "I1");
    EXPECT_EQ(std::tuple(mini, maxi, an), std::tuple(7, 7, 1));
    // Without call keys the row is chosen by ID and text key alone. The next check finds I1 still
    // 7, so the existing row was updated.
    EXPECT_TRUE(d.DVTT("KOM", "d'Artagnan"));
    EXPECT_EQ(q("SELECT [I1],[KOM] FROM [E4] WHERE [ID]=1 AND [KEN]='O''B'"), "7|d'Artagnan");
    EXPECT_TRUE(d.LOESCHEN());
    EXPECT_EQ(q("SELECT COUNT(*) FROM [E4] WHERE [KEN]='O''B'"), "0");
}

// ---- deletion ---------------------------------------------------------------------------------

TEST_F(DatenTest, LoeschenDeletesTheSelection)
{
    exec("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR],[R]) VALUES (1,11,0,3,5.0),(1,21,0,3,6.0)");
    clsDATEN d;
    d.ETABELLE("G3");
    // The conditions are combined with AND, and the owner ID is added to them. Row 21|3 has the
    // same number but another object, so it stays.
    EXPECT_TRUE(d.LOESCHEN("IDOBJEKT", 11, "LFDNR", 3, "KEN", 0));
    EXPECT_EQ(q("SELECT [IDOBJEKT],[LFDNR] FROM [G3] WHERE [ID]=1 ORDER BY [IDOBJEKT],[LFDNR]"), "11|1;21|3");
    // Nothing left to delete.
    EXPECT_TRUE(d.LOESCHEN("IDOBJEKT", 11, "LFDNR", 3, "KEN", 0));
    EXPECT_EQ(q("SELECT COUNT(*) FROM [G3]"), "2");

    // All points of a polygon, through the text key.
    d.ETABELLE("G2_2");
    d.ESPK1("KEN");
    d.ESPK1W("W");
    EXPECT_TRUE(d.LOESCHEN("IDOBJEKT", 21, "LFDNR", 1));
    EXPECT_EQ(q("SELECT COUNT(*) FROM [G2_2]"), "0");
}

TEST_F(DatenTest, LoeschenGoesOnPastARowItCannotDelete)
{
    exec("DELETE FROM [G3]");
    exec("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR]) VALUES (1,11,0,2),(1,11,0,3),(1,11,0,4)");
    // The trigger makes only row 3 refuse deletion. In SQLite, ABORT undoes just the failing
    // statement, so deletions made before it in the same transaction remain.
    exec("CREATE TRIGGER [halt] BEFORE DELETE ON [G3] WHEN OLD.[LFDNR]=3 BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    clsDATEN d;
    d.ETABELLE("G3");
    // OK: the row stays, the walk goes on, and the caller learns it is incomplete.
    boxes.errorBox("Datenfehler", "gesperrt");
    EXPECT_FALSE(d.LOESCHEN("IDOBJEKT", 11, "KEN", 0));
    EXPECT_EQ(q("SELECT [LFDNR] FROM [G3]"), "3");

    // Cancel ends the walk: the rows after it stay.
    exec("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR]) VALUES (1,11,0,5)");
    boxes.errorBox("Datenfehler", "gesperrt", false);
    // LFDNR without a value filters nothing but fixes the order of the walk. Row 3 is reached
    // before row 5, so Cancel at 3 leaves both.
    EXPECT_FALSE(d.LOESCHEN("IDOBJEKT", 11, "KEN", 0, "LFDNR"));
    EXPECT_EQ(q("SELECT [LFDNR] FROM [G3] ORDER BY [LFDNR]"), "3;5");
}

TEST_F(DatenTest, LoeschenWithoutOwnerKeyFailsAtOnce)
{
    clsDATEN d;
    d.ETABELLE("G3");
    // Reading and counting accept an empty owner key and then cover all records. Deletion refuses
    // it, so the one row of G3 must still be there afterwards.
    d.ESPID("");
    boxes.errorBox("Datenfehler", "Laufzeitfehler: ");
    EXPECT_FALSE(d.LOESCHEN("IDOBJEKT", 11));
    EXPECT_EQ(q("SELECT COUNT(*) FROM [G3]"), "1");
}
