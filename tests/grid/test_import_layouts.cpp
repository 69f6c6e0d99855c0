// The three layouts of the device import, read into a real flex grid.

#include "test_import_fixture.h"

using namespace import_test;

namespace {

// Runs the device import against tables of cases: each case writes a preset into a fresh defaults
// database, imports a file and compares the data rows as joined text. Four tables cover the
// layouts (cycles of lines, one record per line, all records in a single line), the row where
// filling starts, the checks that ask the user, and the errors that end the import silently.
// Single tests after them write preset entries by hand to reach states the tables cannot express.
// The fixture ImportTest supplies database, grid and scripted boxes.
struct LayoutFall {
    const char* name;
    Preset p;
    QList<int> positions; // DATUM, UHRZEIT, WERT, BEM
    const char* file;     // a file of devicefiles, or
    const char* inhalt;   // the bytes of a file written for the case
    QStringList erwartet; // data rows "DATUM|UHRZEIT|WERT|BEM"
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LayoutFall& f, std::ostream* os) { *os << f.name; }

// Positions count from 0 within a cycle or record, and -1 leaves the entry without one. The cycles
// written out below open with the line count less one and then the cycle's number, as in 3, 0, a,
// b for four lines, so WERT at 2 and BEM at 3 pick a and b.
const QList<int> kZyklus{-1, -1, 2, 3};
const QList<int> kSatz{-1, -1, 0, 1};
const QList<int> kMessung{0, 1, 2, 3};
const QStringList kAbCd{QStringLiteral("||a|b"), QStringLiteral("||c|d")};
// Shared by the CR LF and the CR case, so both line ends must give the same rows, with the letters
// beyond ASCII intact.
const QStringList kMessungen{QStringLiteral("12.03.04|10:15:00|1.234|Süd°"),
                             QStringLiteral("13.03.04|10:16:00|-0.5|Nord µ"),
                             QStringLiteral("14.03.04|10:17:00|0.25|Ost")};

class Layouts : public ImportTest, public ::testing::WithParamInterface<LayoutFall> {};

// The last field of a record line runs to the line end: with three fields,
// "12.03.04;10:15:00;1,234;x" gives WERT "1,234;x". A header mark that is never found is no
// failure; the import returns true and leaves the row empty.
TEST_P(Layouts, FillTheGridFromRowOne)
{
    const LayoutFall& f = GetParam();
    Preset p = f.p;
    // The tables leave AKVK empty; the preset gets here the name under which importiere() looks it
    // up.
    p.AKVK = QStringLiteral("Geraet");
    preset(p, f.positions);
    const QString path = f.file ? datei(f.file) : temp(QByteArray(f.inhalt));
    // No raster() call comes before this, so importiere() builds the default grid with one data
    // row. The first record fills that row and later ones add their own.
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), path));
    EXPECT_EQ(zeilen(true), f.erwartet);
    EXPECT_EQ(flx->TextMatrix(1, 0), QStringLiteral("alt1")) << "column NR is no entry's column";
}

// clang-format off
const LayoutFall kLayouts[] = {
    {"CyclesCr", {{}, 4}, kZyklus, "zyklen_cr.txt", nullptr, kAbCd},
    {"CyclesHeaderByCount", {{}, 4, {}, {}, "1"}, kZyklus, "zyklen_kopf.txt", nullptr, kAbCd},
    {"CyclesHeaderByMark", {{}, 4, {}, {}, {}, "START"}, kZyklus, "zyklen_kopf.txt", nullptr, kAbCd},
    {"CyclesHeaderMarkMidCycle", {{}, 4, {}, {}, {}, "START"}, kZyklus, "zyklen_kopf_mitte.txt", nullptr, kAbCd},
    {"CyclesValueAtPositionZero", {{}, 2}, {-1, -1, 0, 1}, nullptr, "1\r0\r1\r1\r", {"||1|0", "||1|1"}},
    {"CyclesHeaderMarkNeverFound", {{}, 4, {}, {}, {}, "ENDE"}, kZyklus, "zyklen_cr.txt", nullptr, {"|||"}},
    {"RecordLinesCrLfHeaderByCount", {{}, 4, ";", {}, "2"}, kMessung, "zeilen_crlf.txt", nullptr, kMessungen},
    {"RecordLinesCrHeaderByMark", {{}, 4, ";", {}, {}, "DATEN"}, kMessung, "zeilen_cr.txt", nullptr, kMessungen},
    {"RecordLinesLastFieldToLineEnd", {{}, 3, ";"}, kMessung, nullptr, "12.03.04;10:15:00;1,234;x\r\n",
     {"12.03.04|10:15:00|1,234;x|"}},
    {"RecordLinesTab", {{}, 3, "<TAB>"}, kMessung, nullptr, "12.03.04\t10:15:00\t7\r\n", {"12.03.04|10:15:00|7|"}},
    {"RecordLinesOneField", {{}, 1, ";"}, {-1, -1, 0}, nullptr, "a;b\r\n", {"||a;b|"}},
    {"SingleLine", {{}, 2, ";", "|", "0"}, kSatz, "einzeile.txt", nullptr, {"||a|1", "||b|2"}},
    {"SingleLineHeaderByCount", {{}, 2, ";", "|", "1"}, kSatz, "einzeile_kopf.txt", nullptr, {"||a|1", "||b|2", "||c|3"}},
    {"SingleLineHeaderByMark", {{}, 2, ";", "|", {}, "HDR|"}, kSatz, "einzeile_kopf.txt", nullptr, {"||a|1", "||b|2", "||c|3"}},
    {"SingleLineBlankAndTab", {{}, 2, "<BLANK>", "<TAB>", "0"}, kSatz, nullptr, "\ta b\tc d\te f", kAbCd},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- where the import starts ----------------------------------------------------------------

struct StartFall {
    const char* name;
    Preset p;
    QList<int> positions;
    const char* file;
    // Decides where filling starts. A single row is filled itself. In a longer grid cycles start
    // in the last row, while the other two layouts append below it: with 2 rows the single-line
    // records land in rows 3 and 4.
    int dataRows;
    QStringList erwartet;
};

void PrintTo(const StartFall& f, std::ostream* os) { *os << f.name; }

class StartRow : public ImportTest, public ::testing::WithParamInterface<StartFall> {};

TEST_P(StartRow, OneDataRowIsFilledLongerGridsGrow)
{
    const StartFall& f = GetParam();
    Preset p = f.p;
    p.AKVK = QStringLiteral("Geraet");
    preset(p, f.positions);
    // Old text in all five columns shows which cells the import touched: "alt3|alt3|a|b" is a row
    // whose date and time entries have no position. The grid must be built before importiere(),
    // which would otherwise make its own.
    raster(f.dataRows, true);
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), datei(f.file)));
    EXPECT_EQ(zeilen(true), f.erwartet);
}

// clang-format off
const StartFall kStart[] = {
    {"CyclesOneRow", {{}, 4}, kZyklus, "zyklen_cr.txt", 1, {"alt1|alt1|a|b", "||c|d"}},
    {"CyclesStartInLastRow", {{}, 4}, kZyklus, "zyklen_cr.txt", 3,
     {"alt1|alt1|alt1|alt1", "alt2|alt2|alt2|alt2", "alt3|alt3|a|b", "||c|d"}},
    {"CyclesMarkMidCycleInLongerGrid", {{}, 4, {}, {}, {}, "START"}, kZyklus, "zyklen_kopf_mitte.txt", 2,
     {"alt1|alt1|alt1|alt1", "alt2|alt2|a|b", "||c|d"}},
    {"SingleLineOneRow", {{}, 2, ";", "|", "0"}, kSatz, "einzeile.txt", 1, {"alt1|alt1|a|1", "||b|2"}},
    {"SingleLineAppend", {{}, 2, ";", "|", "0"}, kSatz, "einzeile.txt", 2,
     {"alt1|alt1|alt1|alt1", "alt2|alt2|alt2|alt2", "||a|1", "||b|2"}},
    {"RecordLinesAppend", {{}, 4, ";", {}, "2"}, kMessung, "zeilen_crlf.txt", 2,
     QStringList{"alt1|alt1|alt1|alt1", "alt2|alt2|alt2|alt2"} + kMessungen},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, StartRow, ::testing::ValuesIn(kStart),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the cycle and record checks ---------------------------------------------------------------

struct PruefFall {
    const char* name;
    Preset p;
    QList<int> positions;
    const char* file;
    const char* meldung;
    bool ok; // OK pressed, else Cancel
    // Equals ok in each case of the table: going on after the question counts as success, Cancel
    // as failure.
    bool ergebnis;
    QStringList erwartet;
};

void PrintTo(const PruefFall& f, std::ostream* os) { *os << f.name; }

class Checks : public ImportTest, public ::testing::WithParamInterface<PruefFall> {};

// OK passes over the fault and reads on from the next whole cycle or record; Cancel stops at once
// but keeps what is already written. In DamagedCycleCancel the row "c|3" stays because the short
// cycle took the next cycle's opening 3 as its last line.
TEST_P(Checks, AskAndResynchroniseOrStop)
{
    const PruefFall& f = GetParam();
    Preset p = f.p;
    p.AKVK = QStringLiteral("Geraet");
    preset(p, f.positions);
    // The answer is queued before the import starts, because the box opens inside the call.
    boxes.message(kTitel, QString::fromUtf8(f.meldung), f.ok ? ui::vbOK : ui::vbCancel, kFrage);
    EXPECT_EQ(importiere(QStringLiteral("Geraet"), datei(f.file)), f.ergebnis);
    EXPECT_EQ(zeilen(true), f.erwartet);
    // Exactly one box: after OK the rest of the file is read without another question or a closing
    // report.
    ASSERT_EQ(boxes.shown().size(), 1);
    // the check's own text, then the choice it offers
    EXPECT_EQ(boxes.shown().at(0).text.section(QStringLiteral("\n\n"), 0, 0), QString::fromUtf8(f.meldung));
    // The choice follows the run's language, which the fixture sets to English, while the check's
    // own text above it is German here too.
    EXPECT_TRUE(boxes.shown().at(0).text.endsWith(QStringLiteral("Cancel: end the import.")));
}

// clang-format off
const PruefFall kChecks[] = {
    {"MissingCyclesOk", {{}, 4}, kZyklus, "zyklen_luecke.txt",
     "Es fehlen ein oder mehrere Zyklen nach ZyklusNr. 1 !", true, true, {"||a|b", "||c|d", "||e|f"}},
    {"MissingCyclesCancel", {{}, 4}, kZyklus, "zyklen_luecke.txt",
     "Es fehlen ein oder mehrere Zyklen nach ZyklusNr. 1 !", false, false, kAbCd},
    // Cycle 1 is one line short: the next cycle opens wrongly, cycle 1 is
    // named damaged and cycle 3 takes its row.
    {"DamagedCycleOk", {{}, 4}, kZyklus, "zyklen_beschaedigt.txt",
     "ZyklusNr. 1 der Elektronikdatei ist beschädigt!", true, true, {"||a|b", "||g|h"}},
    {"DamagedCycleCancel", {{}, 4}, kZyklus, "zyklen_beschaedigt.txt",
     "ZyklusNr. 1 der Elektronikdatei ist beschädigt!", false, false, {"||a|b", "||c|3"}},
    {"FirstCycleWrongOk", {{}, 4}, kZyklus, "zyklen_struktur.txt",
     "Elektronikvorgaben passen nicht zur Struktur der Elektronikdatei!", true, true, {"||c|d"}},
    {"FirstCycleWrongCancel", {{}, 4}, kZyklus, "zyklen_struktur.txt",
     "Elektronikvorgaben passen nicht zur Struktur der Elektronikdatei!", false, false, {"|||"}},
    {"DamagedRecordLineOk", {{}, 3, ";"}, kMessung, "zeilen_beschaedigt.txt",
     "ZyklusNr. 0 ist beschädigt!", true, true, {"13.03.04|10:16:00|2,5;x|"}},
    {"DamagedRecordLineCancel", {{}, 3, ";"}, kMessung, "zeilen_beschaedigt.txt",
     "ZyklusNr. 0 ist beschädigt!", false, false, {"|||"}},
    {"DamagedSingleLineRecordOk", {{}, 2, ";", "|", "0"}, kSatz, "einzeile_beschaedigt.txt",
     "ZyklusNr. 1 ist beschädigt!", true, true, {"||a|1", "||c|3"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, Checks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- run-time errors end the import without a box ----------------------------------------------

struct FehlerFall {
    const char* name;
    Preset p;
    QList<int> positions;
    // preset() gives it to the WERT entry alone. With 10, the cell 1,5 becomes 15 and the cell x
    // cannot be scaled, which ends the import after both rows were written.
    float faktor;
    const char* inhalt;   // nullptr: a file that does not exist
    QStringList erwartet; // what stays in the grid
};

void PrintTo(const FehlerFall& f, std::ostream* os) { *os << f.name; }

class Errors : public ImportTest, public ::testing::WithParamInterface<FehlerFall> {};

// Unlike the checks, these faults leave the user no choice: the import returns false without
// asking. Rows written before the fault stay, so a cycle number that repeats 0 still leaves the
// first cycle in the grid.
TEST_P(Errors, EndWithFalseAndNoBox)
{
    const FehlerFall& f = GetParam();
    Preset p = f.p;
    p.AKVK = QStringLiteral("Geraet");
    preset(p, f.positions, f.faktor);
    const QString path = f.inhalt ? temp(QByteArray(f.inhalt)) : work.filePath(QStringLiteral("fehlt.txt"));
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), path));
    EXPECT_EQ(zeilen(true), f.erwartet);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// clang-format off
const FehlerFall kErrors[] = {
    {"MissingFile", {{}, 3, ";"}, kMessung, 1, nullptr, {"|||"}},
    {"HeaderCountNotWhole", {{}, 3, ";", {}, "zwei"}, kMessung, 1, "a;b;c\r", {"|||"}},
    {"SingleLineWithoutHeader", {{}, 2, ";", "|"}, kSatz, 1, "|a;1|b;2|", {"|||"}},
    // Rows written stay; the post-processing does not run.
    {"ScaledCellNotANumber", {{}, 3, ";"}, kMessung, 10, "a;b;1,5\r\nc;d;x\r\n", {"a|b|15|", "c|d|x|"}},
    {"CycleNumberGoesBack", {{}, 4}, kZyklus, 1, "3\r0\ra\rb\r3\r0\rc\rd\r", {"||a|b"}},
    {"ZeroLinesPerCycle", {{}, 0}, kZyklus, 1, "3\r0\r", {"|||"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, Errors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, EmptyPresetImportsNothing)
{
    // Only the preset's head row is written. Without entries in VELDRANO_VE2 no field has a target
    // column, and the import returns false.
    cnn->execute(QStringLiteral("INSERT INTO VELDRANO_VE1 (IDK,AKVK,ZL,TZS) VALUES (7,'Leer',3,';')"));
    raster();
    EXPECT_FALSE(importiere(QStringLiteral("Leer"), temp("a;b;c\r")));
    EXPECT_EQ(zeilen(true), QStringList{"|||"});
}

TEST_F(ImportTest, PositionThatIsNoNumberEndsTheImport)
{
    const int idk = preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")}, {0, 1});
    // Added by hand, since preset() takes whole numbers only and could not store the text "x" as a
    // position.
    entry(idk, 2, QStringLiteral("WERT"), QStringLiteral("x"));
    raster();
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));
    EXPECT_EQ(zeilen(), QStringList{"||"});
}

// Entries are read by their number from 0; a gap leaves an entry that takes
// no value, a number beyond the count ends the import.
TEST_F(ImportTest, EntryNumbersBeyondTheCountEndTheImport)
{
    const int idk = preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")}, {0});
    // Two entries, numbered 0 and 2: with a count of 2 the valid numbers are 0 and 1, so this one
    // lies beyond it.
    entry(idk, 2, QStringLiteral("WERT"), int32_t(2));
    raster();
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));
}

// The column key is matched case-sensitively; the last matching column wins
// and a key that matches nothing writes into column 0.
TEST_F(ImportTest, ColumnKeysPickTheLastMatchOrColumnZero)
{
    const int idk = preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")}, {});
    entry(idk, 0, QStringLiteral("wert"), int32_t(0));
    entry(idk, 1, QStringLiteral("X"), int32_t(1));
    entry(idk, 2, QStringLiteral("NR"), int32_t(2));
    flx = std::make_unique<ui::FlexGrid>();
    flx->setCols(4);
    flx->setRows(2);
    // The key X stands twice, at columns 1 and 2, to show which one wins. importiere() uses this
    // target as it is, because it builds a grid only when none is set.
    ziel = std::make_unique<grid::FlexGridZiel>(*flx, QStringList{"NR", "X", "X", "Y"}, -1, -1);
    // Field a goes to column 0 for want of a match, b to column 2 as the last X, and c to column 0
    // through NR, over a.
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));
    EXPECT_EQ(flx->TextMatrix(1, 0), QStringLiteral("c")); // "wert" found no column, "NR" wrote over it
    EXPECT_EQ(flx->TextMatrix(1, 1), QString());
    EXPECT_EQ(flx->TextMatrix(1, 2), QStringLiteral("b"));
}

} // namespace

namespace {

// A preset value or entry that does not convert to its type ends the import
// (the accessor leaves conversions to its caller).
TEST_F(ImportTest, PresetValuesOfTheWrongType)
{
    // One preset is damaged in one value at a time and repaired before the next step, so each
    // failure has a single cause.
    const int idk = preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    cnn->execute(QStringLiteral("UPDATE VELDRANO_VE1 SET ZL='drei' WHERE IDK=%1").arg(idk));
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));

    cnn->execute(QStringLiteral("UPDATE VELDRANO_VE1 SET ZL=3 WHERE IDK=%1").arg(idk));
    // MNR 2 is the WERT entry, the third that preset() writes.
    cnn->execute(QStringLiteral("UPDATE VELDRANO_VE2 SET FAKTOR='zehn' WHERE IDK=%1 AND MNR=2").arg(idk));
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));
    // The three imports share the grid built by the first, so this shows that neither failed run
    // wrote a cell.
    EXPECT_EQ(zeilen(), QStringList{"||"});
    EXPECT_TRUE(boxes.shown().isEmpty());

    cnn->execute(QStringLiteral("UPDATE VELDRANO_VE2 SET FAKTOR=1 WHERE IDK=%1 AND MNR=2").arg(idk));
    // With both values repaired the same input succeeds. A factor of 1 lets the text "c" through,
    // although a factor of 10 fails on a cell that is no number.
    EXPECT_TRUE(importiere(QStringLiteral("Geraet"), temp("a;b;c\r")));
    EXPECT_EQ(zeilen(), QStringList{"a|b|c"});
}

} // namespace
