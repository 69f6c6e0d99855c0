// Saving, the start's fresh copy and the compaction of a large project
// database: time and the process's peak anonymous memory, each with and
// without the written file read back and checked as a start checks it.
// Beside them, measured in the same run, the plain ways to do the same: cp
// of the file, the sqlite3 shell's integrity_check of it over a memory
// mapping (the mapped check) and its VACUUM INTO. Each step is printed with
// its bound and whether it keeps it:
//   save            1.5 x (cp + mapped check) + 1 s     (under SQLite's write lock, digest first,
//                                                        exchanged with the file held)
//   start           1.5 x (cp + mapped check) + 1.5 s   (the fresh copy, under its shared lock)
//   compaction      1.5 x (VACUUM INTO + mapped check) + 1 s
//   peak RssAnon    64 MB
// From 1000 MB on the bound is 1.5 x the floor, with no seconds added.
//
// The generated project's index IX_E10 (ID, I1) is scattered over the whole
// file: every E10 row gets a random record and a random number, so the index
// order has nothing to do with the rowid order and a check that walks the
// index jumps between table pages anywhere in the file, as in a project
// entered and changed over years. The run prints how many steps along that
// index jump more than 100000 rows (a random order: about 1 - 2 x 100000 /
// rows).
//
//   bench_files [MB ...]     (default: 150)
//   bench_files 140          a project of the usual size
//   bench_files 1000         a large one

#include "common/AnonymousMemory.h"
#include "common/Floors.h"
#include "data/Datenbankpruefung.h"
#include "data/Schema.h"
#include "platform/db/Collation.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
    double seconds = 0;
    long peakAnonKb = 0;
};

Measured measure(const std::function<void()>& f)
{
    Measured m;
    m.peakAnonKb = peakRssAnonKb([&] {
        const auto t0 = Clock::now();
        f();
        m.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    });
    return m;
}

void exec(sqlite3* h, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
}

// A project database of about mb megabytes: records with their points and
// annotations. A point's record and number are random over the whole table,
// as entering and changing records over years leaves them.
void generate(const QString& path, int mb)
{
    data::createDatabase(path, data::DbKind::Project);
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    db::registerCollations(h);
    exec(h, "PRAGMA synchronous=OFF");
    exec(h, "PRAGMA journal_mode=OFF");
    exec(h, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
            "INSERT INTO E1 (ID,KEN,KOM,AKT) SELECT i, 'SCHNITT ' || i, 'Kommentar zum Schnitt ' || i, 0 FROM n");
    const qint64 target = qint64(mb) * 1000 * 1000;
    for (int batch = 0; QFileInfo(path).size() < target; ++batch) {
        const QByteArray sql =
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                "INSERT INTO E10 (ID,I1,KEN,KOM,RW,HW,H) SELECT 1 + abs(random() %% 400), abs(random() %% 32768), "
                "'P' || i, "
                "'Punkt ' || i || ', eingemessen, Höhe über NN', 4512000 + i %% 997, 5412000 + i %% 991, "
                "100 + (i %% 50) * 0.1 FROM n ORDER BY random();"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                "INSERT INTO G1 (ID,IDOBJEKT,KEN,LFDNR,XP,YP,TXT,SA,SG,SF,SK,SU,FB,WI,ARX,ARY) "
                "SELECT 1 + i %% 400, 11, 0, %1 + i / 400, i * 0.5, i * 0.25, "
                "'Schluff, sandig, schwach tonig, steif (' || i || ')', 'Arial', 10, 0, 0, 0, 0, 0, 0, 0 "
                "FROM n ORDER BY random()")
                .arg(batch * 50)
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .toUtf8();
        exec(h, sql.constData());
    }
    sqlite3_close(h);
}

using floors::kRuns;
using floors::median;
using floors::timeTool;
constexpr double kMemoryBoundMb = 64;

struct Step {
    double without = 0; // seconds, median
    double with = 0;    // seconds, median
    double peakMb = 0;  // highest RssAnon of any run with the check
};

Step measureStep(const std::function<void(bool check)>& op)
{
    Step s;
    for (const bool check : {false, true}) {
        std::vector<double> times;
        long peak = 0;
        for (int k = 0; k < kRuns; ++k) {
            const Measured m = measure([&] { op(check); });
            times.push_back(m.seconds);
            peak = std::max(peak, m.peakAnonKb);
        }
        (check ? s.with : s.without) = median(times);
        if (check)
            s.peakMb = double(peak) / 1024.0;
    }
    return s;
}

void printStep(const char* what, const Step& s, const char* floorName, double floor, double slack)
{
    const double bound = 1.5 * floor + slack;
    const QString formula = slack > 0 ? QStringLiteral("1.5 x %1 + %2 s").arg(QString::fromLatin1(floorName)).arg(slack)
                                      : QStringLiteral("1.5 x %1").arg(QString::fromLatin1(floorName));
    std::printf("  %-11s %8.2f s %8.2f s   %-36s %7.2f s  %-4s %9.1f MB  %s\n", what, s.without, s.with,
                qPrintable(formula), bound, s.with <= bound ? "yes" : "NO", s.peakMb,
                s.peakMb <= kMemoryBoundMb ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int mb = std::atoi(argv[i]);
        if (mb <= 0) {
            std::fprintf(stderr, "usage: bench_files [MB ...]   (default: 150)\n");
            return 2;
        }
        sizes.push_back(mb);
    }
    if (sizes.empty())
        sizes.push_back(150);
    const QString sqlite3Shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString cpTool = QStandardPaths::findExecutable(QStringLiteral("cp"));
    if (sqlite3Shell.isEmpty() || cpTool.isEmpty()) {
        std::fprintf(stderr,
                     "bench_files: %s is not installed; the floors are measured with it "
                     "(Debian: apt-get install %s, as scripts/setup.sh does)\n",
                     sqlite3Shell.isEmpty() ? "the sqlite3 shell" : "cp",
                     sqlite3Shell.isEmpty() ? "sqlite3" : "coreutils");
        return 2;
    }
    // The program's collation, built beside this program (target vbtext).
    const QString collation = QCoreApplication::applicationDirPath() + QStringLiteral("/vbtext.so");
    if (!QFileInfo::exists(collation)) {
        std::fprintf(stderr, "bench_files: %s is missing; build the target vbtext\n", qPrintable(collation));
        return 2;
    }
    // The check a start makes, naming shown, or none.
    const auto checkIf = [](bool check, const QString& shown) {
        return check ? sys::WrittenCheck([shown](int fd, int source) {
            data::geschriebenPruefen(fd, source, data::DbKind::Project, shown);
        })
                     : sys::WrittenCheck();
    };
    for (const int mb : sizes) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_files-XXXXXX"));
        const QString project = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        const QString work = dir.filePath(QStringLiteral("ARBEIT.mdb"));
        const QString compacted = dir.filePath(QStringLiteral("VELDRANOTEMP.mdb"));
        const QString copied = dir.filePath(QStringLiteral("cp.mdb"));
        const QString vacuumed = dir.filePath(QStringLiteral("vacuum.mdb"));
        double size = 0, cp = 0, mapped = 0, vacuum = 0;
        std::pair<qint64, qint64> scatter;
        try {
            generate(project, mb);
            QFile::copy(project, work);
            size = double(QFileInfo(project).size()) / 1e6;
            scatter = floors::indexScatter(project, "SELECT rowid FROM E10 INDEXED BY IX_E10 ORDER BY ID, I1");
            cp = timeTool(cpTool, {project, copied}, [&] { QFile::remove(copied); });
            QFile::remove(copied);
            mapped = floors::mappedCheck(sqlite3Shell, project);
            // The compaction's source, rebuilt by the shell with the program's collation.
            vacuum = timeTool(sqlite3Shell,
                              {QStringLiteral("-readonly"), QStringLiteral("-cmd"),
                               QStringLiteral(".load %1").arg(collation), work,
                               QStringLiteral("VACUUM INTO '%1';").arg(vacuumed)},
                              [&] { QFile::remove(vacuumed); });
            QFile::remove(vacuumed);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            return 1;
        }

        std::printf("project database of %.1f MB; IX_E10: %lld of %lld steps along the index (%.1f %%) jump more "
                    "than %lld rows\n",
                    size, static_cast<long long>(scatter.first), static_cast<long long>(scatter.second),
                    scatter.second ? 100.0 * double(scatter.first) / double(scatter.second) : 0.0,
                    static_cast<long long>(floors::kFar));
        std::printf("floors (median of %d): cp %.2f s, mapped check %.2f s, VACUUM INTO %.2f s; RssAnon now %.1f MB\n",
                    kRuns, cp, mapped, vacuum, double(rssAnonKb()) / 1024.0);
        Step save, start, compaction;
        try {
            // As the program does them: under SQLite's write lock of the
            // project, its digest compared first, the written file's digest
            // taken as it is written, and the file held exchanged with the
            // project's name (it alone may go); the start's copy under its
            // shared lock.
            save = measureStep([&](bool c) {
                db::DatabaseHold hold;
                if (hold.take(project, db::DatabaseHold::Level::Write, 30000) != db::DatabaseHold::Outcome::Held ||
                    sys::descriptorDigest(hold.fd()).isEmpty())
                    throw std::runtime_error("the project cannot be held");
                const std::optional<sys::FileState> held = sys::descriptorState(hold.fd());
                if (!held)
                    throw std::runtime_error("the project's state cannot be read");
                sys::Replacing replacing;
                replacing.rights = held->rights();
                replacing.only = sys::ThisFile{held->identity()};
                QByteArray written;
                db::replaceFileAtomically(project, work, checkIf(c, work), &written, {}, -1, &replacing);
                if (written.isEmpty() || !replacing.landed)
                    throw std::runtime_error("the save did not land");
            });
            start = measureStep([&](bool c) {
                db::DatabaseHold hold;
                if (hold.take(project, db::DatabaseHold::Level::Read, 30000) != db::DatabaseHold::Outcome::Held)
                    throw std::runtime_error("the project cannot be held");
                db::copyHeldDatabase(hold.fd(), project, work, checkIf(c, project));
            });
            compaction = measureStep([&](bool c) {
                db::compactInto(work, compacted, checkIf(c, compacted));
                QFile::remove(compacted);
            });
        } catch (const vb::RuntimeError& e) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
            return 1;
        }
        // Large files get no seconds added: there the floor itself is long.
        const bool large = mb >= 1000;
        std::printf("  %-11s %10s %10s   %-46s  %-4s %12s  %s\n", "step", "without", "with check", "bound", "in",
                    "peak RssAnon", "<= 64 MB");
        printStep("save", save, "(cp + mapped check)", cp + mapped, large ? 0 : 1);
        printStep("start", start, "(cp + mapped check)", cp + mapped, large ? 0 : 1.5);
        printStep("compaction", compaction, "(VACUUM INTO + mapped)", vacuum + mapped, large ? 0 : 1);
    }
    return 0;
}
