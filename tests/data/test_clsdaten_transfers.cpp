// The column write and read rules and the variable transfers.

#include "common/ErrorOf.h"
#include "common/InChild.h"
#include "data/clsDATEN.h"
#include "shell/AdminShell.h"
#include "test_clsdaten_fixture.h"

#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"

#include <functional>
#include <optional>
#include <sys/stat.h>

using daten_test::DatenTest;
using vb::Variant;

namespace {

constexpr int kOkBox = ui::vbOKOnly | ui::vbExclamation;

// Runs f outside a drawing, then inside one that keeps its selections.
void ohneUndInZeichnung(const std::function<void(bool zeichnend)>& f)
{
    for (const bool zeichnend : {false, true}) {
        std::optional<data::GeschwisterVerbindungen> zeichnung;
        if (zeichnend)
            zeichnung.emplace();
        f(zeichnend);
    }
}

} // namespace

// ---- the write rule -------------------------------------------------------------------

TEST_F(DatenTest, WriteRuleMatchesRowsByPositionAddsAndDeletes)
{
    struct Case {
        const char* name;
        QString setup; // rows of record 9 in E10 before
        std::function<bool(clsDATEN&)> write;
        QString after; // I1|KEN|KOM of record 9, in I1 then rowid order
    };
    const Case cases[] = {
        {"list into five rows: first three updated, the rest deleted",
         "(9,0,'a',NULL),(9,4,'e',NULL),(9,1,'b',NULL),(9,3,'d',NULL),(9,2,'c',NULL)",
         [](clsDATEN& d) {
             return d.DVTTF("KEN", {"x", "y", "z"}, "I1");
         },
         "0|x|NULL;1|y|NULL;2|z|NULL"},
        {"list into an empty selection: rows added with the key value", "",
         [](clsDATEN& d) {
             return d.DVTTF("KOM", {"p", "q", "r"}, "I1", int16_t(5));
         },
         "5|NULL|p;5|NULL|q;5|NULL|r"},
        {"one value into three rows: the first in sort order stays", "(9,2,'c',NULL),(9,0,'a',NULL),(9,1,'b',NULL)",
         [](clsDATEN& d) { return d.DVTT("KOM", "x", "I1"); }, "0|a|x"},
        {"the empty text is stored as Null", "(9,0,'a','k')", [](clsDATEN& d) { return d.DVTT("KOM", "", "I1"); },
         "0|a|NULL"},
        {"zero is stored as zero", "(9,3,'a',NULL)", [](clsDATEN& d) { return d.DVTI("I1", 0); }, "0|a|NULL"},
        {"an empty list deletes the selection", "(9,0,'a',NULL),(9,1,'b',NULL)",
         [](clsDATEN& d) { return d.DVTTF("KEN", {}, "I1"); }, ""},
        {"added rows follow the existing ones whatever their keys", "(9,7,'a',NULL)",
         [](clsDATEN& d) {
             return d.DVTIF("I1", {3, 1});
         },
         "1|NULL|NULL;3|a|NULL"},
        {"a key value is written into the selected rows as given", "(9,0,'w',NULL),(9,1,'v',NULL)",
         [](clsDATEN& d) { return d.DVTT("KOM", "x", "KEN", "W"); }, "0|W|x;1|v|NULL"},
        {"a text key set with an empty value filters on it but is not written", "(9,0,'a',NULL)",
         [](clsDATEN& d) {
             d.ESPK1("KEN");
             d.ESPK1W("");
             return d.DVTT("KOM", "neu", "I1", int16_t(4));
         },
         "0|a|NULL;4|NULL|neu"},
        {"a text key with a value is written into added rows", "(9,0,'a',NULL)",
         [](clsDATEN& d) {
             d.ESPK1("KEN");
             d.ESPK1W("W");
             return d.DVTIF("I1", {6, 8});
         },
         "0|a|NULL;6|W|NULL;8|W|NULL"},
        {"a second text key with an empty value filters on it too", "(9,0,'W',NULL)",
         [](clsDATEN& d) {
             d.ESPK1("KEN");
             d.ESPK1W("W");
             d.ESPK2("KOM");
             d.ESPK2W("");
             return d.DVTI("I1", 4);
         },
         "0|W|NULL;4|W|NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM [E10]");
        if (!c.setup.isEmpty())
            exec("INSERT INTO [E10] ([ID],[I1],[KEN],[KOM]) VALUES " + c.setup);
        exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (8,0,'fremd')");
        clsDATEN d;
        d.ETABELLE("E10");
        d.ESPIDW(9);
        EXPECT_TRUE(c.write(d));
        EXPECT_EQ(q("SELECT [I1],[KEN],[KOM] FROM [E10] WHERE [ID]=9 ORDER BY [I1],rowid"), c.after);
        EXPECT_EQ(q("SELECT [I1],[KEN] FROM [E10] WHERE [ID]<>9"), "0|fremd"); // other owners untouched
    }
}

TEST_F(DatenTest, WriteWithoutOwnerKeyIsRefusedAndChangesNothing)
{
    const QString before = q("SELECT [ID],[I1],[KEN] FROM [E4] ORDER BY rowid");
    clsDATEN d;
    d.ETABELLE("E4");
    d.ESPID("");
    boxes.message("Datenfehler", "Wert X kann nicht in die Spalte KEN der Tabelle E4 gespeichert werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DVTT("KEN", "X"));
    // An empty list would otherwise delete the column's rows of every record.
    boxes.message("Datenfehler", "Werte können nicht in Spalte KEN der Tabelle E4 gespeichert werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DVTTF("KEN", {}));
    EXPECT_EQ(q("SELECT [ID],[I1],[KEN] FROM [E4] ORDER BY rowid"), before);
}

TEST_F(DatenTest, AFailedWriteKeepsTheRowsSavedBeforeIt)
{
    exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (9,0,'a'),(9,1,'b'),(9,2,'c'),(9,3,'d')");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    // The second value does not fit the 16-bit column: the row before it is
    // saved, the failing one is not, and no surplus row is deleted.
    boxes.message("Datenfehler", "Werte können nicht in Spalte I1 der Tabelle E10 gespeichert werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DVTTF("I1", {"5", "abc", "7"}, "KEN"));
    EXPECT_EQ(q("SELECT [KEN],[I1] FROM [E10] WHERE [ID]=9 ORDER BY [KEN]"), "a|5;b|1;c|2;d|3");

    boxes.message("Datenfehler", "Wert 40000 kann nicht in die Spalte I1 der Tabelle E10 gespeichert werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DVTL("I1", 40000, "KEN", "c"));
    EXPECT_EQ(q("SELECT [KEN],[I1] FROM [E10] WHERE [ID]=9 ORDER BY [KEN]"), "a|5;b|1;c|2;d|3");
}

// ---- the read rule and single readers ---------------------------------------------------------

TEST_F(DatenTest, SingleReadersConvertAndGiveDefaultsForNoRow)
{
    // Record 9 has no row in G1: every kind reads its empty value.
    clsDATEN d;
    d.ETABELLE("G1");
    d.ESPIDW(9);
    double date = 5;
    bool b = true;
    QString t = "x";
    int16_t i = 5;
    int32_t l = 5;
    float s = 5;
    double dbl = 5;
    Variant v = 5;
    EXPECT_TRUE(d.DTVA("XP", date));
    EXPECT_TRUE(d.DTVB("SF", b));
    EXPECT_TRUE(d.DTVT("TXT", t));
    EXPECT_TRUE(d.DTVI("SG", i));
    EXPECT_TRUE(d.DTVL("FB", l));
    EXPECT_TRUE(d.DTVS("XP", s));
    EXPECT_TRUE(d.DTVD("YP", dbl));
    EXPECT_TRUE(d.DTVV("TXT", v));
    EXPECT_EQ(date, 0.0);
    EXPECT_FALSE(b);
    EXPECT_EQ(t, "");
    EXPECT_EQ(i, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(dbl, 0.0);
    EXPECT_TRUE(v.isEmpty());

    // Each kind written and read back, in its column's type.
    const double when = vb::dateSerial(2023, 5, 17);
    EXPECT_TRUE(d.DVTA("XP", when, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DVTB("SF", true, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DVTT("TXT", "Baufeld", "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DVTI("SG", 12, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DVTL("FB", 70000, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DVTD("YP", 12.25, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [LFDNR],[SF],[TXT],[SG],[FB],[YP] FROM [G1] WHERE [ID]=9"), "1|1|Baufeld|12|70000|12.25");
    EXPECT_TRUE(d.DTVA("XP", date, "LFDNR", int16_t(1)));
    EXPECT_EQ(date, when);
    EXPECT_TRUE(d.DTVB("SF", b, "LFDNR", int16_t(1)));
    EXPECT_TRUE(b);
    EXPECT_TRUE(d.DTVV("SF", v, "LFDNR", int16_t(1)));
    EXPECT_EQ(v.type(), vb::VType::Boolean);
    EXPECT_TRUE(d.DTVL("FB", l, "LFDNR", int16_t(1)));
    EXPECT_EQ(l, 70000);
    EXPECT_TRUE(d.DTVD("YP", dbl, "LFDNR", int16_t(1)));
    EXPECT_EQ(dbl, 12.25);

    // The empty text is stored as Null and read back as the empty text.
    EXPECT_TRUE(d.DVTT("TXT", "", "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [TXT] FROM [G1] WHERE [ID]=9"), "NULL");
    t = "x";
    EXPECT_TRUE(d.DTVT("TXT", t, "LFDNR", int16_t(1)));
    EXPECT_EQ(t, "");
}

TEST_F(DatenTest, IntegerReadersRoundHalvesToEvenAndOverflow)
{
    exec("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN]) VALUES (9,1,2.5),(9,2,3.5),(9,3,40000),(9,4,-2.5),"
         "(9,5,3000000000)");
    clsDATEN d;
    d.ETABELLE("G0");
    d.ESPIDW(9);
    struct Case {
        int object;
        int16_t i;
        int errI;
        int32_t l;
        int errL;
    };
    const Case cases[] = {
        {1, 2, 0, 2, 0},
        {2, 4, 0, 4, 0},
        {3, 0, vb::errOverflow, 40000, 0},
        {4, -2, 0, -2, 0},
        {5, 0, vb::errOverflow, 0, vb::errOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        int16_t i = 77;
        int32_t l = 77;
        bool okI = false, okL = false;
        EXPECT_EQ(errorOf([&] { okI = d.DTVI("XMIN", i, "IDOBJEKT", c.object); }), c.errI);
        EXPECT_EQ(errorOf([&] { okL = d.DTVL("XMIN", l, "IDOBJEKT", c.object); }), c.errL);
        // On an overflow the error reaches the caller and the variable keeps its value.
        EXPECT_EQ(i, c.errI ? 77 : c.i);
        EXPECT_EQ(l, c.errL ? 77 : c.l);
        EXPECT_EQ(okI, !c.errI);
        EXPECT_EQ(okL, !c.errL);
    }
}

TEST_F(DatenTest, ATextThatDoesNotConvertReachesTheCaller)
{
    exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (9,0,'zwölf')");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    int16_t i = 7;
    int32_t l = 7;
    float s = 7;
    double dbl = 7, date = 7;
    bool b = true;
    const std::function<bool()> reads[] = {
        [&] { return d.DTVI("KEN", i); },   [&] { return d.DTVL("KEN", l); },    [&] { return d.DTVS("KEN", s); },
        [&] { return d.DTVD("KEN", dbl); }, [&] { return d.DTVA("KEN", date); }, [&] { return d.DTVB("KEN", b); },
    };
    for (const auto& read : reads)
        EXPECT_EQ(errorOf([&] { read(); }), vb::errTypeMismatch);
    EXPECT_EQ(std::tuple(i, l, s, dbl, date, b), std::tuple(7, 7, 7.0f, 7.0, 7.0, true));
}

TEST_F(DatenTest, AListWriteIsLimitedToTheSixteenBitRowCounter)
{
    // 32770 rows of record 9, numbered from 0.
    exec("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<32769) "
         "INSERT INTO [E10] ([ID],[I1],[RW]) SELECT 9,x,0 FROM n");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    const QString box = "Werte können nicht in Spalte RW der Tabelle E10 gespeichert werden!";
    const auto state = [&] { return q("SELECT COUNT(*),SUM([RW]) FROM [E10] WHERE [ID]=9"); };

    // Upper bound 32768: refused before the first row.
    boxes.message("Datenfehler", box, ui::vbOK, kOkBox);
    EXPECT_FALSE(d.DVTSF("RW", QList<float>(32769, 1.0f), "I1"));
    EXPECT_EQ(state(), "32770|0.0");
    // Upper bound 32767: every row saved, then refused before the surplus is deleted.
    boxes.message("Datenfehler", box, ui::vbOK, kOkBox);
    EXPECT_FALSE(d.DVTSF("RW", QList<float>(32768, 1.0f), "I1"));
    EXPECT_EQ(state(), "32770|32768.0");
    // Upper bound 32766: written in full.
    EXPECT_TRUE(d.DVTSF("RW", QList<float>(32767, 2.0f), "I1"));
    EXPECT_EQ(state(), "32767|65534.0");
}

// Also while a drawing keeps its selections: a column that is not among the
// kept ones is read as always.
TEST_F(DatenTest, SingleReadOfAMissingColumnShowsTheReadBox)
{
    ohneUndInZeichnung([&](bool) {
        clsDATEN d;
        d.ETABELLE("E10");
        float s = 3;
        boxes.message("Datenfehler", "Wert  kann nicht aus der Spalte NIX der Tabelle E10 eingelesen werden!", ui::vbOK,
                      kOkBox);
        EXPECT_FALSE(d.DTVS("NIX", s));
        EXPECT_EQ(s, 3.0f);
    });
    EXPECT_EQ(boxes.shown().size(), 2);
}

// ---- list readers ---------------------------------------------------------------------------------

TEST_F(DatenTest, ListReadMapsRowsByPositionAndSkipsNull)
{
    exec("INSERT INTO [G2_2] ([ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX]) VALUES "
         "(9,21,1,2,'W',3.0),(9,21,1,0,'W',1.0),(9,21,1,1,'W',NULL),(9,21,1,3,'W',4.0)");
    clsDATEN d;
    d.ETABELLE("G2_2");
    d.ESPIDW(9);
    d.ESPK1("KEN");
    d.ESPK1W("W");
    QList<float> px(6, 9.0f);
    EXPECT_TRUE(d.DTVSF("PX", px, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(px, (QList<float>{1, 9, 3, 4, 9, 9}));

    vb::VariantList v(5, Variant("-"));
    EXPECT_TRUE(d.DTVVF("PX", v, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(v.at(0).type(), vb::VType::Single);
    EXPECT_EQ(v.at(1), Variant("-"));
    EXPECT_EQ(v.at(3).toSingle(), 4.0f);

    QList<int16_t> numbers(4, -1);
    EXPECT_TRUE(d.DTVIF("PKTNR", numbers, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(numbers, (QList<int16_t>{0, 1, 2, 3}));

    // Every list kind reads through the same walk.
    QList<QString> texts(4);
    QList<bool> flags(4);
    QList<double> dates(4);
    EXPECT_TRUE(d.DTVTF("PX", texts, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_TRUE(d.DTVBF("PKTNR", flags, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_TRUE(d.DTVAF("PX", dates, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(texts, (QList<QString>{"1", "", "3", "4"}));
    EXPECT_EQ(flags, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(dates, (QList<double>{1.0, 0.0, 3.0, 4.0}));
}

TEST_F(DatenTest, ListReadBeyondTheListShowsABoxPerRow)
{
    for (int i = 0; i < 7; ++i)
        exec(QString("INSERT INTO [G2_2] ([ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX]) VALUES (9,21,1,%1,'W',%2)")
                 .arg(i)
                 .arg(i * 10));
    clsDATEN d;
    d.ETABELLE("G2_2");
    d.ESPIDW(9);

    const QString text = "Werte der Spalte PX der Tabelle G2_2 können nicht aus der Spalte PX eingelesen werden!\n"
                         "Run-time error: 9\nIndex außerhalb des gültigen Bereichs";
    boxes.errorBox("Datenfehler", text).errorBox("Datenfehler", text);
    QList<float> px(5, -1.0f);
    // Every row that could not be stored was answered with OK: the list is
    // filled as far as it goes, and the caller learns that rows were lost.
    EXPECT_FALSE(d.DTVSF("PX", px, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(px, (QList<float>{0, 10, 20, 30, 40}));

    boxes.errorBox("Datenfehler", text, false);
    px.fill(-1.0f);
    EXPECT_FALSE(d.DTVSF("PX", px, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
    EXPECT_EQ(px, (QList<float>{0, 10, 20, 30, 40}));
}

TEST_F(DatenTest, ListReadOfASelectionThatDoesNotOpenStopsAfterOneBox)
{
    ohneUndInZeichnung([&](bool zeichnend) {
        clsDATEN d;
        d.ETABELLE("E10");
        QList<float> list(3, 7.0f);
        boxes.errorBox("Datenfehler",
                       "Werte der Spalte NIX der Tabelle E10 können nicht aus der Spalte NIX eingelesen werden!\n"
                       "Run-time error: ");
        EXPECT_FALSE(d.DTVSF("NIX", list, "I1"));
        EXPECT_EQ(list, (QList<float>{7, 7, 7}));
        EXPECT_EQ(boxes.shown().size(), zeichnend ? 2 : 1);
    });
}

TEST_F(DatenTest, ListReadConversionErrorSkipsTheElement)
{
    exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (9,0,'12'),(9,1,'zwölf'),(9,2,'14')");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    QList<int16_t> list(3, -1);
    boxes.errorBox("Datenfehler", "Run-time error: 13\nTypen unverträglich");
    EXPECT_FALSE(d.DTVIF("KEN", list, "I1"));
    EXPECT_EQ(list, (QList<int16_t>{12, -1, 14}));
}

TEST_F(DatenTest, DtvcolCollectsTheValuesOrLeavesTheCollection)
{
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    vb::VariantList x{Variant("alt")};
    EXPECT_TRUE(d.DTVCOL("KEN", x, "I1"));
    EXPECT_EQ(x, (vb::VariantList{Variant("alt")}));

    exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (9,2,'c'),(9,0,'a'),(9,1,NULL)");
    EXPECT_TRUE(d.DTVCOL("KEN", x, "I1"));
    EXPECT_EQ(x, (vb::VariantList{Variant("a"), Variant("c")}));

    EXPECT_FALSE(d.DTVCOL("NIX", x, "I1")); // no box
    EXPECT_EQ(x.size(), 2);
}

// ---- list writers ---------------------------------------------------------------------------------

TEST_F(DatenTest, ListWritersStoreEachKind)
{
    clsDATEN d;
    d.ETABELLE("G2_2");
    d.ESPIDW(9);
    d.ESPK1("KEN");
    d.ESPK1W("W");
    // A polygon as the tool stores it: numbers first, then the coordinates
    // ordered by them.
    EXPECT_TRUE(d.DVTIF("PKTNR", {0, 1, 2}, "IDOBJEKT", 11, "LFDNR", 4));
    EXPECT_TRUE(d.DVTSF("PX", {1.5f, 2.5f, 3.5f}, "IDOBJEKT", 11, "LFDNR", 4, "PKTNR"));
    EXPECT_TRUE(d.DVTSF("PY", {-1.0f, -2.0f, -3.0f}, "IDOBJEKT", 11, "LFDNR", 4, "PKTNR"));
    EXPECT_EQ(q("SELECT [ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX],[PY] FROM [G2_2] WHERE [ID]=9 ORDER BY [PKTNR]"),
              "9|11|4|0|W|1.5|-1.0;9|11|4|1|W|2.5|-2.0;9|11|4|2|W|3.5|-3.0");

    d.ESPK1("");
    d.ETABELLE("G1");
    EXPECT_TRUE(d.DVTBF("SF", {true, false}, "LFDNR"));
    EXPECT_TRUE(d.DVTTF("TXT", {"eins", ""}, "LFDNR"));
    EXPECT_EQ(q("SELECT [SF],[TXT] FROM [G1] WHERE [ID]=9 ORDER BY rowid"), "1|eins;0|NULL");
}

// ---- reads while a drawing keeps its selections ----------------------------------------------------

// A drawing reads column after column of one selection; while it lives the
// accessor answers from the rows it read once. Every answer must be the one
// the file gives, also after a write in between.
TEST_F(DatenTest, ReadsWithinADrawingAnswerAsTheFileDoes)
{
    exec("INSERT INTO [G2_2] ([ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX],[PY]) VALUES "
         "(9,21,1,2,'W',3.0,30.0),(9,21,1,0,'W',1.0,NULL),(9,21,1,1,'W',NULL,20.0),(9,21,1,3,'W',4.0,40.0),"
         "(9,21,2,0,'W',7.0,70.0),(9,21,1,0,'V',8.0,80.0)");
    clsDATEN d, alle;
    d.ETABELLE("G2_2");
    d.ESPIDW(9);
    d.ESPK1("KEN");
    d.ESPK1W("W");
    alle.ETABELLE("G2_2");
    alle.ESPIDW(9);
    const auto lesen = [&] {
        QStringList out;
        QList<float> px(5, -1.0f), py(5, -1.0f);
        QList<int16_t> nr(5, -1);
        out << QString::number(d.DTVSF("PX", px, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"))
            << QString::number(d.DTVSF("PY", py, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"))
            << QString::number(d.DTVIF("PKTNR", nr, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
        for (int i = 0; i < 5; ++i)
            out << QStringLiteral("%1/%2/%3").arg(px[i]).arg(py[i]).arg(nr[i]);
        float einzeln = -1;
        out << QString::number(d.DTVS("PX", einzeln, "IDOBJEKT", 21, "LFDNR", 2, "PKTNR")) << QString::number(einzeln);
        int16_t mini = -1, maxi = -1, an = -1;
        alle.INDEX(mini, maxi, an, "LFDNR");
        out << QStringLiteral("%1..%2:%3").arg(mini).arg(maxi).arg(an);
        d.INDEX(mini, maxi, an, "LFDNR");
        out << QStringLiteral("%1..%2:%3").arg(mini).arg(maxi).arg(an);
        return out.join(u' ');
    };

    const QString ohne = lesen();
    EXPECT_EQ(ohne, "1 1 1 1/-1/0 -1/20/1 3/30/2 4/40/3 -1/-1/-1 1 7 1..2:6 1..2:5");
    {
        data::GeschwisterVerbindungen zeichnung;
        EXPECT_EQ(lesen(), ohne);
        EXPECT_EQ(lesen(), ohne); // the second time from the kept rows

        // A write through the accessor, and one straight on the connection:
        // the next read sees each.
        EXPECT_TRUE(d.DVTS("PX", 5.5f, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR", 0));
        QList<float> px(5, -1.0f);
        EXPECT_TRUE(d.DTVSF("PX", px, "IDOBJEKT", 21, "LFDNR", 1, "PKTNR"));
        EXPECT_EQ(px, (QList<float>{5.5f, -1, 3, 4, -1}));
        exec("DELETE FROM [G2_2] WHERE [ID]=9 AND [LFDNR]=2");
        int16_t mini = -1, maxi = -1, an = -1;
        alle.INDEX(mini, maxi, an, "LFDNR");
        EXPECT_EQ(QStringLiteral("%1..%2:%3").arg(mini).arg(maxi).arg(an), "1..1:5");
    }
    // What the drawing wrote on the project's connection is kept after it.
    EXPECT_EQ(q("SELECT [PX] FROM [G2_2] WHERE [ID]=9 AND [KEN]='W' AND [LFDNR]=1 AND [PKTNR]=0"), "5.5");
}

namespace {

// A drawing's read of ROK of borehole id in TESKARO; dazwischen runs after
// its read began (a statement of its own) and before the rows are taken.
float teskaroRok(const QString& id, const std::function<void(clsDATEN&)>& dazwischen = {})
{
    data::GeschwisterVerbindungen zeichnung;
    clsDATEN d;
    d.EMDB("TESKARO");
    d.ETABELLE("E1");
    d.ESPIDW(id.toInt());
    if (dazwischen)
        dazwischen(d);
    float r = -1;
    EXPECT_TRUE(d.DTVS("ROK", r));
    return r;
}

} // namespace

// The rows a drawing read serve the next drawing (a scroll, a repaint) only
// while nobody has written the file since: not another connection, not the
// accessor's own outside a drawing, and not a write that was rolled back.
TEST_F(DatenTest, KeptRowsServeALaterDrawingOnlyWhileTheFileIsAsItWas)
{
    const fixtures::SampleLayout eigen = fixtures::buildSample(work.filePath(QStringLiteral("eigen")));
    useProject(eigen);
    db::Connection fremd;
    fremd.open(eigen.projectDir + QStringLiteral("/TESKARO.mdb"));
    const QString id = daten_test::rows(fremd.handle(), "SELECT min([ID]) FROM [E1] WHERE [ROK] IS NOT NULL");
    ASSERT_FALSE(id.isEmpty());
    const auto rok = [&] { return teskaroRok(id); };
    const auto kom = [&] {
        data::GeschwisterVerbindungen zeichnung;
        clsDATEN d;
        QString t;
        EXPECT_TRUE(d.DTVT("KOM", t));
        return t;
    };

    const float alt = rok();
    EXPECT_EQ(rok(), alt);
    fremd.execute(QStringLiteral("UPDATE [E1] SET [ROK]=[ROK]+1.5 WHERE [ID]=") + id);
    EXPECT_EQ(rok(), alt + 1.5f);
    EXPECT_EQ(rok(), alt + 1.5f);

    kom();
    exec("UPDATE [E1] SET [KOM]='neu' WHERE [AKT]=true");
    EXPECT_EQ(kom(), "neu");
    {
        data::GeschwisterVerbindungen zeichnung;
        db::Transaction t(*cnn);
        exec("UPDATE [E1] SET [KOM]='verworfen' WHERE [AKT]=true");
        EXPECT_EQ(kom(), "verworfen");
        t.rollback();
    }
    EXPECT_EQ(kom(), "neu");
}

// A sibling in WAL mode: another connection commits into the -wal while the
// main file stays as it was. The rows a drawing read are kept only as what
// its read saw: a commit that came after the read began but before the rows
// (the drawing's snapshot is older) does not make them the file's new state.
TEST_F(DatenTest, KeptRowsOfASiblingInWalModeAreThoseOfTheReadThatTookThem)
{
    const fixtures::SampleLayout eigen = fixtures::buildSample(work.filePath(QStringLiteral("eigen")));
    useProject(eigen);
    const QString teskaro = eigen.projectDir + QStringLiteral("/TESKARO.mdb");
    db::Connection fremd;
    fremd.open(teskaro);
    fremd.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    fremd.execute(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    const QString id = daten_test::rows(fremd.handle(), "SELECT min([ID]) FROM [E1] WHERE [ROK] IS NOT NULL");
    ASSERT_FALSE(id.isEmpty());
    const QString hoeher = QStringLiteral("UPDATE [E1] SET [ROK]=[ROK]+1.5 WHERE [ID]=") + id;
    const auto rok = [&](const std::function<void()>& dazwischen = {}) {
        return teskaroRok(id, [&](clsDATEN& d) {
            EXPECT_EQ(daten_test::rows(d.connection()->handle(), "SELECT count(*) > 0 FROM [E1]"), "1");
            if (dazwischen)
                dazwischen();
        });
    };
    const QByteArray datei = [&] {
        QFile f(teskaro);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const float alt = rok();
    EXPECT_EQ(rok(), alt);
    fremd.execute(hoeher);
    EXPECT_EQ(rok(), alt + 1.5f);
    EXPECT_EQ(rok([&] { fremd.execute(hoeher); }), alt + 1.5f); // as the read began
    EXPECT_EQ(rok(), alt + 3.0f);
    EXPECT_EQ(rok(), alt + 3.0f);
    // All of it in the -wal.
    QFile f(teskaro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), datei);
}

// The same through another user's -wal and -shm that the user may only read
// (the other program's, kept open): the rows kept by a drawing before that
// program's next commit are not taken for the file's. The first drawing is
// the parent's, the next one a child's as another user, with what the
// parent kept.
TEST_F(DatenTest, ASiblingInWalModeReadThroughAnotherUsersIndexShowsItsNextCommit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a -wal and -shm of root's that another user may only read";
    QTemporaryDir offen(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(offen.path()).constData(), 0777), 0);
    const fixtures::SampleLayout eigen = fixtures::buildSample(offen.filePath(QStringLiteral("eigen")));
    useProject(eigen);
    const QString teskaro = eigen.projectDir + QStringLiteral("/TESKARO.mdb");
    ASSERT_EQ(::chmod(QFile::encodeName(teskaro).constData(), 0666), 0);
    const QString id = [&] {
        db::Connection c;
        c.open(teskaro);
        return daten_test::rows(c.handle(), "SELECT min([ID]) FROM [E1] WHERE [ROK] IS NOT NULL");
    }();
    const QByteArray hoeher = "UPDATE [E1] SET [ROK]=[ROK]+1.5 WHERE [ID]=" + id.toUtf8() + ";";

    AdminShell shell(teskaro);
    ASSERT_TRUE(shell.run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;\n" + hoeher)) << shell.said().data();
    const float alt = teskaroRok(id);
    ASSERT_TRUE(shell.run(hoeher)) << shell.said().data();
    // Another user's, as SQLite makes them for that user (the group of the
    // database's may write it, not theirs).
    for (const char* name : {"-wal", "-shm"})
        ASSERT_EQ(::chmod(QFile::encodeName(teskaro + QLatin1String(name)).constData(), 0644), 0) << name;
    const ChildOutcome o = inChildAsNobody(
        [&] {
            const float r = teskaroRok(id);
            return QByteArray::number(r) + ' ' + QByteArray::number(Responder::get().shown().size());
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.written, QByteArray::number(alt + 1.5f) + " 0");
    EXPECT_TRUE(shell.quit());
}
