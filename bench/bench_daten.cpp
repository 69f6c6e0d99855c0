// The record accessor against the same statements issued straight to SQLite:
// a 500-row grid of 8 columns stored and loaded column by column (numbering
// column first, as the input windows do) and 200 single values written and
// read, all on a working copy of the sample project.

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/sys/Sys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Variant.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The grids carry one more row than this, because row 0 is the heading and the data runs from row
// 1 to row 500.
constexpr int kRows = 500;
// The two ways write to the same tables under record numbers of their own, so neither meets the
// other's rows and both sets are still there to compare at the end.
constexpr int32_t kAccessorRecord = 50;
constexpr int32_t kDirectRecord = 51;

// The gauge table: numbering column, texts, a code and numbers.
const char* const kColumns[8] = {"I1", "KEN", "KENMG", "GTYP", "KOM", "RW", "HW", "KOTEP"};
enum class Kind { Int, Text, Real };
// Runs parallel to kColumns, so a column added to one needs its entry at the same place in the
// other. Only the direct way reads it, to choose how a cell's text is bound.
const Kind kKinds[8] = {Kind::Int, Kind::Text, Kind::Text, Kind::Int, Kind::Text, Kind::Real, Kind::Real, Kind::Real};

// The ten picture values of G0, for 20 pictures: 200 single values.
const char* const kPictureColumns[10] = {"XMIN", "XMAX", "YMIN", "YMAX", "MX", "MY", "RL", "RR", "RO", "RU"};
constexpr int kPictures = 20;

db::Connection* gCnn = nullptr;
// Points to a local of main, set before the benchmarks run. Both ways of saving read their cells
// from it.
ui::FlexGrid* gGrid = nullptr;

// Data row r holds the values for k = r - 1. Row 2 (k = 1) gets 1, GWM1, Wasserstand, 1, an empty
// text, 4512300.5, 5345800.25 and 300.125. The fifth column is filled only where k divides by 7,
// so the saves meet many empty cells as well as full ones.
void fillGrid(ui::FlexGrid& g)
{
    g.setCols(8);
    g.setRows(kRows + 1);
    g.setFixedRows(1);
    for (int r = 1; r <= kRows; ++r) {
        const int k = r - 1;
        g.setTextMatrix(r, 0, QString::number(k));
        g.setTextMatrix(r, 1, QStringLiteral("GWM%1").arg(k));
        g.setTextMatrix(r, 2, k % 3 ? QStringLiteral("Wasserstand") : QStringLiteral("Porenwasserdruck"));
        g.setTextMatrix(r, 3, QString::number(k % 3));
        g.setTextMatrix(r, 4, k % 7 ? QString() : QStringLiteral("Pegelrohr DN 50"));
        g.setTextMatrix(r, 5, QString::number(4512300.0 + k * 0.5, 'f', 1));
        g.setTextMatrix(r, 6, QString::number(5345800.0 + k * 0.25, 'f', 2));
        g.setTextMatrix(r, 7, QString::number(300.0 + (k % 40) * 0.125, 'f', 3));
    }
}

// ---- through the accessor -------------------------------------------------------------

void accessorGridSave()
{
    // The numbering column goes first and names no order column; the other seven name I1, which by
    // then holds the numbers. Direct::gridColumn makes the same distinction.
    clsDATEN d;
    d.ETABELLE(QStringLiteral("E7"));
    d.ESPIDW(kAccessorRecord);
    d.DFTFM(QStringLiteral("I1"), *gGrid, QStringLiteral("0"));
    for (int c = 1; c < 8; ++c)
        d.DFTFM(QString::fromLatin1(kColumns[c]), *gGrid, QString::number(c), QStringLiteral("I1"));
}

void accessorGridLoad(ui::FlexGrid& target)
{
    clsDATEN d;
    d.ETABELLE(QStringLiteral("E7"));
    d.ESPIDW(kAccessorRecord);
    for (int c = 0; c < 8; ++c)
        d.DTFFM(QString::fromLatin1(kColumns[c]), target, QString::number(c), QStringLiteral("I1"));
}

// Makes 200 separate calls, one per picture and column. With base 1, picture 3 and column 4 get 1
// + 3 + 2 = 6.
void accessorSingleWrite(float base)
{
    clsDATEN d;
    d.ETABELLE(QStringLiteral("G0"));
    d.ESPIDW(kAccessorRecord);
    for (int p = 0; p < kPictures; ++p)
        for (int c = 0; c < 10; ++c)
            d.DVTS(QString::fromLatin1(kPictureColumns[c]), base + p + c * 0.5f, QStringLiteral("IDOBJEKT"),
                   int16_t(p));
}

float accessorSingleRead()
{
    clsDATEN d;
    d.ETABELLE(QStringLiteral("G0"));
    d.ESPIDW(kAccessorRecord);
    float sum = 0;
    for (int p = 0; p < kPictures; ++p)
        for (int c = 0; c < 10; ++c) {
            // Starts from 0 for each value, so that nothing of the value before it can be counted
            // twice in the sum.
            float v = 0;
            d.DTVS(QString::fromLatin1(kPictureColumns[c]), v, QStringLiteral("IDOBJEKT"), int16_t(p));
            sum += v;
        }
    return sum;
}

// ---- the same statements, straight to SQLite ----------------------------------------------

class Direct {
public:
    explicit Direct(sqlite3* h) : h_(h) {}
    ~Direct()
    {
        for (sqlite3_stmt* s : cache_)
            sqlite3_finalize(s);
    }

    // The full statement text is the key, so texts that differ only in a column or number are
    // prepared separately. The cache keeps ownership: callers reset a statement but must not
    // finalize it. A text that cannot be prepared ends the program, so the result is never null.
    sqlite3_stmt* stmt(const QString& sql)
    {
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            // SQLite refuses to bind to a statement that is still being stepped, hence the reset.
            // A reset keeps the old bindings, so they are cleared on their own.
            sqlite3_reset(*it);
            sqlite3_clear_bindings(*it);
            return *it;
        }
        sqlite3_stmt* s = nullptr;
        const QByteArray q = sql.toUtf8();
        if (sqlite3_prepare_v2(h_, q.constData(), int(q.size()), &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", q.constData(), sqlite3_errmsg(h_));
            std::abort();
        }
        cache_.insert(sql, s);
        return s;
    }
    void run(const char* sql) { sqlite3_exec(h_, sql, nullptr, nullptr, nullptr); }

    // Parameter numbers start at 1. An empty cell becomes NULL whatever its kind, not an empty
    // text or a zero.
    static void bindCell(sqlite3_stmt* s, int i, const QString& text, Kind kind)
    {
        if (text.isEmpty()) {
            sqlite3_bind_null(s, i);
        } else if (kind == Kind::Text) {
            const QByteArray b = text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is gone when this
            // branch ends, before the caller steps the statement.
            sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (kind == Kind::Int) {
            sqlite3_bind_int(s, i, text.toInt());
        } else {
            // Goes through float, so the number is rounded to single precision before it is
            // stored: 5345800.25 lies halfway between two floats and becomes 5345800.
            sqlite3_bind_double(s, i, double(text.toFloat()));
        }
    }

    // One grid column: the selection, one UPDATE (or INSERT) per row, the
    // surplus rows deleted; in one transaction, as the accessor writes.
    void gridColumn(int c)
    {
        const QString col = QString::fromLatin1(kColumns[c]);
        QStringList texts;
        for (int r = 1; r <= kRows; ++r) {
            QString t = gGrid->TextMatrix(r, c);
            texts << t.trimmed();
        }
        // The numbering column is matched to rows by rowid, since its own values are what is being
        // written. Later columns follow I1, so texts[7], from grid row 8, lands in the row
        // numbered 7.
        const QString order = c == 0 ? QStringLiteral(" ORDER BY rowid") : QStringLiteral(" ORDER BY [I1],rowid");
        const QString keys = c == 0 ? QString() : QStringLiteral(",[I1]");
        sqlite3_stmt* sel = stmt(QStringLiteral("SELECT [%1],[ID]%2,rowid FROM [E7] WHERE [ID] = %3%4")
                                     .arg(col, keys)
                                     .arg(kDirectRecord)
                                     .arg(order));
        std::vector<int64_t> rowids;
        // The rowid is the last column selected: index 2 after the column and ID, index 3 when I1
        // stands between them.
        const int rowidCol = c == 0 ? 2 : 3;
        // All rowids are collected and the selection is reset before the first write, so that no
        // write can move rows under a cursor still walking them.
        while (sqlite3_step(sel) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(sel, rowidCol));
        sqlite3_reset(sel);
        // Outside a transaction a savepoint opens one, and its release commits it. Without it each
        // of the 500 row writes would be a commit of its own.
        run("SAVEPOINT direct");
        sqlite3_stmt* upd = stmt(QStringLiteral("UPDATE [E7] SET [%1]=? WHERE rowid=?").arg(col));
        sqlite3_stmt* ins = stmt(QStringLiteral("INSERT INTO [E7] ([%1],[ID]) VALUES (?,?)").arg(col));
        for (int i = 0; i < kRows; ++i) {
            // With no rows stored yet, column 0 inserts all 500 and the next seven columns find
            // them and update. On later passes column 0 updates too.
            sqlite3_stmt* s = i < int(rowids.size()) ? upd : ins;
            sqlite3_reset(s);
            bindCell(s, 1, texts[i], kKinds[c]);
            // The second parameter means the rowid in the UPDATE but the record number in the
            // INSERT.
            sqlite3_bind_int64(s, 2, s == upd ? rowids[i] : kDirectRecord);
            sqlite3_step(s);
        }
        sqlite3_reset(upd);
        sqlite3_reset(ins);
        sqlite3_stmt* del = stmt(QStringLiteral("DELETE FROM [E7] WHERE rowid=?"));
        // Runs only if the record held more rows than the grid: with 503 rowids, entries 500 to
        // 502 are deleted.
        for (size_t i = kRows; i < rowids.size(); ++i) {
            sqlite3_reset(del);
            sqlite3_bind_int64(del, 1, rowids[i]);
            sqlite3_step(del);
        }
        sqlite3_reset(del);
        run("RELEASE direct");
    }

    // Column 0 must come first, because the other columns order the rows by the numbers it writes.
    // Each column is a transaction of its own, eight for one save.
    void gridSave()
    {
        for (int c = 0; c < 8; ++c)
            gridColumn(c);
    }

    void gridLoad(ui::FlexGrid& target)
    {
        for (int c = 0; c < 8; ++c) {
            const QString col = QString::fromLatin1(kColumns[c]);
            sqlite3_stmt* sel =
                stmt(QStringLiteral("SELECT [%1],[ID],[I1],rowid FROM [E7] WHERE [ID] = %2 ORDER BY [I1],rowid")
                         .arg(col)
                         .arg(kDirectRecord));
            int r = 1;
            while (sqlite3_step(sel) == SQLITE_ROW) {
                // Chooses by the type of the stored value, not by kKinds. A NULL leaves its cell
                // untouched, but r still moves on, so the rows below stay in line.
                switch (sqlite3_column_type(sel, 0)) {
                case SQLITE_NULL: break;
                case SQLITE_TEXT:
                    target.setTextMatrix(r, c,
                                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 0))));
                    break;
                case SQLITE_INTEGER: target.setTextMatrix(r, c, QString::number(sqlite3_column_int(sel, 0))); break;
                default: target.setTextMatrix(r, c, vb::numberToText(float(sqlite3_column_double(sel, 0)), 7));
                }
                ++r;
            }
            sqlite3_reset(sel);
        }
    }

    // Each value is selected and then written without a surrounding transaction, so every write
    // commits by itself, unlike the grid columns.
    void singleWrite(float base)
    {
        for (int p = 0; p < kPictures; ++p)
            for (int c = 0; c < 10; ++c) {
                const QString col = QString::fromLatin1(kPictureColumns[c]);
                sqlite3_stmt* sel =
                    stmt(QStringLiteral("SELECT [%1],[ID],[IDOBJEKT],rowid FROM [G0] WHERE [ID] = %2 AND [IDOBJEKT]=%3 "
                                        "ORDER BY [IDOBJEKT],rowid")
                             .arg(col)
                             .arg(kDirectRecord)
                             .arg(p));
                std::vector<int64_t> rowids;
                while (sqlite3_step(sel) == SQLITE_ROW)
                    rowids.push_back(sqlite3_column_int64(sel, 3));
                sqlite3_reset(sel);
                // An INSERT fills just one value column beside the two keys. For a picture with no
                // row yet, XMIN creates the row and the other nine columns update it.
                sqlite3_stmt* s =
                    rowids.empty()
                        ? stmt(QStringLiteral("INSERT INTO [G0] ([%1],[ID],[IDOBJEKT]) VALUES (?,?,?)").arg(col))
                        : stmt(QStringLiteral("UPDATE [G0] SET [%1]=? WHERE rowid=?").arg(col));
                sqlite3_bind_double(s, 1, double(base + p + c * 0.5f));
                if (rowids.empty()) {
                    sqlite3_bind_int(s, 2, kDirectRecord);
                    sqlite3_bind_int(s, 3, p);
                } else {
                    sqlite3_bind_int64(s, 2, rowids[0]);
                }
                sqlite3_step(s);
                sqlite3_reset(s);
            }
    }

    float singleRead()
    {
        float sum = 0;
        for (int p = 0; p < kPictures; ++p)
            for (int c = 0; c < 10; ++c) {
                sqlite3_stmt* sel =
                    stmt(QStringLiteral("SELECT [%1],[ID],[IDOBJEKT],rowid FROM [G0] WHERE [ID] = %2 AND [IDOBJEKT]=%3 "
                                        "ORDER BY [IDOBJEKT],rowid")
                             .arg(QString::fromLatin1(kPictureColumns[c]))
                             .arg(kDirectRecord)
                             .arg(p));
                // A missing row or a NULL adds nothing to the sum. The type may be asked only once
                // a row has been delivered, so the order of the two tests matters.
                if (sqlite3_step(sel) == SQLITE_ROW && sqlite3_column_type(sel, 0) != SQLITE_NULL)
                    sum += float(sqlite3_column_double(sel, 0));
                // Only the first row is fetched, so the statement has not run to its end. The
                // reset ends its read, which would otherwise stay open.
                sqlite3_reset(sel);
            }
        return sum;
    }

private:
    sqlite3* h_;
    // Holds the prepared statements until the destructor finalizes them. The selections of
    // singleWrite and singleRead have the same texts and so share their 200 entries.
    QHash<QString, sqlite3_stmt*> cache_;
};

Direct* gDirect = nullptr;

// Keeps the mean time of every run for the comparison at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.aggregate_name.empty())
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

// Prints nothing unless both ways were run, as when a filter leaves one out. Rates are the inverse
// of times, hence direct over accessor: 10 ms against 5 ms gives 0.50, half the direct speed.
void compare(const Collector& c, const char* what)
{
    const std::string a = std::string(what) + "/accessor";
    const std::string d = std::string(what) + "/direct";
    if (!c.ms.count(a) || !c.ms.count(d))
        return;
    const double ta = c.ms.at(a);
    const double td = c.ms.at(d);
    std::printf("%-14s accessor %8.2f ms   direct %8.2f ms   accessor rate / direct rate %.2f\n", what, ta, td,
                td / ta);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is made, which picks its platform then. The grids then
    // need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Declared before the connection and so destroyed after it: the folder is removed once the
    // database in it is no longer in use.
    QTemporaryDir dir;
    const fixtures::SampleLayout sample = fixtures::buildSample(dir.filePath(QStringLiteral("sample")));
    const QString copy = dir.filePath(QStringLiteral("work.mdb"));
    QFile::copy(sample.projectDb, copy);
    db::Connection cnn;
    cnn.open(copy);
    cnn.setScratchDurability(true);
    gCnn = &cnn;
    // The accessor functions hand clsDATEN only a table and a record number, so the run state has
    // to be filled before any of them runs.
    data::runState().cnnX = &cnn;
    data::runState().PROJEKTSPFAD = sample.projectsDir;
    data::runState().PROJEKT = sample.project;

    ui::FlexGrid grid(nullptr, QStringLiteral("msgFLX(0)"));
    fillGrid(grid);
    gGrid = &grid;
    ui::FlexGrid loaded(nullptr, QStringLiteral("msgFLX(1)"));
    loaded.setCols(8);
    loaded.setRows(2);
    // Declared after the connection whose handle it borrows, so its statements are finalized
    // before that connection goes.
    Direct direct(cnn.handle());
    gDirect = &direct;

    // Benchmarks run in the order of registration by default, so the saves leave the rows that the
    // loads read. The part of the name before the slash is what compare is given, and the part
    // after it must stay accessor or direct.
    benchmark::RegisterBenchmark("grid_save/accessor", [](benchmark::State& s) {
        for (auto _ : s)
            accessorGridSave();
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grid_save/direct", [](benchmark::State& s) {
        for (auto _ : s)
            gDirect->gridSave();
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grid_load/accessor", [&loaded](benchmark::State& s) {
        for (auto _ : s)
            accessorGridLoad(loaded);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grid_load/direct", [&loaded](benchmark::State& s) {
        for (auto _ : s)
            gDirect->gridLoad(loaded);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("single_write/accessor", [](benchmark::State& s) {
        float base = 0;
        // Raises base on each pass, so that successive passes of a run write different values.
        for (auto _ : s)
            accessorSingleWrite(base += 1);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("single_write/direct", [](benchmark::State& s) {
        float base = 0;
        for (auto _ : s)
            gDirect->singleWrite(base += 1);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("single_read/accessor", [](benchmark::State& s) {
        for (auto _ : s)
            benchmark::DoNotOptimize(accessorSingleRead());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("single_read/direct", [](benchmark::State& s) {
        for (auto _ : s)
            benchmark::DoNotOptimize(gDirect->singleRead());
    })->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n500-row grid of 8 columns, 200 single values (%s)\n", qPrintable(copy));
    for (const char* what : {"grid_save", "grid_load", "single_write", "single_read"})
        compare(collector, what);
    // Both ways must have written the same rows.
    auto dump = [&](int32_t id) {
        // Joins every cell of the record in I1 order into one text. A NULL comes out as an empty
        // cell, so it counts as equal to an empty text.
        QString out;
        sqlite3_stmt* st = nullptr;
        const QByteArray q =
            QStringLiteral("SELECT I1,KEN,KENMG,GTYP,KOM,RW,HW,KOTEP FROM E7 WHERE ID=%1 ORDER BY I1").arg(id).toUtf8();
        sqlite3_prepare_v2(cnn.handle(), q.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 8; ++c)
                out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + u'|';
        sqlite3_finalize(st);
        return out;
    };
    // Two empty dumps would also be equal, so rows must exist for a yes; with the saves filtered
    // out the answer can be NO. The single values in G0 are not compared.
    std::printf("same rows written both ways: %s\n",
                dump(kAccessorRecord) == dump(kDirectRecord) && !dump(kAccessorRecord).isEmpty() ? "yes" : "NO");
    benchmark::Shutdown();
    return 0;
}
