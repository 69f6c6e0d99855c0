// The device import with 50,000 readings in each layout (cycles of six lines,
// one record per line, all records in one line), into a flex grid through the
// import itself, with date, time, decimal marks and a factor to clean up.

#include "data/RunState.h"
#include "data/Schema.h"
#include "grid/Elektronikimport.h"
#include "grid/clsFLX.h"
#include "platform/db/Connection.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kReadings = 50000;
// Odd, so that the median is a measured value: of five sorted times it is v[2], the third
// smallest.
constexpr int kRunden = 5;

// Takes a copy, so sorting leaves the caller's list in the order of the runs. The list must hold
// at least one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The name serves as file name, as key of the import preset and as benchmark name, so it must
// match the text in writePresets(). Path and line count stay unset until writeFiles() has run.
struct Layout {
    const char* name;
    QString path{};
    int lines = 0;
};

Layout gLayouts[3] = {{"cycles"}, {"record_lines"}, {"single_line"}};

// One reading as date, time, value and remark, joined by sep. For k = 123 the time is 10:33:00 and
// the value 123,26. The minutes run from 10 to 59 and so always have two digits. With leadingMark
// the remark is a number that starts with its decimal mark.
QByteArray reading(int k, char sep, bool leadingMark)
{
    const QByteArray wert = QByteArray::number(k % 1000) + ',' + QByteArray::number(k % 97);
    return QByteArray("12.03.04") + sep + "10:" + QByteArray::number(10 + k % 50) + ":00" + sep + wert + sep +
           (leadingMark ? QByteArray("-.5") : QByteArray::number(k));
}

void writeFiles(const QTemporaryDir& dir)
{
    // The file with one record per line starts with a title line that is no reading; the one-line
    // file starts with its record separator.
    QByteArray zyklen, zeilen("Datenlogger 7 - Pegel Nord\r\n"), eine("|");
    for (int k = 0; k < kReadings; ++k) {
        // Two head lines and the four fields of the reading make the six lines of a cycle.
        zyklen += "5\r\n" + QByteArray::number(k) + "\r\n";
        // reading() takes a single character as separator, so the fields are joined by a carriage
        // return first and each one is then widened to a full line end.
        zyklen += reading(k, '\r', k % 2).replace("\r", "\r\n") + "\r\n";
        zeilen += reading(k, ';', k % 2) + "\r\n";
        eine += reading(k, ';', k % 2) + '|';
    }
    // Same order as gLayouts; the index pairs each text with its name and path.
    const QByteArray* bytes[3] = {&zyklen, &zeilen, &eine};
    for (int i = 0; i < 3; ++i) {
        gLayouts[i].path = dir.filePath(QString::fromLatin1(gLayouts[i].name) + QStringLiteral(".txt"));
        // Local to the loop body, so that the file is flushed and closed before the import opens
        // it.
        QFile f(gLayouts[i].path);
        f.open(QIODevice::WriteOnly);
        f.write(*bytes[i]);
        // The one-line file has no line feed at all, hence the 1 added. The counts come to 300000,
        // 50001 and 1.
        gLayouts[i].lines = int(bytes[i]->count('\n')) + (i == 2 ? 1 : 0);
    }
}

// Stores one head row for each layout in VELDRANO_VE1 and four field rows in VELDRANO_VE2, tied
// together by IDK.
void writePresets(db::Connection& cnn)
{
    const QString ve1 = QStringLiteral(
        "INSERT INTO VELDRANO_VE1 (IDK,AKVK,ZL,DATUM,UHRZEIT,KENZ1NR,KENZ1KZ,TZS,TZZ) VALUES (?,?,?,?,?,?,?,?,?)");
    const vb::Variant null = vb::Variant::null();
    cnn.execute(ve1, {int32_t(1), "cycles", int16_t(6), "TT.MM.JJ", "hh:mm:ss", null, null, null, null});
    cnn.execute(ve1, {int32_t(2), "record_lines", int16_t(4), "TT.MM.JJ", "hh:mm:ss", "1", null, ";", null});
    // The semicolon and the bar are the separators that writeFiles() puts between fields and
    // records; change them in both places.
    cnn.execute(ve1, {int32_t(3), "single_line", int16_t(4), "TT.MM.JJ", "hh:mm:ss", "0", null, ";", "|"});
    const QString ve2 = QStringLiteral(
        "INSERT INTO VELDRANO_VE2 (IDK,MNR,SPALTE,PRAEFIX,SUFFIX,FORMAT,POSITION,FAKTOR) VALUES (?,?,?,?,?,?,?,?)");
    for (int idk = 1; idk <= 3; ++idk) {
        const int first = idk == 1 ? 2 : 0; // cycles: positions 0 and 1 hold the cycle head
        // These keys must also appear in the column lists of importOnce() and engineOnce(). WERT
        // gets position 4 in the cycles and 2 in the other layouts, and it alone has the factor
        // 10.
        const char* keys[4] = {"DATUM", "UHRZEIT", "WERT", "BEM"};
        for (int m = 0; m < 4; ++m)
            cnn.execute(
                ve2, {int32_t(idk), int16_t(m), keys[m], null, null, null, int32_t(first + m), m == 2 ? 10.0f : 1.0f});
    }
}

// Builds a new grid for every call, so no run finds the rows of an earlier one. The set-up lies
// before the timer starts, and the row count handed back leaves out the heading row.
double importOnce(const Layout& l, int* rows)
{
    ui::FlexGrid grid;
    grid.setCols(5);
    grid.setRows(2);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid::FlexGridZiel ziel(grid, {"NR", "DATUM", "UHRZEIT", "WERT", "BEM"}, 1, 2);
    QElapsedTimer t;
    t.start();
    const bool ok = grid::importiereElektronikdatei(QString::fromLatin1(l.name), l.path, ziel);
    const double ms = t.nsecsElapsed() / 1e6;
    // A failure is reported but does not stop the benchmark; the time is returned all the same.
    if (!ok)
        std::fprintf(stderr, "%s: import failed\n", l.name);
    *rows = grid.Rows() - 1;
    return ms;
}

// The same through the engine: the import, then refresh (formats, elapsed
// time) and numbering of the whole grid.
double engineOnce(const Layout& l, int* rows)
{
    // Declared before the engine, which gets pointers to both widgets, so that they outlive it.
    ui::FlexGrid grid;
    ui::TextBox txt;
    clsFLX engine;
    engine.setEFLX(&grid);
    engine.setETXT(&txt);
    auto list = [](std::initializer_list<vb::Variant> v) { return vb::Variant(vb::VariantList(v)); };
    engine.setELSB(list({15.0, 20.0, 20.0, 15.0, 15.0, 15.0}));
    engine.setELSTYP(list({int16_t(1), int16_t(4), int16_t(5), int16_t(0), int16_t(0), int16_t(6)}));
    engine.setELFORMAT(list({"", "", "", "0.000", "", "0"}));
    // The keys stand at indexes 1 to 4, as in importOnce(); the sixth column, of type 6, comes on
    // top of those five.
    engine.setELSELEK(list({"", "DATUM", "UHRZEIT", "WERT", "BEM", ""}));
    QElapsedTimer t;
    t.start();
    if (!engine.IMPORTIEREN(QString::fromLatin1(l.name), l.path))
        std::fprintf(stderr, "%s: engine import failed\n", l.name);
    const double ms = t.nsecsElapsed() / 1e6;
    *rows = grid.Rows() - 1;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    // Answers every box with OK at once, so that an unattended run does not wait for a click; the
    // text goes to stderr.
    ui::setDialogHandler([](const ui::DialogRequest& r) {
        std::fprintf(stderr, "box %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });

    // Declared before the connections, so the folder is removed after they have been destroyed.
    QTemporaryDir dir;
    const QString vorgabe = dir.filePath(QStringLiteral("VORGABE.mdb"));
    const QString projekt = dir.filePath(QStringLiteral("VELDRANO.mdb"));
    data::createDatabase(vorgabe, data::DbKind::Vorgabe);
    data::createDatabase(projekt, data::DbKind::Project);
    db::Connection cnnV, cnnX;
    cnnV.open(vorgabe);
    cnnX.open(projekt);
    writePresets(cnnV);
    // The run state keeps plain pointers to these local connections, so imports may run only while
    // main() is active.
    data::runState().cnnX = &cnnX;
    data::runState().cnnX_V = &cnnV;
    data::runState().programFolder = dir.path();
    writeFiles(dir);

    for (const Layout& l : gLayouts) {
        // The lambda runs later, in RunSpecifiedBenchmarks(). Capturing l by reference works
        // because it refers to an element of the global array, not to a loop copy.
        benchmark::RegisterBenchmark((std::string("import/") + l.name).c_str(),
                                     [&l](benchmark::State& s) {
                                         int rows = 0;
                                         for (auto _ : s)
                                             importOnce(l, &rows);
                                         s.counters["rows"] = rows;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The file alone and the grid path side by side, alternately, so that a
    // busy machine slows both alike.
    std::printf("\n%d readings per file, German locale; median of %d runs each, alternating\n", kReadings, kRunden);
    std::printf("%-13s %7s %6s %12s %14s %6s  (target: grid path under 1000 ms)\n", "layout", "lines", "rows",
                "file alone", "through grid", "ratio");
    for (const Layout& l : gLayouts) {
        int rows = 0, engineRows = 0;
        std::vector<double> datei, raster;
        for (int i = 0; i < kRunden; ++i) {
            datei.push_back(importOnce(l, &rows));
            raster.push_back(engineOnce(l, &engineRows));
        }
        const double d = median(datei), r = median(raster);
        // The verdict needs two things: a median under 1000 ms through the grid, and the same
        // number of rows on both paths. It is printed and does not change the exit code.
        std::printf("%-13s %7d %6d %9.1f ms %11.1f ms %6.2f  %s\n", l.name, l.lines, engineRows, d, r, r / d,
                    r < 1000 && rows == engineRows ? "ok" : "SLOW");
    }
    benchmark::Shutdown();
    return 0;
}
