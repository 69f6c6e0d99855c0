// Speed of the grid engine on a long measurement series: 10,000 rows of 8
// columns (running number, date, time, elapsed time and four values) pasted
// from the clipboard into a selection and refreshed (numbering, formats,
// elapsed time); then the grid is scrolled and painted at several places,
// counting the cells each paint draws. A year of 10-minute readings (52,560
// rows) is refreshed too. Not part of the tests: run it by hand.

#include "grid/clsFLX.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QDate>
#include <chrono>
#include <cstdio>

namespace {

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Packs its arguments as one list inside a single Variant, the form in which the setters of clsFLX
// below take their column settings.
vb::Variant L(std::initializer_list<vb::Variant> items) { return vb::Variant(vb::VariantList(items)); }
// Narrows to 16 bits so that the Variant holds an int16_t and not an int; v must therefore stay
// within -32768 to 32767.
vb::Variant I(int v) { return vb::Variant(int16_t(v)); }

// The widgets get form as their parent, so Qt deletes them with it. The order of the members
// matters: form must exist before the widgets are made, and flx, declared last, is destroyed
// first, while the widgets it was given still live.
struct Fenster {
    QWidget form;
    ui::FlexGrid* grid = new ui::FlexGrid(&form, QStringLiteral("msgFLX(0)"));
    ui::TextBox* txt = new ui::TextBox(&form, QStringLiteral("txtFLX(0)"));
    ui::ComboBox* cbo = new ui::ComboBox(&form, QStringLiteral("cboFLX(0)"));
    ui::PictureBox* pic = new ui::PictureBox(&form);
    clsFLX flx;

    Fenster()
    {
        ui::resizeTwips(&form, 9000, 4500);
        ui::placeTwips(grid, 60, 150, 5055, 2400);
        grid->setCols(8);
        // The window has to be visible, or processEvents() would later have no first paint to
        // time.
        form.show();
        flx.setEFLX(grid);
        flx.setETXT(txt);
        flx.setECBO(cbo);
        flx.setEPIC(pic);
        // From here on the lists hold eight entries, one for each column set above; a new column
        // needs an entry in all of them.
        flx.setELSB(L({10, 20, 15, 15, 15, 15, 15, 15}));
        flx.setELST1(L({"Nr", "Datum", "Zeit", "t", "W1", "W2", "W3", "W4"}));
        flx.setELST2(L({"", "", "", "[min]", "[m]", "[m]", "[-]", "[-]"}));
        flx.setELSTTT(L({"Nr", "Datum", "Uhrzeit", "Zeit seit Beginn", "W1", "W2", "W3", "W4"}));
        flx.setELSTYP(L({I(1), I(4), I(5), I(6), I(0), I(0), I(0), I(0)}));
        flx.setELFORMAT(L({"", "dd.mm.yyyy", "hh:nn", "0", "0.000", "#0.00#", "#0", "0"}));
        flx.setELA(L({I(1), I(1), I(1), I(2), I(2), I(2), I(2), I(2)}));
        flx.SCHRIFTEINSTELLUNGEN(QString(), 8);
        flx.BESCHRIFTEN();
    }
};

// Rows of readings every 10 minutes from 1 March 2004, German number forms.
QString reihe(int n)
{
    QString s;
    // Room for the whole text at once: a row needs at most 42 characters even with n = 52560, so
    // the string does not have to grow while it is filled.
    s.reserve(n * 64);
    const QDate start(2004, 3, 1);
    for (int i = 0; i < n; ++i) {
        // Splits the running minutes into day and time of day: i = 150 gives 1500 minutes, so one
        // day on (2 March) and m = 60, written "1:00". The minutes are padded to two digits, the
        // hours are not.
        const int minutes = i * 10;
        const QDate d = start.addDays(minutes / 1440);
        const int m = minutes % 1440;
        // The two tabs in a row after the time leave the fourth cell empty, since the elapsed time
        // is worked out by the refresh.
        s += QString::number(i) + QLatin1Char('\t') + d.toString(QStringLiteral("d.M.yyyy")) + QLatin1Char('\t') +
             QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0')) + QLatin1Char('\t') +
             QLatin1Char('\t') + QStringLiteral("%1,%2").arg(12 + i % 7).arg(i % 1000) + QLatin1Char('\t') +
             QStringLiteral("0,%1").arg(i % 97) + QLatin1Char('\t') + QString::number(i % 50) + QLatin1Char('\t') +
             QString::number(i % 3) + QStringLiteral("\r\n");
    }
    return s;
}

void einfuegenUndAktualisieren(int n, const char* was)
{
    Fenster f;
    const QString text = reihe(n);
    // Row 0 holds the headings, so n readings need n + 1 rows. The selection then runs from row 1,
    // column 0 to row n, column 7, exactly the shape of the pasted text.
    f.grid->setRows(1 + n);
    f.grid->setRow(1);
    f.grid->setCol(0);
    f.grid->setRowSel(n);
    f.grid->setColSel(7);
    sys::setClipboardText(text);

    const auto t0 = Uhr::now();
    f.flx.EINFUEGEN(-1);
    const auto t1 = Uhr::now();
    f.flx.AKTUALISIEREN();
    const auto t2 = Uhr::now();
    // Handles the paint events still pending after paste and refresh, which makes t3 - t2 the
    // first paint.
    QApplication::processEvents();
    const auto t3 = Uhr::now();
    std::printf("%-28s paste %8.1f ms   refresh %8.1f ms   paste + refresh %8.1f ms   first paint %6.1f ms\n", was,
                ms(t1 - t0), ms(t2 - t1), ms(t2 - t0), ms(t3 - t2));
    std::printf("%-28s row %d: %s | %s | %s | %s | %s | %s\n", "", n, qPrintable(f.grid->TextMatrix(n, 0)),
                qPrintable(f.grid->TextMatrix(n, 1)), qPrintable(f.grid->TextMatrix(n, 2)),
                qPrintable(f.grid->TextMatrix(n, 3)), qPrintable(f.grid->TextMatrix(n, 4)),
                qPrintable(f.grid->TextMatrix(n, 5)));

    if (n != 10000)
        return;
    // Scrolling: each paint draws the cells in view, wherever the view is.
    int sichtbar = 0;
    // Counted before any scrolling, with the view still at the top; the limit of 40 rows would
    // find nothing further down.
    for (int r = 0; r < f.grid->Rows() && r < 40; ++r)
        if (f.grid->RowIsVisible(r))
            for (int c = 0; c < 8; ++c)
                sichtbar += f.grid->ColIsVisible(c) ? 1 : 0;
    double summe = 0;
    int groesste = 0, bilder = 0;
    // Stops at rows 1, 251, ... 9751, which makes 40 paints for n = 10000.
    for (int top = 1; top < n; top += 250) {
        f.grid->setTopRow(top);
        f.flx.BESCHRIFTEN();
        const auto a = Uhr::now();
        // grab() paints the widget at once instead of queueing an update, so the paint falls
        // between the two clock readings; the labelling above stays outside.
        f.grid->viewport()->grab();
        summe += ms(Uhr::now() - a);
        groesste = std::max(groesste, f.grid->paintedCells());
        ++bilder;
    }
    std::printf("%-28s %d paints while scrolling: %.2f ms each, at most %d cells drawn (%d cells in view)\n",
                "scrolling 10,000 rows", bilder, summe / bilder, groesste, sichtbar);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when QApplication is constructed, so this comes first. A
    // platform already set in the environment is kept, to watch the run on a real screen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Must match the decimal commas that reihe() writes.
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    einfuegenUndAktualisieren(10000, "10,000 rows x 8 columns");
    einfuegenUndAktualisieren(52560, "52,560 rows x 8 columns");
    return 0;
}
