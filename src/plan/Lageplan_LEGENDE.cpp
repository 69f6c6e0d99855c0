// The site plan's legend: its column beside the plan's top right corner, the
// numbering rows, and the rows the objects add.

#include "plan/Lageplan_Zeichnung.h"

namespace plan {

void Lageplan::legendenText(Zeichnung& z, float rr, const QString& t)
{
    z.g([&] {
        z.b.SCHRIFTEINSTELLUNGEN({}, 7);
        z.b.TEXT(z.x0, z.zeileY(rr), t, 1, 0, 0, 1);
    });
    legende_ << QStringLiteral("%1:%2").arg(double(rr)).arg(t.trimmed());
}

void Lageplan::legendenSymbol(Zeichnung& z, float rr, int16_t PSTYP)
{
    z.g([&] {
        SingleFeld X{z.x0}, Y{z.zeileY(rr)};
        z.b.POLYGON(X, Y, 1, PSTYP);
    });
}

void Lageplan::nummernLegende(Zeichnung& z)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    z.x0 = z.XMAX - 23 * z.MX;
    z.r = 9;
    const float x0 = z.x0, MX = z.MX;
    // The input page captions its numbering with "= ...", the site plan without.
    const QString punktnummer =
        z.e.EINGABESEITE ? QStringLiteral("    = Punktnummern") : QStringLiteral("     Punktnummer");
    const QString seitennummer =
        z.e.EINGABESEITE ? QStringLiteral("    = Seitennummern") : QStringLiteral("     Seitennummer");
    g([&] { b.SCHRIFTEINSTELLUNGEN({}, 7); });
    g([&] { b.TEXT(x0, z.zeileY(9), punktnummer, 1, 0, 0, 1); });
    legende_ << QStringLiteral("9:") + punktnummer.trimmed();
    z.r = 12;
    g([&] { b.TEXT(x0, z.zeileY(z.r), seitennummer, 1, 0, 0, 1); });
    legende_ << QStringLiteral("12:") + seitennummer.trimmed();
    g([&] { b.LINIENEINSTELLUNGEN(); });
    g([&] {
        SingleFeld X{x0, x0 - 10 * MX}, Y{z.zeileY(z.r - 1.5f), z.zeileY(z.r - 1.5f)};
        b.POLYGON(X, Y, 0, 0, 0, QStringLiteral("0"), 10);
        b.POLYGON(X, Y, 0, 0, 2);
    });
    z.r = 16;
}

} // namespace plan
