// Saving, the start's fresh copy and the compaction of a large project
// database: time and the process's peak anonymous memory, each with and
// without the written file read back and checked as a start checks it.
// Beside them the plain ways to do the same: cp of the file, and the
// sqlite3 shell's integrity_check of it over a memory mapping.
//
//   bench_files [MB ...]     (default: 150)

#include "common/AnonymousMemory.h"
#include "data/Datenbankpruefung.h"
#include "data/Schema.h"
#include "platform/db/Collation.h"
#include "platform/db/FileOps.h"
#include "platform/vb/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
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
// annotations, written in an order that scatters the indexes as entering
// and changing records over years does.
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
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                           "INSERT INTO E10 (ID,I1,KEN,KOM,RW,HW,H) SELECT 1 + i %% 400, %1 + i / 400, 'P' || i, "
                           "'Punkt ' || i || ', eingemessen, Höhe über NN', 4512000 + i %% 997, 5412000 + i %% 991, "
                           "100 + (i %% 50) * 0.1 FROM n ORDER BY random();"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                           "INSERT INTO G1 (ID,IDOBJEKT,KEN,LFDNR,XP,YP,TXT,SA,SG,SF,SK,SU,FB,WI,ARX,ARY) "
                           "SELECT 1 + i %% 400, 11, 0, %2 + i / 400, i * 0.5, i * 0.25, "
                           "'Schluff, sandig, schwach tonig, steif (' || i || ')', 'Arial', 10, 0, 0, 0, 0, 0, 0, 0 "
                           "FROM n ORDER BY random()")
                .arg(batch * 250)
                .arg(batch * 50)
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .toUtf8();
        exec(h, sql.constData());
    }
    sqlite3_close(h);
}

double runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    const auto t0 = Clock::now();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int kRuns = 3;

void report(const char* what, const std::function<void(bool check)>& op, double reference)
{
    for (const bool check : {false, true}) {
        std::vector<double> times;
        std::vector<long> peaks;
        for (int k = 0; k < kRuns; ++k) {
            const Measured m = measure([&] { op(check); });
            times.push_back(m.seconds);
            peaks.push_back(m.peakAnonKb);
        }
        std::printf("  %-12s %-14s %7.2f s   peak RssAnon %6.1f MB%s\n", what, check ? "with check" : "without check",
                    median(times), double(*std::max_element(peaks.begin(), peaks.end())) / 1024.0,
                    check ? qPrintable(QStringLiteral("   (target %1 s)").arg(reference, 0, 'f', 2)) : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes.push_back(150);
    // The check a start makes, naming shown, or none.
    const auto checkIf = [](bool check, const QString& shown) {
        return check
                   ? sys::WrittenCheck([shown](int fd, int source) {
                         data::geschriebenPruefen(fd, source, data::DbKind::Project, shown);
                     })
                   : sys::WrittenCheck();
    };
    for (const int mb : sizes) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_files-XXXXXX"));
        const QString project = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        const QString work = dir.filePath(QStringLiteral("ARBEIT.mdb"));
        const QString compacted = dir.filePath(QStringLiteral("VELDRANOTEMP.mdb"));
        generate(project, mb);
        QFile::copy(project, work);
        const double size = double(QFileInfo(project).size()) / 1e6;
        const double cp = runTool(QStringLiteral("cp"), {project, dir.filePath(QStringLiteral("cp.mdb"))});
        const double check = runTool(QStringLiteral("sqlite3"),
                                     {project, QStringLiteral("PRAGMA mmap_size=4000000000; PRAGMA integrity_check;")});
        QFile::remove(dir.filePath(QStringLiteral("cp.mdb")));
        const double reference = 2 * (cp + check) + 2;
        std::printf("project database of %.1f MB; cp %.2f s, sqlite3 integrity_check over a mapping %.2f s; "
                    "RssAnon now %.1f MB; median of %d runs\n",
                    size, cp, check, double(rssAnonKb()) / 1024.0, kRuns);
        try {
            report(
                "save", [&](bool c) { db::replaceFileAtomically(project, work, checkIf(c, work)); }, reference);
            report(
                "fresh copy", [&](bool c) { db::copyOverDatabase(project, work, checkIf(c, project)); }, reference);
            report(
                "compaction",
                [&](bool c) {
                    db::compactInto(work, compacted, checkIf(c, compacted));
                    QFile::remove(compacted);
                },
                reference);
        } catch (const vb::RuntimeError& e) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
            return 1;
        }
    }
    return 0;
}
