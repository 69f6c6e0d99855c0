// IMPORTIEREN of the grid engine: the sample's preset "Datenlogger CSV" read
// into an engine-driven grid, which is then numbered and refreshed.

#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "grid/clsFLX.h"
#include "platform/db/Connection.h"
#include "platform/sys/Sys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks clsFLX::IMPORTIEREN from file to shown text: a small logger file is read through the
// preset "Datenlogger CSV" of a generated sample and the grid's cells are compared as strings. The
// sample is built once for the suite. For each test SetUp opens its two databases, points the
// global run state at them, hands the engine its grid and column lists and writes the file; a test
// then changes locale, lists or the grid's enabled state before it imports. liste() packs
// per-column values into the one variant the engine's setters take.
vb::Variant liste(std::initializer_list<vb::Variant> v) { return vb::Variant(vb::VariantList(v)); }

class EngineImport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        sample = new fixtures::SampleLayout(fixtures::buildSample(dir->filePath(QStringLiteral("sample"))));
    }
    static void TearDownTestSuite()
    {
        delete sample;
        delete dir;
    }

    void SetUp() override
    {
        // Read-only, because the tests share one sample and none may change what the next one
        // reads.
        cnnX.open(sample->projectDb, db::OpenMode::ReadOnly);
        cnnV.open(sample->vorgabeDb, db::OpenMode::ReadOnly);
        data::RunState& s = data::runState();
        s = data::RunState{};
        s.cnnX = &cnnX;
        s.cnnX_V = &cnnV;
        s.programFolder = sample->programDir;
        sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));

        // Index, date, time, value and elapsed time, keyed as the preset's entries.
        engine.setEFLX(&grid);
        engine.setETXT(&txt);
        // The four lists run parallel, one element per grid column: index 3 joins type 0, format
        // "0.00" and key WERT. A column added to one list needs its element in the others.
        engine.setELSB(liste({15.0, 20.0, 20.0, 15.0, 15.0}));
        engine.setELSTYP(liste({int16_t(1), int16_t(4), int16_t(5), int16_t(0), int16_t(6)}));
        engine.setELFORMAT(liste({"", "", "", "0.00", "0"}));
        engine.setELSELEK(liste({"", "DATUM", "UHRZEIT", "WERT", ""}));

        QFile f(work.filePath(QStringLiteral("logger.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One value has a comma and one a point, so both decimal marks are read under the same
        // locale. The bytes are on disk once f is destroyed at the end of SetUp, before a test
        // body imports the file.
        f.write("Datenlogger 7 - Pegel Nord\r\n12.03.04;10:15:00;1,5\r\n12.03.04;10:45:00;2.25\r\n");
        datei = f.fileName();
    }

    void TearDown() override
    {
        // The run state holds the addresses of cnnX and cnnV, which die with the fixture, so it is
        // cleared while they still exist.
        data::runState() = data::RunState{};
        sys::clearLocaleOverride();
    }

    QStringList zeile(int r) const
    {
        QStringList out;
        for (int c = 0; c < grid.Cols(); ++c)
            out << grid.TextMatrix(r, c);
        return out;
    }

    static QTemporaryDir* dir;
    static fixtures::SampleLayout* sample;
    QTemporaryDir work;
    db::Connection cnnX, cnnV;
    ui::FlexGrid grid;
    ui::TextBox txt;
    clsFLX engine;
    QString datei;
};

QTemporaryDir* EngineImport::dir = nullptr;
fixtures::SampleLayout* EngineImport::sample = nullptr;

TEST_F(EngineImport, ReadsNumbersAndRefreshesTheGrid)
{
    ASSERT_TRUE(engine.IMPORTIEREN(QStringLiteral("Datenlogger CSV"), datei));
    ASSERT_EQ(grid.Rows(), 3);
    // Numbering starts at 0 in row 1. From 10:15 to 10:45 the last column goes from 0 to 30, and
    // the format "0.00" turns 1,5 into 1,50.
    EXPECT_EQ(zeile(1), (QStringList{"0", "12.03.04", "10:15:00", "1,50", "0"}));
    // "2.25" from the device is 2,25 here, not 225.
    EXPECT_EQ(zeile(2), (QStringList{"1", "12.03.04", "10:45:00", "2,25", "30"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EngineImport, EnglishLocaleShowsPoints)
{
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    ASSERT_TRUE(engine.IMPORTIEREN(QStringLiteral("Datenlogger CSV"), datei));
    EXPECT_EQ(zeile(1).at(3), QStringLiteral("1.50"));
    EXPECT_EQ(zeile(2).at(3), QStringLiteral("2.25"));
}

TEST_F(EngineImport, DisabledGridReadsNothing)
{
    grid.setEnabled(false);
    EXPECT_FALSE(engine.IMPORTIEREN(QStringLiteral("Datenlogger CSV"), datei));
    EXPECT_FALSE(engine.IMPORTIEREN(QStringLiteral("Unbekannt"), datei)); // no box either
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(zeile(1), (QStringList{"0", "", "", "", ""})); // numbered at set-up only
}

// Beyond the 16-bit row range: every reading gets its row and its number.
TEST_F(EngineImport, MoreRowsThanA16BitCounterHolds)
{
    // No elapsed time or formats: the refresh of those has its own benchmark.
    engine.setELSTYP(liste({int16_t(1), int16_t(4), int16_t(5), int16_t(0), int16_t(0)}));
    engine.setELFORMAT(liste({"", "", "", "", ""}));
    QByteArray bytes("Datenlogger 7\r\n");
    // Reading k lands in row k + 1 below the header, so row 32769 shows 32768, the first number a
    // signed 16-bit counter cannot hold.
    for (int k = 0; k < 40000; ++k)
        bytes += "12.03.04;10:15:00;" + QByteArray::number(k) + ",5\r\n";
    QFile f(work.filePath(QStringLiteral("gross.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(engine.IMPORTIEREN(QStringLiteral("Datenlogger CSV"), f.fileName()));
    ASSERT_EQ(grid.Rows(), 40001);
    EXPECT_EQ(zeile(32769).mid(0, 4), (QStringList{"32768", "12.03.04", "10:15:00", "32768,5"}));
    EXPECT_EQ(zeile(40000).mid(0, 4), (QStringList{"39999", "12.03.04", "10:15:00", "39999,5"}));
}

// The hourglass stands while the import runs and is gone however it ends.
TEST_F(EngineImport, HourglassWhileImporting)
{
    int cursor = -1;
    // Samples the cursor while the box is open. The handler captures a local by reference, so it
    // must not stay installed once this test returns.
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("HINWEIS"));
        cursor = QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1;
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });
    EXPECT_FALSE(engine.IMPORTIEREN(QStringLiteral("Unbekannt"), datei));
    Responder::get().hook();
    EXPECT_EQ(cursor, int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(engine.IMPORTIEREN(QStringLiteral("Datenlogger CSV"), work.filePath(QStringLiteral("fehlt.csv"))));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
