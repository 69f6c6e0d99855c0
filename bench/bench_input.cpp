// Speed of saving and opening a record through the real record input window
// on the sample project: 1,000 rows in each of the seven grids (sections,
// boreholes, probings, inclinometers, projections, hydrographs, point
// marks), or as many as the first argument asks for, to see how the times
// grow with the rows. Times the first save (new rows), a second save over
// the stored rows, and opening the record into a freshly loaded window.
// Targets: save and open under 1 s each. Not part of the tests: run it by
// hand.

#include "common/MainCommands.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "input/mdiEINGABE.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Set once in main() before the grids are filled. It must be at least 10, because enter() takes a
// remainder by kRows / 10.
int kRows = 1000;

// Row 0 keeps its headings, so record r lands in grid row r + 1. A list shorter than the grid is
// wide leaves the remaining columns as they are.
void fill(mdiEINGABE& w, int grid, const std::function<QStringList(int)>& row)
{
    ui::FlexGrid& g = *w.msgFLX[grid];
    g.setRows(kRows + 1);
    for (int r = 0; r < kRows; ++r) {
        const QStringList cells = row(r);
        for (int c = 0; c < cells.size(); ++c)
            g.setTextMatrix(r + 1, c, cells.at(c));
    }
    g.setEnabled(true);
}

// QString::number() writes six significant digits by default and turns to exponent form beyond
// that: 300.5 becomes "300,5", but 1000000 would become "1e+06".
QString n(double v) { return QString::number(v).replace(QLatin1Char('.'), QLatin1Char(',')); }

void enter(mdiEINGABE& w)
{
    w.txtKEN->setText(QStringLiteral("GROSS"));
    w.txtKOM->setText(QStringLiteral("%1 Zeilen je Tabelle").arg(kRows));
    w.txtRWMIN->setText(QStringLiteral("4512000"));
    w.txtRWMAX->setText(QStringLiteral("4513000"));
    w.txtHWMIN->setText(QStringLiteral("5345000"));
    w.txtHWMAX->setText(QStringLiteral("5346000"));
    w.cboBOS->setListIndex(1);
    // Sections of 10 points.
    fill(w, 0, [](int r) {
        // The first of ten rows carries number and name of the section, the nine after it just
        // coordinates: r = 10 starts S1 with 1010, 2010, 300, and r = 11 continues it with 1011,
        // 2011, 301.
        return r % 10 == 0 ? QStringList{QString::number(r / 10),
                                         QStringLiteral("S%1").arg(r / 10),
                                         "",
                                         n(1000 + r),
                                         n(2000 + r),
                                         n(300 + r % 10)}
                           : QStringList{"", "", "", n(1000 + r), n(2000 + r), n(300 + r % 10)};
    });
    // Name prefixes of grids 1 to 3, numbered from 1 (B1, DPH1, INK1), unlike the P and M names
    // below, which start at 0. The labels in grid 4 depend on this.
    const char* const placed[3] = {"B", "DPH", "INK"};
    for (int g = 1; g <= 3; ++g)
        fill(w, g, [&](int r) {
            QStringList row{QString::number(r), QStringLiteral("%1%2").arg(QLatin1String(placed[g - 1])).arg(r + 1)};
            // Grid 3 has one more column here, which moves the remark and the coordinates one to
            // the right.
            if (g == 3)
                row << QStringLiteral("1");
            row << QStringLiteral("Zeile %1").arg(r) << n(1000 + r) << n(2000 + r) << n(300);
            return row;
        });
    fill(w, 5, [](int r) {
        return QStringList{QString::number(r),
                           QStringLiteral("P%1").arg(r),
                           QStringLiteral("Wasserstand"),
                           "0",
                           "",
                           n(1000 + r),
                           n(2000 + r),
                           n(305),
                           n(304),
                           n(300)};
    });
    fill(w, 6, [](int r) {
        return QStringList{QString::number(r), QStringLiteral("M%1").arg(r), "", n(1000 + r), n(2000 + r), n(301)};
    });
    const char* const kinds[5] = {"TESKARO", "VUNO", "ZEP", "MILVANE", "Punktmarken"};
    fill(w, 4, [&](int r) {
        const int k = r % 5;
        // Spreads the references over the other grids instead of following the row order, and
        // always hits an existing row. With 1000 rows, r = 200 gives 1400 % 1000 = 400 and the
        // label B401; r = 3 gives P21.
        const int nr = (r * 7) % kRows;
        QString label;
        switch (k) {
        case 0: label = QStringLiteral("B%1").arg(nr + 1); break;
        case 1: label = QStringLiteral("DPH%1").arg(nr + 1); break;
        case 2: label = QStringLiteral("INK%1").arg(nr + 1); break;
        case 3: label = QStringLiteral("P%1, Wasserstand").arg(nr); break;
        default: label = QStringLiteral("M%1").arg(nr); break;
        }
        // The section name must exist in grid 0: with 1000 rows the remainder by 100 gives S0 to
        // S99, so r = 250 refers to S50.
        return QStringList{QStringLiteral("S%1").arg(r % (kRows / 10)), QString::number(r % 9), "",
                           QString::fromLatin1(kinds[k]), label};
    });
    // Called after all seven grids are filled, as the projections name entries of the others.
    w.ERGAENZEN();
}

// Counts the stored rows of one table for record 4, the id that main() saves under; the two
// numbers must change together.
int count(db::Connection& c, const char* table)
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID] FROM [%1] WHERE [ID]=4").arg(QLatin1String(table)), c);
    return rs.RecordCount();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Text that is no number is read as 0 and so ends up as 10 rows, the smallest size enter() can
    // work with.
    if (argc > 1)
        kRows = std::max(10, QByteArray(argv[1]).toInt());
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    int boxes = 0;
    // Confirms each box at once so that the run never waits, and counts them: a box during a save
    // or an open shows up in the last line of the output.
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        ++boxes;
        std::printf("box \"%s\": %s\n", qPrintable(r.title), qPrintable(r.text));
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });

    QTemporaryDir tmp;
    const fixtures::SampleLayout L = fixtures::buildSample(tmp.path(), {.user = QStringLiteral("BENCH")});
    // The program works on a scratch working copy.
    db::Connection cnn;
    cnn.open(L.projectDb);
    cnn.setScratchDurability(true);
    // A reference to the shared run state, filled before the first window is made and reset at the
    // end of main().
    data::RunState& rs = data::runState();
    rs.cnnX = &cnn;
    rs.PROJEKTSPFAD = L.projectsDir;
    rs.PROJEKT = L.project;
    rs.programFolder = L.programDir;
    rs.SPRACHE = 3;
    rs.DEZIMALPUNKT = QStringLiteral(",");

    FakeMainCommands befehle;
    auto w = std::make_unique<mdiEINGABE>(befehle);
    w->resize(1100, 760);
    w->show();
    w->Form_Load();
    enter(*w);

    int32_t id = 4;
    auto t0 = Uhr::now();
    const bool first = w->OK(id);
    const double save1 = ms(Uhr::now() - t0);
    // Nothing has been entered since the first save, so this one meets its own rows in the
    // database.
    t0 = Uhr::now();
    const bool second = w->OK(id);
    const double save2 = ms(Uhr::now() - t0);

    // A second window that has never seen the entered cells, so whatever it shows after OEFFNEN()
    // was loaded. The first one stays open as the reference for the comparison.
    auto w2 = std::make_unique<mdiEINGABE>(befehle);
    w2->resize(1100, 760);
    w2->show();
    w2->Form_Load();
    t0 = Uhr::now();
    w2->OEFFNEN(id);
    const double open = ms(Uhr::now() - t0);
    // What every click in a grid costs afterwards: the commit and completion.
    w2->msgFLX[6]->setRow(kRows / 2);
    w2->msgFLX[6]->setCol(2);
    t0 = Uhr::now();
    // Runs before the cells are compared, so a change that the click makes to a cell would show up
    // as a difference.
    w2->msgFLX_Click(6);
    const double click = ms(Uhr::now() - t0);

    // Compares as text, without the heading row, and takes the bounds from the first window. The
    // first difference is printed and ends the search: break leaves the columns, and the test of
    // same ends both outer loops.
    bool same = true;
    for (int i = 0; i < mdiEINGABE::kGrids && same; ++i)
        for (int r = 1; r < w->msgFLX[i]->Rows() && same; ++r)
            for (int c = 0; c < w->msgFLX[i]->Cols(); ++c)
                if (w->msgFLX[i]->TextMatrix(r, c) != w2->msgFLX[i]->TextMatrix(r, c)) {
                    std::printf("differs: grid %d row %d col %d: '%s' / '%s'\n", i, r, c,
                                qPrintable(w->msgFLX[i]->TextMatrix(r, c)),
                                qPrintable(w2->msgFLX[i]->TextMatrix(r, c)));
                    same = false;
                    break;
                }

    std::printf("record of %d rows in each of 7 grids (%d E3, %d E4, %d E5, %d E6, %d E7, %d E8, %d E10 rows)\n", kRows,
                count(cnn, "E3"), count(cnn, "E4"), count(cnn, "E5"), count(cnn, "E6"), count(cnn, "E7"),
                count(cnn, "E8"), count(cnn, "E10"));
    std::printf("save, new rows:          %8.1f ms (%s; target < 1000)\n", save1, first ? "saved" : "FAILED");
    std::printf("save, over stored rows:  %8.1f ms (%s; target < 1000)\n", save2, second ? "saved" : "FAILED");
    std::printf("open into a new window:  %8.1f ms (target < 1000); the same cells: %s\n", open, same ? "yes" : "NO");
    std::printf("click in a grid (completion): %5.1f ms\n", click);
    std::printf("boxes shown: %d\n", boxes);
    // The windows go first, while run state and connection are still valid; then the run state
    // drops its pointer to cnn, which is local to main().
    w2.reset();
    w.reset();
    rs = {};
    // Success means that both saves worked and the cells agree; slow times or boxes do not make
    // the run fail.
    return first && second && same ? 0 : 1;
}
