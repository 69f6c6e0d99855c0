// After reading: prefixes and suffixes, date and time templates, decimal
// marks and factors in both locales; unknown presets; unreadable lines.

#include "test_import_fixture.h"

using namespace import_test;

namespace {

// Runs small device files through the import and compares the resulting rows, their cells joined
// by "|". One table covers what happens to a cell after it is read (templates, decimal marks,
// factors, prefixes), a second covers lines that cannot be read, and single tests cover unknown
// preset names. Each test stores a preset first, then announces the message box it expects, and
// only then imports. German cases switch the language before that, because number marks and most
// box texts depend on it.
struct NachFall {
    const char* name;
    bool deutsch;
    // Empty leaves the cell as it was read: "d" stays "d".
    const char* datum; // DATUM template
    // Upper and lower case matter here: "hhmmss" turns 101500 into 10:15:00, while "hh:MM:ss" is
    // rejected.
    const char* zeit;  // UHRZEIT template
    // A result is rounded to three places and loses trailing zeros: 1.23456 times 10 gives 12.346.
    // An exact tie goes to the even digit, so 0.125 times 0.5 = 0.0625 gives 0.062. An empty cell
    // stays empty instead of becoming 0.
    float faktor;
    // Only its length counts: "ab" takes two characters off "Z=7" and leaves 7. A cell no longer
    // than the prefix stays whole, as "XX" does.
    const char* praefix;
    const char* suffix;
    const char* zeile;    // one record DATUM;UHRZEIT;WERT
    const char* erwartet; // DATUM|UHRZEIT|WERT
    // nullptr means that no box is announced. A rejected template brings up its box, but the
    // import still succeeds and the cell keeps its text.
    const char* meldung;  // the template box, if any
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const NachFall& f, std::ostream* os) { *os << f.name; }

class Post : public ImportTest, public ::testing::WithParamInterface<NachFall> {};

TEST_P(Post, CleansTheImportedCells)
{
    const NachFall& f = GetParam();
    if (f.deutsch)
        deutsch();
    Preset p{QStringLiteral("Geraet"), 3, QStringLiteral(";")};
    p.DATUM = QString::fromUtf8(f.datum);
    p.UHRZEIT = QString::fromUtf8(f.zeit);
    // The list gives the zero-based places of DATUM, UHRZEIT and WERT in the record.
    preset(p, {0, 1, 2}, f.faktor, QString::fromUtf8(f.praefix), QString::fromUtf8(f.suffix));
    if (f.meldung)
        boxes.message(kTitel, QString::fromUtf8(f.meldung), ui::vbOK, kHinweis);
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), temp(QByteArray(f.zeile) + "\r\n")));
    EXPECT_EQ(zeilen(), QStringList{QString::fromUtf8(f.erwartet)});
}

// Expected in German although the case using it runs with deutsch false.
const char* kDatumFalsch =
    "Es wurde für diese Konfiguration ein ungültiges Datumsformat im Menü Elektronikvorgaben eingegeben!";
const char* kZeitFalsch =
    "Es wurde für diese Konfiguration ein ungültiges Zeitformat im Menü Elektronikvorgaben eingegeben!";

// clang-format off
const NachFall kPost[] = {
    {"DateMonthFirst", false, "MM/TT/JJ", "", 1, "", "", "03/12/04;10:15:00;1", "12.03.04|10:15:00|1", nullptr},
    {"DateFourDigitYear", false, "JJJJ-MM-TT", "", 1, "", "", "2004-03-12;x;1", "12.03.04|x|1", nullptr},
    {"DateWithoutYear", false, "TT.MM.", "", 1, "", "", "12.03.2004;x;1", "12.03.2004|x|1", kDatumFalsch},
    {"TimeCompact", false, "", "hhmmss", 1, "", "", "d;101500;1", "d|10:15:00|1", nullptr},
    {"TimeCaseCounts", false, "", "hh:MM:ss", 1, "", "", "d;10:15:00;1", "d|10:15:00|1", kZeitFalsch},
    {"NegativeCommaEnglish", false, "", "", 1, "", "", "d;t;-,25", "d|t|-0.25", nullptr},
    {"PointStaysEnglish", false, "", "", 1, "", "", "d;t;1.5", "d|t|1.5", nullptr},
    {"LeadingMarkGerman", true, "", "", 1, "", "", "d;t;-.5", "d|t|-0,5", nullptr},
    {"CommaStaysGerman", true, "", "", 1, "", "", "d;t;,5", "d|t|0,5", nullptr},
    {"PointBecomesCommaGerman", true, "", "", 1, "", "", "d;t;1.5", "d|t|1,5", nullptr},
    {"DatesKeepTheirPointsGerman", true, "", "", 1, "", "", "12.5;10.5;12.5", "12.5|10.5|12,5", nullptr},
    {"FactorEnglish", false, "", "", 10, "", "", "d;t;1.23456", "d|t|12.346", nullptr},
    {"FactorGermanComma", true, "", "", 10, "", "", "d;t;1,23456", "d|t|12,346", nullptr},
    {"FactorGermanPoint", true, "", "", 10, "", "", "d;t;1.23456", "d|t|12,346", nullptr},
    {"FactorSmall", false, "", "", 0.001f, "", "", "d;t;2500", "d|t|2.5", nullptr},
    {"FactorRoundsHalfToEven", false, "", "", 0.5f, "", "", "d;t;0.125", "d|t|0.062", nullptr},
    {"FactorEmptyCellStaysEmpty", false, "", "", 10, "", "", "d;t;", "d|t|", nullptr},
    {"PrefixAndSuffix", false, "", "", 1, "W=", "mm", "d;t;W=12,5mm", "d|t|12.5", nullptr},
    {"PrefixNotLongerThanCell", false, "", "", 1, "XX", "", "d;t;XX", "d|t|XX", nullptr},
    {"PrefixCharactersNotCompared", false, "", "", 1, "ab", "", "d;t;Z=7", "d|t|7", nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, Post, ::testing::ValuesIn(kPost),
                         [](const auto& info) { return std::string(info.param.name); });

// The leading-mark step runs in every entry's column, date and time columns
// included; the decimal mark of a device number is made the locale's only in
// the other columns.
TEST_F(ImportTest, LeadingMarksInEveryEntryColumn)
{
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    // The second cell belongs to the time column, yet ",5" becomes "0.5": completing a leading
    // mark also writes the locale's mark.
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), temp("-.5;,5;1,5\r")));
    EXPECT_EQ(zeilen(), QStringList{"-0.5|0.5|1.5"});
}

// ---- unknown presets -------------------------------------------------------------------------

TEST_F(ImportTest, UnknownPresetIsRefusedInTheRunsLanguage)
{
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    const QString path = datei("zeilen_crlf.txt");
    boxes.message(QStringLiteral("HINWEIS"), QStringLiteral("\"Pegel\" does not exist"), ui::vbOK, kHinweis);
    EXPECT_FALSE(importiere(QStringLiteral("Pegel"), path));
    // Switched between two imports of the same test, so the second refusal must take its wording
    // from the language in force at that moment.
    deutsch();
    boxes.message(QStringLiteral("HINWEIS"), QStringLiteral("Elektronikvorgabe \"Pegel\" gibt es nicht"), ui::vbOK,
                  kHinweis);
    EXPECT_FALSE(importiere(QStringLiteral("Pegel"), path));
    // One row of four empty cells: neither refusal brought in anything from the file.
    EXPECT_EQ(zeilen(true), QStringList{"|||"});
    EXPECT_EQ(flx->TextMatrix(1, 0), QStringLiteral("alt1"));
}

// A preset numbered 0 is not what an unknown name gets.
TEST_F(ImportTest, UnknownPresetDoesNotFallBackToPresetZero)
{
    // With a real preset 0 in the table, an unknown name that ended up as number 0 would import
    // with it instead of being refused.
    cnn->execute(QStringLiteral("INSERT INTO VELDRANO_VE1 (IDK,AKVK,ZL,TZS) VALUES (0,'Null',3,';')"));
    // Puts WERT at place 0, so an import through this preset shows "a" in the third cell.
    entry(0, 0, QStringLiteral("WERT"), int32_t(0));
    boxes.message(QStringLiteral("HINWEIS"), QStringLiteral("does not exist"), ui::vbOK, kHinweis);
    EXPECT_FALSE(importiere(QStringLiteral("Unbekannt"), temp("a;b;c\r")));
    EXPECT_EQ(zeilen(), QStringList{"||"});
    // The preset itself is found by its name, in any case.
    EXPECT_TRUE(importiere(QStringLiteral("NULL"), temp("a;b;c\r")));
    // Shows that preset 0 is usable, so the empty row above comes from the unknown name and not
    // from a broken preset.
    EXPECT_EQ(zeilen(), QStringList{"||a"});
}

// Names reach the database as quoted text.
TEST_F(ImportTest, PresetNameWithApostrophe)
{
    // An apostrophe that is not doubled would end the SQL literal early.
    preset({QStringLiteral("Meier's Logger"), 3, QStringLiteral(";")});
    ASSERT_TRUE(importiere(QStringLiteral("Meier's Logger"), temp("a;b;c\r")));
    EXPECT_EQ(zeilen(), QStringList{"a|b|c"});
}

// ---- unreadable lines -------------------------------------------------------------------------

struct BinaerFall {
    const char* name;
    bool deutsch;
    // Its name stays empty in the table; the test fills it in.
    Preset p;
    // -1 marks an entry the record does not hold; its column stays empty, as in "||a|".
    QList<int> positions;
    // Contents with a NUL byte need an explicit length, here 14, or the array would end at that
    // byte.
    QByteArray inhalt; // empty: zeilen_binaer.txt
    const char* meldung;
    // Rows have four cells here. An unreadable line that is a whole record costs its row; one that
    // holds a single value of a cycle costs only that cell.
    QStringList erwartet;
};

void PrintTo(const BinaerFall& f, std::ostream* os) { *os << f.name; }

class Unreadable : public ImportTest, public ::testing::WithParamInterface<BinaerFall> {};

TEST_P(Unreadable, AreSkippedAndReported)
{
    const BinaerFall& f = GetParam();
    if (f.deutsch)
        deutsch();
    // Copied because the parameter is const and the name is still to be set.
    Preset p = f.p;
    p.AKVK = QStringLiteral("Geraet");
    preset(p, f.positions);
    boxes.message(kTitel, QString::fromUtf8(f.meldung), ui::vbOK, kHinweis);
    const QString path = f.inhalt.isEmpty() ? datei("zeilen_binaer.txt") : temp(f.inhalt);
    // Skipped lines do not make the import fail.
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), path));
    EXPECT_EQ(zeilen(true), f.erwartet);
    // However many lines are skipped, they share one box. Its whole text is compared as well,
    // since an announced text may be just a part of the one shown.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QString::fromUtf8(f.meldung));
}

// Must stand before the table that copies it, as objects in one file are initialized in order. The
// German case lists its own rows because of the decimal comma.
const QStringList kBinaerZeilen{"12.03.04|10:15:00|1.5|", "13.03.04|10:16:00|2.5|", "14.03.04|10:17:00|3.5|"};

// clang-format off
const BinaerFall kUnreadable[] = {
    {"RecordLinesEnglish", false, {{}, 3, ";"}, {0, 1, 2}, {},
     "2 unreadable lines of the device file were skipped: line 2, 4", kBinaerZeilen},
    {"RecordLinesGerman", true, {{}, 3, ";"}, {0, 1, 2}, {},
     "2 unlesbare Zeilen der Elektronikdatei wurden übersprungen: Zeile 2, 4",
     {"12.03.04|10:15:00|1,5|", "13.03.04|10:16:00|2,5|", "14.03.04|10:17:00|3,5|"}},
    // A garbled value leaves its cell; a garbled cycle number is taken as the
    // expected one, so the cycles stay in step.
    {"CycleValue", false, {{}, 4}, {-1, -1, 2, 3}, QByteArray("3\r0\ra\r\x01\x02\r3\r1\rc\rd\r"),
     "1 unreadable lines of the device file were skipped: line 4", {"||a|", "||c|d"}},
    {"CycleNumber", false, {{}, 4}, {-1, -1, 2, 3}, QByteArray("3\r0\ra\rb\r3\r1?\rc\rd\r3\r2\re\rf\r"),
     "1 unreadable lines of the device file were skipped: line 6", {"||a|b", "||c|d", "||e|f"}},
    {"SingleLineRecord", false, {{}, 2, ";", "|", "0"}, {-1, -1, 0, 1}, QByteArray("|a;1|b\0;2|c;3|", 14),
     "1 unreadable records of the device file were skipped: record 1", {"||a|1", "||c|3"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Import, Unreadable, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, ManyUnreadableLinesAreListedShort)
{
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    QByteArray bytes("a;b;1\r\n");
    for (int i = 0; i < 30; ++i)
        bytes += QByteArray("\x00\x00\x00\r\n", 5);
    // Just the start of the list; the end is checked below.
    boxes.message(kTitel, QStringLiteral("30 unreadable lines of the device file were skipped: line 2, 3, 4, "),
                  ui::vbOK, kHinweis);
    ASSERT_TRUE(importiere(QStringLiteral("Geraet"), temp(bytes)));
    EXPECT_EQ(zeilen(), QStringList{"a|b|1"});
    // The list stops after twenty numbers, 2 to 21, while the count in front still says 30.
    EXPECT_TRUE(boxes.shown().at(0).text.endsWith(QStringLiteral("20, 21, ...")));
}

} // namespace
