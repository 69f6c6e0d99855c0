// Random, truncated and corrupted device files for every layout: the import
// always comes back, with a bounded number of rows, whatever the boxes answer.

#include "test_import_fixture.h"

#include <QDir>

#include <random>

using namespace import_test;

namespace {

TEST_F(ImportTest, FuzzedFilesNeverCrashOrHang)
{
    // Presets of all three layouts, with headers, templates and a factor.
    Preset zyklen{QStringLiteral("Z"), 4};
    Preset zyklenKz{QStringLiteral("ZK"), 4, {}, {}, {}, QStringLiteral("START")};
    Preset zeilen{QStringLiteral("L"), 4, QStringLiteral(";"), {}, QStringLiteral("2")};
    zeilen.DATUM = QStringLiteral("TT.MM.JJ");
    zeilen.UHRZEIT = QStringLiteral("hh:mm:ss");
    Preset zeilenKz{QStringLiteral("LK"), 3, QStringLiteral(";"), {}, {}, QStringLiteral("DATEN")};
    Preset eine{QStringLiteral("E"), 2, QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("0")};
    Preset eineKz{QStringLiteral("EK"), 2, QStringLiteral(";"), QStringLiteral("|"), {}, QStringLiteral("HDR|")};
    preset(zyklen, {-1, -1, 2, 3}, 10);
    preset(zyklenKz, {-1, -1, 2, 3});
    preset(zeilen, {0, 1, 2, 3}, 0.5f);
    preset(zeilenKz, {0, 1, 2});
    preset(eine, {-1, -1, 0, 1}, 2);
    preset(eineKz, {-1, -1, 0, 1});
    const QStringList namen{"Z", "ZK", "L", "LK", "E", "EK"};

    QList<QByteArray> vorlagen;
    const QDir dir(datei(""));
    for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        vorlagen << file.readAll();
    }
    ASSERT_FALSE(vorlagen.isEmpty());

    std::mt19937 rng(20041203);
    auto zahl = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    int fragen = 0;
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        ++fragen;
        ui::DialogAnswer a;
        a.button = (r.style & 15) == ui::vbOKCancel && zahl(8) == 0 ? ui::vbCancel : ui::vbOK;
        return a;
    });

    const QString path = work.filePath(QStringLiteral("fuzz.txt"));
    // A fixed number of files from the seed: the same files on every machine.
    constexpr int kRunden = 400;
    int wahr = 0;
    for (int runden = 0; runden < kRunden; ++runden) {
        QByteArray bytes = vorlagen.at(zahl(int(vorlagen.size())));
        switch (zahl(5)) {
        case 0: // random bytes
            bytes.resize(zahl(3000));
            for (char& c : bytes)
                c = char(zahl(256));
            break;
        case 1: // cut off anywhere
            bytes.truncate(zahl(int(bytes.size()) + 1));
            break;
        case 2: // bytes overwritten
            for (int i = zahl(10); i >= 0 && !bytes.isEmpty(); --i)
                bytes[zahl(int(bytes.size()))] = char(zahl(256));
            break;
        case 3: { // line ends, separators and digits spliced in
            static const QByteArray stuecke[] = {
                "\r",         "\n", "\r\n", ";", "|", "3", "-", ",", ".", "START", "HDR|", "DATEN", QByteArray(1, '\0'),
                "99999999999"};
            for (int i = zahl(20); i >= 0; --i)
                bytes.insert(zahl(int(bytes.size()) + 1), stuecke[zahl(14)]);
            break;
        }
        default: // the same file many times over
            bytes = bytes.repeated(1 + zahl(50));
            break;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        raster(1 + zahl(3));
        const int vorher = flx->Rows();
        wahr += importiere(namen.at(zahl(int(namen.size()))), path) ? 1 : 0;
        // At most one row per line or record separator of the file.
        EXPECT_LE(flx->Rows(), vorher + bytes.count('\r') + bytes.count('|') + 1) << "round " << runden;
    }
    Responder::get().hook();
    EXPECT_GT(wahr, 0);
    std::printf("fuzz: %d files, %d read to the end, %d boxes\n", kRunden, wahr, fragen);
}

} // namespace
