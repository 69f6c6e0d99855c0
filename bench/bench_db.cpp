// The database layer against SQLite used directly, on a file the size of a
// working copy: opening and walking a static recordset, saving rows one by
// one (each on its own, no transaction, synchronous=OFF as on the working
// copy), adding rows, and the single-value pattern of the record accessor.
// Prints each rate and the layer's share of the direct rate. Also what a
// write costs while another process holds the write lock for 1 or 5 ms, and
// the saving of rows with SQLite's own system calls (Plain_) in place of the
// program's file layer.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using vb::Variant;

namespace {

constexpr int kWalkRows = 10000;
constexpr int kSaveRows = 4000;

struct Bench {
    QTemporaryDir dir;
    QString path;
    db::Connection cnn;

    Bench()
    {
        path = dir.filePath(QStringLiteral("VELDRANO_WORK.mdb"));
        cnn.open(path, db::OpenMode::Create);
        cnn.setScratchDurability(true);
        cnn.execute(QStringLiteral(
            "CREATE TABLE E3 (ID INT32, I1 INT16, I2 INT16, KEN VARCHAR(8) COLLATE VBTEXT, RW REAL32, HW REAL32, H "
            "REAL32);"
            "CREATE TABLE E4 (ID INT32, I1 INT16, KEN VARCHAR(8) COLLATE VBTEXT, KOM VARCHAR(50) COLLATE VBTEXT, "
            "RW REAL32, HW REAL32, H REAL32);"
            "CREATE TABLE G2_2 (ID INT32, IDOBJEKT INT16, LFDNR INT16, KEN VARCHAR(1) COLLATE VBTEXT, PKTNR INT16, "
            "PX REAL32, PY REAL32);"
            "CREATE TABLE G0 (ID INT32, IDOBJEKT INT16, XMIN REAL32, XMAX REAL32, YMIN REAL32, YMAX REAL32);"
            // the key indexes the project schema declares
            "CREATE INDEX IX_E3 ON E3 (ID, I1, I2); CREATE INDEX IX_E4 ON E4 (ID, I1);"
            "CREATE INDEX IX_G2_2 ON G2_2 (ID, IDOBJEKT, LFDNR, PKTNR); CREATE INDEX IX_G0 ON G0 (ID, IDOBJEKT)"));
        // Bulk fill in one transaction (not what is measured).
        cnn.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < kWalkRows; ++i)
            cnn.execute(QStringLiteral("INSERT INTO E3 VALUES (?,?,?,?,?,?,?)"),
                        {Variant(int32_t(1)), Variant(int16_t(i / 100)), Variant(int16_t(i % 100)),
                         Variant(QStringLiteral("S%1").arg(i / 100)), Variant(float(4500000 + i)),
                         Variant(float(5300000 - i)), Variant(float(200 + i % 17))});
        for (int i = 0; i < kSaveRows; ++i)
            cnn.execute(QStringLiteral("INSERT INTO E4 VALUES (?,?,?,?,?,?,?)"),
                        {Variant(int32_t(2)), Variant(int16_t(i)), Variant(QStringLiteral("B%1").arg(i)),
                         Variant(QStringLiteral("Bohrung %1").arg(i)), Variant(float(i)), Variant(float(i)),
                         Variant(float(i))});
        for (int i = 0; i < 60000; ++i)
            cnn.execute(QStringLiteral("INSERT INTO G2_2 VALUES (?,?,?,?,?,?,?)"),
                        {Variant(int32_t(1 + i / 20000)), Variant(int16_t(11)), Variant(int16_t(i / 100)), Variant("W"),
                         Variant(int16_t(i % 100)), Variant(float(i)), Variant(float(-i))});
        for (int id = 1; id <= 4000; ++id)
            cnn.execute(QStringLiteral("INSERT INTO G0 VALUES (?,11,0,100,0,100)"), {Variant(int32_t(id))});
        cnn.execute(QStringLiteral("COMMIT"));
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

const QString kWalkSql = QStringLiteral("SELECT * FROM [E3] WHERE [ID] = 1 ORDER BY [I1],[I2]");
const QString kSaveSql = QStringLiteral("SELECT [RW],[ID],[I1] FROM [E4] WHERE [ID] = 2 ORDER BY [I1]");

sqlite3_stmt* prepareRaw(sqlite3* h, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(h));
    return st;
}

// --- open and walk 10,000 rows, reading every field ---------------------

void Layer_OpenWalk(benchmark::State& state)
{
    Bench& b = bench();
    double sum = 0;
    for (auto _ : state) {
        db::Recordset rs;
        rs.open(kWalkSql, b.cnn);
        while (!rs.isEOF()) {
            sum += rs.field(1).toDouble() + rs.field(2).toDouble() + rs.field(4).toDouble() + rs.field(5).toDouble() +
                   rs.field(6).toDouble();
            sum += rs.field(3).stringRef().size();
            rs.MoveNext();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

void Direct_OpenWalk(benchmark::State& state)
{
    Bench& b = bench();
    sqlite3* h = b.cnn.handle();
    const QString sql = db::translateJet(kWalkSql).sql;
    sqlite3_stmt* st = prepareRaw(h, sql);
    double sum = 0;
    struct Row {
        int i1, i2;
        QString ken;
        double rw, hw, hh;
        sqlite3_int64 rowid;
    };
    std::vector<Row> rows; // reused, as the layer reuses its row store
    for (auto _ : state) {
        // the same rows into memory (a static cursor), then read
        rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                              sqlite3_column_bytes(st, 3)),
                            sqlite3_column_double(st, 4), sqlite3_column_double(st, 5), sqlite3_column_double(st, 6),
                            sqlite3_column_int64(st, 7)});
        sqlite3_reset(st);
        for (const Row& r : rows)
            sum += r.i1 + r.i2 + r.rw + r.hw + r.hh + r.ken.size();
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

// --- save 4,000 rows one by one (the column write rule) ------------------

void updateRows(benchmark::State& state, db::Connection& cnn)
{
    int round = 0;
    for (auto _ : state) {
        ++round;
        db::Recordset rs;
        rs.open(kSaveSql, cnn);
        for (int k = 0; !rs.isEOF(); ++k) {
            rs.setField(0, Variant(float(k + round)));
            rs.setField(1, Variant(int32_t(2)));
            rs.Update();
            rs.MoveNext();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

void Layer_UpdateRows(benchmark::State& state) { updateRows(state, bench().cnn); }

// The same with the working copy's folder held, as the user's own folder is
// in a run: every call SQLite makes there goes through its descriptor. Held
// and opened within the hold, as a run opens its working copy, before the
// rows are measured.
struct HeldCopy {
    sys::HeldFolder held{bench().dir.path(),
                         ::open(QFile::encodeName(bench().dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    db::Connection cnn;
    HeldCopy()
    {
        cnn.open(bench().path);
        cnn.setScratchDurability(true);
        cnn.execute(QStringLiteral("SELECT count(*) FROM E4")); // its schema read, as the shared one's
    }
};
std::unique_ptr<HeldCopy> heldCopy;

void Layer_HeldUpdateRows(benchmark::State& state) { updateRows(state, heldCopy->cnn); }

// SQLite's unix layer with its own system calls while it lives: what the
// program's file layer under them costs.
class SqlitesOwnCalls {
public:
    SqlitesOwnCalls()
    {
        for (const char* name = unix_->xNextSystemCall(unix_, nullptr); name;
             name = unix_->xNextSystemCall(unix_, name))
            layer_.emplace_back(name, unix_->xGetSystemCall(unix_, name));
        unix_->xSetSystemCall(unix_, nullptr, nullptr);
    }
    ~SqlitesOwnCalls()
    {
        for (const auto& [name, call] : layer_)
            unix_->xSetSystemCall(unix_, name.c_str(), call);
    }

private:
    sqlite3_vfs* unix_ = sqlite3_vfs_find("unix");
    std::vector<std::pair<std::string, sqlite3_syscall_ptr>> layer_;
};

void Plain_UpdateRows(benchmark::State& state)
{
    const SqlitesOwnCalls plain;
    updateRows(state, bench().cnn);
}

// The same with the journal made and deleted for each row, as on a
// connection that does not keep it.
class DeletedJournal {
public:
    DeletedJournal() { bench().cnn.execute(QStringLiteral("PRAGMA journal_mode=DELETE")); }
    ~DeletedJournal() { bench().cnn.execute(QStringLiteral("PRAGMA journal_mode=PERSIST")); }
};

void Layer_JournalDeletedUpdates(benchmark::State& state)
{
    const DeletedJournal deleted;
    updateRows(state, bench().cnn);
}

void Plain_JournalDeletedUpdates(benchmark::State& state)
{
    const DeletedJournal deleted;
    const SqlitesOwnCalls plain;
    updateRows(state, bench().cnn);
}

void Direct_UpdateRows(benchmark::State& state)
{
    Bench& b = bench();
    sqlite3* h = b.cnn.handle();
    sqlite3_stmt* sel = prepareRaw(h, db::translateJet(kSaveSql).sql);
    sqlite3_stmt* upd = prepareRaw(h, QStringLiteral("UPDATE E4 SET RW=?,ID=? WHERE rowid=?"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::vector<sqlite3_int64> rowids;
        while (sqlite3_step(sel) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(sel, 3));
        sqlite3_reset(sel);
        for (size_t k = 0; k < rowids.size(); ++k) {
            sqlite3_bind_double(upd, 1, double(float(k + round)));
            sqlite3_bind_int(upd, 2, 2);
            sqlite3_bind_int64(upd, 3, rowids[k]);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(upd);
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

// --- add 4,000 rows one by one --------------------------------------------

void Layer_AddNewRows(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [RW],[ID],[I1] FROM [E4] WHERE [ID] = 3 ORDER BY [I1]"), b.cnn);
        for (int k = 0; k < kSaveRows; ++k) {
            rs.AddNew();
            rs.setField(0, Variant(float(k)));
            rs.setField(1, Variant(int32_t(3)));
            rs.setField(2, Variant(int16_t(k)));
            rs.Update();
        }
        state.PauseTiming();
        b.cnn.execute(QStringLiteral("DELETE FROM [E4] WHERE [ID]=3"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

void Direct_AddNewRows(benchmark::State& state)
{
    Bench& b = bench();
    sqlite3* h = b.cnn.handle();
    sqlite3_stmt* sel = prepareRaw(
        h, db::translateJet(QStringLiteral("SELECT [RW],[ID],[I1] FROM [E4] WHERE [ID] = 3 ORDER BY [I1]")).sql);
    sqlite3_stmt* ins = prepareRaw(h, QStringLiteral("INSERT INTO E4 (RW,ID,I1) VALUES (?,?,?)"));
    for (auto _ : state) {
        while (sqlite3_step(sel) == SQLITE_ROW) {}
        sqlite3_reset(sel);
        for (int k = 0; k < kSaveRows; ++k) {
            sqlite3_bind_double(ins, 1, double(float(k)));
            sqlite3_bind_int(ins, 2, 3);
            sqlite3_bind_int(ins, 3, k);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        state.PauseTiming();
        b.cnn.execute(QStringLiteral("DELETE FROM [E4] WHERE [ID]=3"));
        state.ResumeTiming();
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

// --- the record accessor's single-value write: one selection per value ---

void Layer_SingleValueWrites(benchmark::State& state)
{
    Bench& b = bench();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int id = 1; id <= kSaveRows; ++id) {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [XMIN],[ID],[IDOBJEKT] FROM [G0] WHERE [ID] = %1 AND [IDOBJEKT]=11 "
                                   "ORDER BY [IDOBJEKT]")
                        .arg(id),
                    b.cnn);
            rs.setField(0, Variant(float(round)));
            rs.setField(1, Variant(int32_t(id)));
            rs.setField(2, Variant(int16_t(11)));
            rs.Update();
            rs.close();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

void Direct_SingleValueWrites(benchmark::State& state)
{
    Bench& b = bench();
    sqlite3* h = b.cnn.handle();
    sqlite3_stmt* upd = prepareRaw(h, QStringLiteral("UPDATE G0 SET XMIN=?,ID=?,IDOBJEKT=? WHERE rowid=?"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int id = 1; id <= kSaveRows; ++id) {
            // the system's statement text differs per value: prepared each time
            const QString sql =
                db::translateJet(QStringLiteral("SELECT [XMIN],[ID],[IDOBJEKT] FROM [G0] WHERE [ID] = %1 "
                                                "AND [IDOBJEKT]=11 ORDER BY [IDOBJEKT]")
                                     .arg(id))
                    .sql;
            sqlite3_stmt* sel = prepareRaw(h, sql);
            sqlite3_int64 rowid = 0;
            if (sqlite3_step(sel) == SQLITE_ROW)
                rowid = sqlite3_column_int64(sel, 3);
            sqlite3_finalize(sel);
            sqlite3_bind_double(upd, 1, round);
            sqlite3_bind_int(upd, 2, id);
            sqlite3_bind_int(upd, 3, 11);
            sqlite3_bind_int64(upd, 4, rowid);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
    }
    sqlite3_finalize(upd);
    state.SetItemsProcessed(state.iterations() * kSaveRows);
}

// Another process that holds SQLite's write lock on the working copy for a
// few milliseconds (a write transaction of its own), as often as asked: this
// program started again, so that no SQLite state crosses the fork.
int holdLocks(const char* path)
{
    sqlite3* h = nullptr;
    sqlite3_open(path, &h);
    // its commit waits for the measured write's read to end
    sqlite3_busy_timeout(h, 30000);
    sqlite3_exec(h, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    unsigned char ms = 0;
    while (::read(3, &ms, 1) == 1 && ms > 0) {
        sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE G0 SET XMAX = XMAX + 1 WHERE ID = 2", nullptr, nullptr, nullptr);
        (void)!::write(4, "h", 1);
        ::usleep(ms * 1000u);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    return 0;
}

class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            std::abort();
        const QByteArray file = QFile::encodeName(path);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(down[0], 3);
            ::dup2(up[1], 4);
            for (const int fd : {up[0], up[1], down[0], down[1]})
                ::close(fd);
            ::execl("/proc/self/exe", "bench_db", "--hold-locks", file.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(up[1]);
        ::close(down[0]);
        from_ = up[0];
        to_ = down[1];
    }
    ~LockHolder()
    {
        const unsigned char end = 0;
        (void)!::write(to_, &end, 1);
        ::waitpid(pid_, nullptr, 0);
    }
    // Returns once the other process holds the lock, which it lets go after ms.
    void hold(unsigned char ms)
    {
        char held = 0;
        if (::write(to_, &ms, 1) != 1 || ::read(from_, &held, 1) != 1)
            std::abort();
    }

private:
    pid_t pid_ = -1;
    int from_ = -1, to_ = -1;
};

LockHolder& lockHolder()
{
    static LockHolder h(bench().path);
    return h;
}

// One write of the layer (its busy handler) while another process holds the
// write lock for state.range(0) ms: the time from the other's taking it to
// the write's end.
void Layer_WriteAgainstHeldLock(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        lockHolder().hold(static_cast<unsigned char>(state.range(0)));
        const auto t0 = std::chrono::steady_clock::now();
        b.cnn.execute(QStringLiteral("UPDATE [G0] SET [XMIN] = [XMIN] + 1 WHERE [ID] = 1"));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

BENCHMARK(Layer_OpenWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_OpenWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_UpdateRows)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_UpdateRows)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_UpdateRows)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_HeldUpdateRows)
    ->Setup([](const benchmark::State&) { heldCopy = std::make_unique<HeldCopy>(); })
    ->Teardown([](const benchmark::State&) { heldCopy.reset(); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_JournalDeletedUpdates)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_JournalDeletedUpdates)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_AddNewRows)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_AddNewRows)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_SingleValueWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_SingleValueWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_WriteAgainstHeldLock)->Arg(1)->Arg(5)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Keeps each run's rate so that the pairs can be compared at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration)
                rates[r.benchmark_name()] = {double(it->second), r.GetAdjustedRealTime()};
        }
    }
    std::map<std::string, std::pair<double, double>> rates; // rows/s, ms per iteration
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--hold-locks")
        return holdLocks(argv[2]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("working copy: %.1f MB\n", double(QFileInfo(bench().path).size()) / 1e6);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %14s %14s %8s %16s\n", "operation", "layer rows/s", "direct rows/s", "ratio", "layer ms/4000");
    for (const char* op : {"OpenWalk", "UpdateRows", "AddNewRows", "SingleValueWrites"}) {
        const auto l = reporter.rates.find(std::string("Layer_") + op);
        const auto d = reporter.rates.find(std::string("Direct_") + op);
        if (l == reporter.rates.end() || d == reporter.rates.end())
            continue;
        const double perRow = 1000.0 / l->second.first;
        std::printf("%-20s %14.0f %14.0f %8.2f %16.1f\n", op, l->second.first, d->second.first,
                    l->second.first / d->second.first, perRow * kSaveRows);
    }
    benchmark::Shutdown();
    return 0;
}
