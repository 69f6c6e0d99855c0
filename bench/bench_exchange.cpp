// Export of 20 records, each with 1,000 rows in every grid table, from the
// open project into another project's database through the exchange dialog.
// Target: under 5 s.

#include "common/Installation.h"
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
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRecords = 20;
constexpr int kRows = 1000;

// Gives each record one E1 row and kRows rows in each of E3, E4, E5, E6, E10 and E8, so 20 records
// make 120,000 grid rows. IDs run from 100 to 119 and KEN from X0 to X19; main selects the records
// by that X.
void fill(db::Connection& c)
{
    // One transaction spans all the inserts; otherwise SQLite would commit each of them
    // separately.
    c.execute(QStringLiteral("BEGIN"));
    for (int r = 0; r < kRecords; ++r) {
        const int id = 100 + r;
        c.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[KOM],[AKT]) VALUES (%1,'X%2','Messreihe %2',false)")
                      .arg(id)
                      .arg(r));
        for (int i = 0; i < kRows; ++i) {
            // I1 and I2 split the row number, so the pair stays unique within a record: i = 437
            // gives I1 = 43, I2 = 7 and H = 337.
            c.execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (%1,%2,%3,'P',"
                                     "4512300.5,5345800.25,%4)")
                          .arg(id)
                          .arg(i / 10)
                          .arg(i % 10)
                          .arg(300 + i % 40));
            for (const char* t : {"E4", "E5", "E6", "E10"})
                c.execute(QStringLiteral("INSERT INTO [%1] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (%2,%3,'B%3',"
                                         "4512300.5,5345800.25,301.5)")
                              .arg(QLatin1String(t))
                              .arg(id)
                              .arg(i));
            c.execute(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (%1,%2,0,0,0,%2)")
                          .arg(id)
                          .arg(i));
        }
    }
    c.execute(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const fixtures::SampleLayout L = installSample(tmp);
    {
        // The block ends this connection's lifetime before the main form loads.
        db::Connection c;
        c.open(L.projectDb);
        fill(c);
    }
    // The dialog is given the target's folder, not the database file.
    const QString other = sys::parentFolder(emptyProject(L, QStringLiteral("ZIEL")));

    NoParts teile;
    frmMAIN main(teile);
    if (!main.Form_Load())
        return 1;
    frmEXPIMP d(&main);
    d.Form_Load();
    d.dirEXP_Change(other);
    // Selecting happens before the timer starts, so only the export click is measured.
    for (int i = 0; i < d.lstIMP->ListCount(); ++i)
        if (d.lstIMP->List(i).startsWith(QLatin1Char('X')))
            d.lstIMP->setSelected(i, true);
    QElapsedTimer t;
    t.start();
    d.cmdEXP_Click();
    const double ms = t.nsecsElapsed() / 1e6;
    // The time is only printed: a missed target still returns 0.
    std::printf("export of %d records x %d rows in 7 tables: %.0f ms (target < 5000 ms), %d entries in the target\n",
                kRecords, kRows, ms, d.lstEXP->ListCount());
    d.Form_Unload();
    main.mnuBEENDEN_Click();
    return 0;
}
