// Saving, the start's fresh copy and the compaction of a large project
// database: time and the process's peak anonymous memory, each with and
// without the written file read back and checked as a start checks it.
// Beside them the plain ways to do the same: cp of the file, and the
// sqlite3 shell's integrity_check of it over a memory mapping.
//
//   bench_files [MB ...]     (default: 150)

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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long rssAnonKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Measured {
    double seconds = 0;
    long peakAnonKb = 0;
};

// Runs f while a thread samples the anonymous memory every millisecond.
Measured measure(const std::function<void()>& f)
{
    std::atomic<bool> done{false};
    std::atomic<long> peak{rssAnonKb()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), rssAnonKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto t0 = Clock::now();
    f();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    done = true;
    sampler.join();
    peak = std::max(peak.load(), rssAnonKb());
    return {s, peak};
}

void exec(sqlite3* h, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
}

// A project database of about mb megabytes: records with their points,
// annotations and labels, written in an order that scatters the indexes as
// entering records one after another does.
void generate(const QString& path, int mb)
{
    data::createDatabase(path, data::DbKind::Project);
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    db::registerCollations(h);
    exec(h, "PRAGMA synchronous=OFF");
    exec(h, "PRAGMA journal_mode=OFF");
    const int records = 400;
    exec(h, "BEGIN");
    for (int id = 1; id <= records; ++id) {
        const QByteArray sql =
            QStringLiteral("INSERT INTO E1 (ID,KEN,KOM,AKT) VALUES (%1,'SCHNITT %1','Kommentar zum Schnitt %1',0)")
                .arg(id)
                .toUtf8();
        exec(h, sql.constData());
    }
    exec(h, "COMMIT");
    sqlite3_stmt* point = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO E10 (ID,I1,KEN,KOM,RW,HW,H) VALUES (?,?,?,?,?,?,?)", -1, &point, nullptr);
    sqlite3_stmt* text = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO G1 (ID,IDOBJEKT,KEN,LFDNR,XP,YP,TXT,SA,SG,SF,SK,SU,FB,WI,ARX,ARY) "
                       "VALUES (?,11,0,?,?,?,?,'Arial',10,0,0,0,0,0,0,0)",
                       -1, &text, nullptr);
    const qint64 target = qint64(mb) * 1000 * 1000;
    for (int i1 = 1;; ++i1) {
        exec(h, "BEGIN");
        for (int id = 1; id <= records; ++id) {
            sqlite3_reset(point);
            sqlite3_bind_int(point, 1, id);
            sqlite3_bind_int(point, 2, i1);
            const QByteArray ken = QStringLiteral("BK %1/%2").arg(id).arg(i1).toUtf8();
            sqlite3_bind_text(point, 3, ken.constData(), -1, SQLITE_TRANSIENT);
            const QByteArray kom =
                QStringLiteral("Bohrung %1 des Schnitts %2, Ansatzpunkt eingemessen").arg(i1).arg(id).toUtf8();
            sqlite3_bind_text(point, 4, kom.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(point, 5, 4512000.0 + id * 13.7 + i1);
            sqlite3_bind_double(point, 6, 5412000.0 + id * 7.3 + i1);
            sqlite3_bind_double(point, 7, 100.0 + (i1 % 50) * 0.1);
            sqlite3_step(point);
            sqlite3_reset(text);
            sqlite3_bind_int(text, 1, id);
            sqlite3_bind_int(text, 2, i1);
            sqlite3_bind_double(text, 3, id * 1.5);
            sqlite3_bind_double(text, 4, i1 * 0.5);
            const QByteArray t = QStringLiteral("Schluff, sandig, schwach tonig, steif (%1)").arg(i1).toUtf8();
            sqlite3_bind_text(text, 5, t.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(text);
        }
        exec(h, "COMMIT");
        if (i1 % 20 == 0 && QFileInfo(path).size() >= target)
            break;
    }
    sqlite3_finalize(point);
    sqlite3_finalize(text);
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
    const auto projectCheck = [](const QString& shown) {
        return [shown](int fd) { data::geschriebenPruefen(fd, data::DbKind::Project, shown); };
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
                "save",
                [&](bool c) {
                    db::replaceFileAtomically(project, work,
                                              c ? sys::WrittenCheck(projectCheck(work)) : sys::WrittenCheck());
                },
                reference);
            report(
                "fresh copy",
                [&](bool c) {
                    db::copyOverDatabase(project, work,
                                         c ? sys::WrittenCheck(projectCheck(project)) : sys::WrittenCheck());
                },
                reference);
            report(
                "compaction",
                [&](bool c) {
                    db::compactInto(work, compacted,
                                    c ? sys::WrittenCheck(projectCheck(compacted)) : sys::WrittenCheck());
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
