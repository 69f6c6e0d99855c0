#pragma once

// What a benchmark measures the program against: the plain tools doing the
// same work (cp, the sqlite3 shell), and how scattered a generated index is.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floors {

constexpr int kRuns = 3;

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median seconds of kRuns runs of a program, each after prepare; a run that
// fails, or whose last line of output is not expected where one is given,
// throws: a floor that did not do its work is no floor.
inline double timeTool(const QString& program, const QStringList& args, const std::function<void()>& prepare = {},
                       const QByteArray& expected = {})
{
    std::vector<double> times;
    for (int k = 0; k < kRuns; ++k) {
        if (prepare)
            prepare();
        QProcess p;
        const auto t0 = std::chrono::steady_clock::now();
        p.start(program, args);
        const bool finished = p.waitForFinished(-1);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        const QByteArray out = p.readAllStandardOutput().trimmed();
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
            (!expected.isNull() && out.split('\n').last() != expected)) {
            throw std::runtime_error(QStringLiteral("%1 %2 failed: %3%4")
                                         .arg(program, args.join(u' '), QString::fromUtf8(out.left(400)),
                                              QString::fromUtf8(p.readAllStandardError().left(400)))
                                         .toStdString());
        }
    }
    return median(times);
}

// The sqlite3 shell's integrity check of the database at path over a memory
// mapping of the whole file (the mapped check): median seconds.
inline double mappedCheck(const QString& sqlite3Shell, const QString& path)
{
    return timeTool(sqlite3Shell,
                    {QStringLiteral("-readonly"), path, QStringLiteral("PRAGMA mmap_size=4000000000;"),
                     QStringLiteral("PRAGMA integrity_check;")},
                    {}, QByteArrayLiteral("ok"));
}

// Of the steps from one row to the next in the order of selectRowids (the
// rowids of a table along one of its indexes), how many jump more than kFar
// rows, and how many there are. Random keys: about 1 - 2 x kFar / rows jump.
constexpr qint64 kFar = 100000;
inline std::pair<qint64, qint64> indexScatter(const QString& path, const char* selectRowids)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, selectRowids, -1, &st, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(h);
        sqlite3_close(h);
        throw std::runtime_error(std::string(selectRowids) + ": " + why);
    }
    qint64 steps = 0, jumps = 0, last = 0;
    for (bool first = true; sqlite3_step(st) == SQLITE_ROW; first = false) {
        const qint64 r = sqlite3_column_int64(st, 0);
        if (!first) {
            ++steps;
            jumps += std::abs(r - last) > kFar;
        }
        last = r;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return {jumps, steps};
}

} // namespace floors
