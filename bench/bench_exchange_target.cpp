// Export of 1 and of 100 small records from the open project into another
// project of about 150 MB through the exchange dialog, beside one check of
// that project as the export makes it. Each command checks its target once:
// a few records cost at most 1.5 x (one check) + 1 s.

#include "common/Installation.h"
#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "data/Schema.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ListBox.h"
#include "shell/RecordInput.h"
#include "shell/frmEXPIMP.h"
#include "shell/frmMAIN.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kTargetRecords = 2400;
constexpr int kRowsPerTargetRecord = 1000;

void run(db::Connection& c, const char* sql)
{
    if (sqlite3_exec(c.handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(c.handle()));
}

// The target: records with many points each, about 150 MB.
void fillTarget(db::Connection& c)
{
    run(c, "BEGIN");
    sqlite3_stmt* e1 = nullptr;
    sqlite3_stmt* e3 = nullptr;
    sqlite3_prepare_v2(c.handle(), "INSERT INTO E1 (ID,KEN,KOM,AKT) VALUES (?,?,'Bestand',0)", -1, &e1, nullptr);
    sqlite3_prepare_v2(c.handle(),
                       "INSERT INTO E3 (ID,I1,I2,KEN,RW,HW,H) VALUES (?,?,?,'Messpunkt',4512300.5,5345800.25,?)", -1,
                       &e3, nullptr);
    for (int r = 0; r < kTargetRecords; ++r) {
        const int id = 1000 + r;
        const QByteArray ken = "Z" + QByteArray::number(r);
        sqlite3_bind_int(e1, 1, id);
        sqlite3_bind_text(e1, 2, ken.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(e1);
        sqlite3_reset(e1);
        for (int i = 0; i < kRowsPerTargetRecord; ++i) {
            sqlite3_bind_int(e3, 1, id);
            sqlite3_bind_int(e3, 2, i / 100);
            sqlite3_bind_int(e3, 3, i % 100);
            sqlite3_bind_double(e3, 4, 300.0 + i % 40);
            sqlite3_step(e3);
            sqlite3_reset(e3);
        }
    }
    sqlite3_finalize(e1);
    sqlite3_finalize(e3);
    run(c, "COMMIT");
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
        fillTarget(c);
    }
    const double mb = QFileInfo(target).size() / 1e6;

    // One check of the target as the export makes it (by its name, every
    // page and index, then the tables), apart from the check's memory of
    // files it found sound, so that the export's own check is measured too.
    double check = 0;
    for (int n = 0; n < 2; ++n) { // the faster of two
        QElapsedTimer t;
        t.start();
        db::Connection c;
        c.open(target, db::OpenMode::ReadOnly);
        c.checkIntegrity(db::Connection::Check::Full);
        const db::Problem p = data::schemaMangel(c, data::DbKind::Project, target);
        if (p.number) {
            std::fprintf(stderr, "target not sound: %s\n", qPrintable(p.text));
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
    const double bound = 1.5 * check + 1000;
    std::printf("target %.0f MB; one check: %.0f ms\n", mb, check);
    std::printf("export of 1 record: %.0f ms (target < %.0f ms: %s)\n", one, bound, one < bound ? "met" : "MISSED");
    std::printf("export of 100 records: %.0f ms (%.1f ms per record beyond one check)\n", hundred,
                (hundred - check) / 100);
    std::printf("%d records arrived\n", copied);
    d.Form_Unload();
    main.mnuBEENDEN_Click();
    return copied == 101 ? 0 : 1;
}
