// Paths that are no device file (a pipe, a device, a folder, a huge file) and
// files full of damaged records: the import comes back in bounded time and
// asks at most once per file.

#include "test_import_fixture.h"

#include "common/FifoWaker.h"
#include "common/ProcessorTime.h"
#include "common/TimeLimit.h"

#include <optional>
#include <random>
#include <sys/stat.h>

using namespace import_test;

namespace {

struct KeineDatei {
    const char* name;
    const char* pfad; // nullptr: a FIFO of the test's own, "": the test's folder
};

void PrintTo(const KeineDatei& f, std::ostream* os) { *os << f.name; }

class NotAFile : public ImportTest, public ::testing::WithParamInterface<KeineDatei> {};

TEST_P(NotAFile, IsRefusedAtOnceWithABox)
{
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    raster(1, true);
    QString pfad;
    std::optional<FifoWaker> wecker;
    if (!GetParam().pfad) {
        pfad = work.filePath(QStringLiteral("geraet.fifo"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pfad).constData(), 0600), 0);
        wecker.emplace(QFile::encodeName(pfad));
    } else {
        pfad = *GetParam().pfad ? QString::fromLatin1(GetParam().pfad) : work.path();
    }
    boxes.message(kTitel, QStringLiteral("is not a regular file"), ui::vbOK, kHinweis);
    const ProcessorTimer uhr;
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), pfad));
    if (wecker) {
        EXPECT_FALSE(wecker->stop()) << "waited for a writer";
    }
    EXPECT_LT(uhr.elapsedMs(), 2000 * timeLimitFactor());
    EXPECT_EQ(zeilen(), QStringList{"alt1|alt1|alt1"});
}

const KeineDatei kKeineDateien[] = {{"Fifo", nullptr}, {"DevZero", "/dev/zero"}, {"Folder", ""}};

INSTANTIATE_TEST_SUITE_P(Import, NotAFile, ::testing::ValuesIn(kKeineDateien),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, FileBeyondTheLimitIsRefusedWithoutReadingIt)
{
    deutsch();
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    const QString pfad = temp("a;b;1\r\n");
    {
        QFile f(pfad);
        ASSERT_TRUE(f.resize(qint64(33) << 20)); // sparse: costs no disk
    }
    boxes.message(kTitel, QStringLiteral("ist größer als 32 MB und wird nicht gelesen"), ui::vbOK, kHinweis);
    const ProcessorTimer uhr;
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), pfad));
    EXPECT_LT(uhr.elapsedMs(), 2000 * timeLimitFactor());
    EXPECT_EQ(zeilen(), QStringList{"||"});
}

// 10 MB of lines: most printable without a separator (damaged records), some
// raw random bytes (unreadable lines), every hundredth a good record.
QByteArray zufallsDatei()
{
    std::mt19937 rng(7);
    QByteArray out;
    out.reserve(10 << 20);
    int k = 0;
    while (out.size() < (10 << 20)) {
        ++k;
        if (k % 100 == 0) {
            out += "1.2;3.4;" + QByteArray::number(k) + "\r\n";
        } else if (k % 7 == 0) {
            for (int i = int(rng() % 60); i >= 0; --i)
                out += char(rng() % 256 == '\r' ? 'x' : rng() % 256);
            out += "\r\n";
        } else {
            for (int i = int(rng() % 80); i >= 0; --i)
                out += char('A' + rng() % 26);
            out += "\r\n";
        }
    }
    return out;
}

TEST_F(ImportTest, DamagedRecordsAreAskedAboutOncePerFile)
{
    preset({QStringLiteral("Geraet"), 3, QStringLiteral(";")});
    const QString pfad = temp(zufallsDatei());
    boxes.message(kTitel, QStringLiteral("ZyklusNr. 0 ist beschädigt!\n\nOK: read on and pass over"), ui::vbOK, kFrage);
    boxes.message(kTitel, QStringLiteral("further faults of the device file were passed over without asking."),
                  ui::vbOK, kHinweis);
    const ProcessorTimer uhr;
    EXPECT_TRUE(importiere(QStringLiteral("Geraet"), pfad));
    EXPECT_LT(uhr.elapsedMs(), 20000 * timeLimitFactor());
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown().at(1).text.contains(QStringLiteral("unreadable lines of the device file were skipped")));
    // every good record, in order
    const QStringList rows = zeilen();
    ASSERT_GT(rows.size(), 1000);
    EXPECT_EQ(rows.at(0), QStringLiteral("1.2|3.4|100"));
    EXPECT_EQ(rows.at(1), QStringLiteral("1.2|3.4|200"));

    // Cancel at the one question ends the import
    raster();
    boxes.message(kTitel, QStringLiteral("ZyklusNr. 0 ist beschädigt!"), ui::vbCancel, kFrage);
    EXPECT_FALSE(importiere(QStringLiteral("Geraet"), pfad));
    EXPECT_EQ(boxes.shown().size(), 3);
}

TEST_F(ImportTest, FaultsPassedOverAreCountedInTheReport)
{
    deutsch();
    preset({QStringLiteral("Geraet"), 4}, {-1, -1, 2, 3});
    // the file starts wrongly, then cycles 1 and 4 whole: 2 and 3 are lost
    boxes.message(kTitel,
                  QStringLiteral("Elektronikvorgaben passen nicht zur Struktur der Elektronikdatei!\n\n"
                                 "OK: weiterlesen und weitere Fehler dieser Datei ohne Nachfrage übergehen; "
                                 "Abbrechen: Import beenden."),
                  ui::vbOK, kFrage);
    boxes.message(kTitel, QStringLiteral("1 weitere Fehler der Elektronikdatei wurden ohne Nachfrage übergangen."),
                  ui::vbOK, kHinweis);
    EXPECT_TRUE(importiere(QStringLiteral("Geraet"), temp("x\r3\r1\ra\rb\r3\r4\rc\rd\r")));
    EXPECT_EQ(zeilen(true), (QStringList{"||a|b", "||c|d"}));
}

} // namespace
