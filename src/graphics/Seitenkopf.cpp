#include "graphics/Seitenkopf.h"

#include "data/RunState.h"
#include "graphics/VersionInfo.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QDateTime>

namespace graphics {

namespace {
double heute() { return QDate(1899, 12, 30).daysTo(QDate::currentDate()); }
double jetzt() { return QTime(0, 0).msecsTo(QTime::currentTime()) / 86400000.0; }
} // namespace

void zeichnen(clsKOPFFUSS& k, vb::Guard& g, ui::DrawTarget* fenster, int16_t MODE, const Angaben& a)
{
    // On the window the page itself is the frame: maximised in the main
    // window it spans the main window's width.
    g([&] {
        if (MODE == 0)
            k.AUSGABEOBJEKT(fenster, fenster);
        else
            k.AUSGABEOBJEKT(&ui::printer(), &ui::printer());
    });
    g([&] { k.BEARBEITER(a.BEARBEITER); });
    g([&] { k.COPYRIGHT(graphics::kLegalCopyright); });
    g([&] { k.EBOKFS(a.BOKFS); });
    g([&] { k.KENNZEICHNUNG(vb::Variant(a.KEN)); });
    g([&] { k.DATUM(heute()); });
    g([&] { k.KOMMENTAR(a.KOM); });
    g([&] { k.RANDABSTAND(15); });
    if (MODE == 0) {
        g([&] { k.RANDABSTAND(QStringLiteral("oben"), 7.5f); });
        g([&] { k.RANDABSTAND(QStringLiteral("unten"), 7.5f); });
    }
    g([&] { k.SEITE(a.SEITE); });
    g([&] { k.SEITENANZAHL(a.SEITENANZAHL); });
    g([&] { k.PROGRAMMIERER(graphics::kLegalTrademarks); });
    g([&] { k.PROJEKT(data::runState().PROJEKT); });
    g([&] { k.UEBERSCHRIFT(graphics::kProductName); });
    g([&] { k.UHRZEIT(jetzt()); });
    g([&] { k.KOPFFUSSZEILE(); });
}

} // namespace graphics
