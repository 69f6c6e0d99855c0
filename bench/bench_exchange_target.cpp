// Export of 1 and of 100 small records from the open project into another
// project of about 150 MB through the exchange dialog. The export checks its
// target once for each command; beside it, measured in the same run, the
// sqlite3 shell's integrity_check of that project over a memory mapping (the
// mapped check). A few records cost at most 1.5 x (mapped check) + 1 s; the
// run fails where they do not.
//
// The target's index IX_E3 (ID, I1, I2) is scattered over the whole file: its
// points belong to random records under random numbers, so the index order
// has nothing to do with the rowid order and a check that walks the index
// jumps between table pages anywhere in the file, as in a project entered and
// changed over years. The run prints how many steps along that index jump
// more than 100000 rows.

#include "common/Floors.h"
#include "common/Installation.h"
#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "data/Schema.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHold.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ListBox.h"
#include "platform/vb/Errors.h"
#include "shell/RecordInput.h"
#include "shell/frmEXPIMP.h"
#include "shell/frmMAIN.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int kTargetRecords = 2400;
constexpr qint64 kTargetBytes = 150 * 1000 * 1000;

void run(db::Connection& c, const char* sql)
{
    if (sqlite3_exec(c.handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(c.handle()));
}

// The target: kTargetRecords records, and small points of random records
// under random numbers, written in random order, until it holds about
// 150 MB: many rows, so that the index is far larger than the check's cache.
void fillTarget(db::Connection& c, const QString& path)
{
    run(c, "PRAGMA synchronous=OFF");
    run(c, "BEGIN");
    run(c, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                          "INSERT INTO E1 (ID,KEN,KOM,AKT) SELECT 1000 + i, 'Z' || i, 'Bestand', 0 FROM n")
               .arg(kTargetRecords - 1)
               .toUtf8()
               .constData());
    run(c, "COMMIT");
    const QByteArray points =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                       "INSERT INTO E3 (ID,I1,I2,KEN,RW,HW,H) SELECT 1000 + abs(random() %% %1), "
                       "abs(random() %% 32768), abs(random() %% 32768), 'P', 4512300 + i %% 997, "
                       "5345800 + i %% 991, 300 + i %% 40 FROM n ORDER BY random()")
            .arg(kTargetRecords)
            .replace(QStringLiteral("%%"), QStringLiteral("%"))
            .toUtf8();
    while (QFileInfo(path).size() < kTargetBytes)
        run(c, points.constData());
}

// The source: 101 small records, X0 to X100, each with a few points.
void fillSource(db::Connection& c)
{
    run(c, "BEGIN");
    for (int r = 0; r <= 100; ++r) {
        const int id = 100 + r;
        c.execute(
            QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[KOM],[AKT]) VALUES (%1,'X%2','klein',false)").arg(id).arg(r));
        for (int i = 0; i < 20; ++i)
            c.execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (%1,0,%2,'P',"
                                     "4512300.5,5345800.25,301.5)")
                          .arg(id)
                          .arg(i));
    }
    run(c, "COMMIT");
}

double exportRecords(frmEXPIMP& d, int from, int to)
{
    d.lstIMP->setListIndex(-1);
    for (int i = 0; i < d.lstIMP->ListCount(); ++i) {
        const QString e = d.lstIMP->List(i);
        for (int r = from; r <= to; ++r)
            if (e.startsWith(QStringLiteral("X%1 (").arg(r)))
                d.lstIMP->setSelected(i, true);
    }
    QElapsedTimer t;
    t.start();
    d.cmdEXP_Click();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString sqlite3Shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3Shell.isEmpty()) {
        std::fprintf(stderr, "bench_exchange_target: the sqlite3 shell is not installed; the bound is measured with "
                             "it (Debian: apt-get install sqlite3, as scripts/setup.sh does)\n");
        return 2;
    }
    QTemporaryDir tmp;
    const fixtures::SampleLayout L = installSample(tmp);
    {
        db::Connection c;
        c.open(L.projectDb);
        fillSource(c);
    }
    const QString target = emptyProject(L, QStringLiteral("ZIEL"));
    const QString other = sys::parentFolder(target);
    {
        db::Connection c;
        c.open(target);
        fillTarget(c, target);
    }
    const double mb = QFileInfo(target).size() / 1e6;

    double mapped = 0;
    std::pair<qint64, qint64> scatter;
    try {
        scatter = floors::indexScatter(target, "SELECT rowid FROM E3 INDEXED BY IX_E3 ORDER BY ID, I1, I2");
        mapped = floors::mappedCheck(sqlite3Shell, target) * 1000;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    // One check of the target as the export makes it: held under SQLite's
    // shared lock, read through that descriptor.
    double check = 0;
    for (int n = 0; n < 2; ++n) { // the faster of two
        QElapsedTimer t;
        t.start();
        db::DatabaseHold hold;
        if (hold.take(target, db::DatabaseHold::Level::Read, 30000) != db::DatabaseHold::Outcome::Held) {
            std::fprintf(stderr, "the target cannot be held\n");
            return 1;
        }
        try {
            data::gehaltenPruefen(hold.fd(), data::DbKind::Project, target);
        } catch (const vb::RuntimeError& e) {
            std::fprintf(stderr, "target not sound: %s\n", qPrintable(e.description()));
            return 1;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        check = n == 0 ? ms : std::min(check, ms);
    }

    NoParts teile;
    frmMAIN main(teile);
    if (!main.Form_Load())
        return 1;
    frmEXPIMP d(&main);
    d.Form_Load();
    d.dirEXP_Change(other);
    const int before = d.lstEXP->ListCount();
    const double one = exportRecords(d, 0, 0);
    const double hundred = exportRecords(d, 1, 100);
    const int copied = d.lstEXP->ListCount() - before;
    const double bound = 1.5 * mapped + 1000;
    std::printf("target %.0f MB; IX_E3: %lld of %lld steps along the index (%.1f %%) jump more than %lld rows\n", mb,
                static_cast<long long>(scatter.first), static_cast<long long>(scatter.second),
                scatter.second ? 100.0 * double(scatter.first) / double(scatter.second) : 0.0,
                static_cast<long long>(floors::kFar));
    std::printf("mapped check of the sqlite3 shell (median of %d): %.0f ms; the export's check alone: %.0f ms\n",
                floors::kRuns, mapped, check);
    std::printf("export of 1 record: %.0f ms (bound 1.5 x mapped check + 1 s = %.0f ms: %s)\n", one, bound,
                one <= bound ? "met" : "MISSED");
    std::printf("export of 100 records: %.0f ms (%.1f ms per record beyond one check)\n", hundred,
                (hundred - check) / 100);
    std::printf("%d records arrived\n", copied);
    d.Form_Unload();
    main.mnuBEENDEN_Click();
    return copied == 101 && one <= bound ? 0 : 1;
}
