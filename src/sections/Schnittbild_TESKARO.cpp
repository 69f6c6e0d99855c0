// A borehole on the section: its log with the side columns that the
// borehole-log options switch on, the station mark, the arrow to a shifted
// log and the label.

#include "sections/Schnittbild_Zeichnung.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "logs/clsPROFIL.h"
#include "platform/vb/Errors.h"
#include "sections/Darstellungsoptionen.h"

#include <optional>

namespace sections {

namespace {

const QString kI1 = QStringLiteral("I1");
const QString kI3 = QStringLiteral("I3");

// The tables of the borehole database that the log and its columns read.
enum Tabelle { tE1, tE2, tE3, tE4, tE5, tE6, tE7, tE9, tE10, tE11, tAnzahl };
const char* const kTabellen[tAnzahl] = {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E9", "E10", "E11"};

} // namespace

void Schnittbild::TESKARO(int16_t I3, float L, int16_t NR, int16_t FARBE, bool ACAD)
{
    vb::Guard g(QStringLiteral("Sub TESKARO, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    if (!bild_)
        return;
    clsBILD& b = *bild_;

    // 1. accessors on the borehole database, opened at the drawing's first
    // borehole; without the database the boreholes are left out
    static_assert(tAnzahl == TeskaroZugriffe::kTabellen);
    std::shared_ptr<TeskaroZugriffe> nurDiesesObjekt;
    TeskaroZugriffe& z = TeskaroZugriffe::von(zeichnetGerade_ ? teskaro_ : nurDiesesObjekt);
    if (!z.da) {
        z.da = false;
        for (auto& d : z.t)
            d = std::make_unique<clsDATEN>();
        for (int i = 0; i < tAnzahl && (i == 0 || *z.da); ++i)
            g([&] {
                z.da = geschwisterOeffnen(*z.t[i], QStringLiteral("TESKARO"), QString::fromLatin1(kTabellen[i]));
            });
    }
    if (!*z.da)
        return;
    auto& t = z.t;

    // 2. the borehole there by its label; a label it does not know has no log
    QString ken;
    auto& werte = z.werte;
    const QString sE4 = QStringLiteral("E4"), sA2 = QStringLiteral("A2");
    g([&] { werte.T(*daten.E4, sE4, kI1, NR, QStringLiteral("KEN"), ken); });
    int32_t idT = 0;
    bool gefunden = false;
    if (const auto it = z.ids.constFind(ken); it != z.ids.constEnd()) {
        gefunden = it->has_value();
        idT = it->value_or(0);
    } else {
        g([&] { gefunden = geschwisterSuchen(*t[tE1], ken, idT); });
        z.ids.insert(ken, gefunden ? std::optional<int32_t>(idT) : std::nullopt);
    }
    for (auto& d : t)
        d->ESPIDW(idT);

    // 3. mx: the scale this drawing read from the picture record after
    // SKALEN; nothing writes it while the drawing runs.
    float VP = 0, H = 0;
    const float mx = MX;
    g([&] { werte.S(*daten.A2, sA2, kI3, I3, QStringLiteral("VP"), VP); });
    g([&] { werte.S(*daten.E4, sE4, kI1, NR, QStringLiteral("H"), H); });

    if (!z.optionen) {
        sections::OptionenE9_1 gelesen;
        g([&] { gelesen.lesen(*daten.E9_1); });
        z.optionen = gelesen;
    }
    const sections::OptionenE9_1& o = *z.optionen;
    const float x0 = L + VP * mx;

    if (gefunden) {
        // 4. the log object
        clsPROFIL profil;
        float ROK = 0;
        g([&] { t[tE1]->DTVS(QStringLiteral("ROK"), ROK); });
        g([&] { profil.EBOACAD(ACAD); });
        g([&] {
            auto& f = z.fenster;
            if (f) {
                profil.EclsBILD(&b, *f);
            } else {
                profil.EclsBILD(&b);
                f = profil.bildfenster();
            }
        });
        g([&] { profil.EH(H); });
        g([&] { profil.ETAV(false); });
        g([&] { profil.EOPTH(false); });
        g([&] { profil.EYB(H); });
        g([&] { profil.EROK(ROK); });
        // No pending messages here: the drawing must not be re-entered.

        // 5. left of the log: samples, groundwater, casing
        float D = -25;
        const auto spalte = [&](void (clsPROFIL::*glied)(clsDATEN&, ByRef<int16_t>, const data::Opt&), Tabelle tab) {
            g([&] { (profil.*glied)(*t[tab], int16_t(6), data::Opt(float(x0 + D * mx))); });
        };
        if (o.PROV == 1 && !g.cancelled()) {
            spalte(&clsPROFIL::PROBEN, tE4);
            D -= 25;
        }
        if (o.GWV == 1 && !g.cancelled()) {
            spalte(&clsPROFIL::GRUNDWASSER, tE3);
            D -= 25;
        }
        if (o.VV == 1 && !g.cancelled())
            spalte(&clsPROFIL::VERROHRUNG, tE7);

        // 6. soil-layer column
        g([&] {
            int16_t farben = o.FARBEN;
            profil.PROFIL(*t[tE2], o.SYMBOLE, farben, 0, 0, 0, 0, false, int16_t(6), data::Opt(float(x0)), 0, 0);
        });

        // 7. right of the log
        D = 40;
        const std::tuple<int16_t, void (clsPROFIL::*)(clsDATEN&, ByRef<int16_t>, const data::Opt&), Tabelle, float>
            rechts[] = {
                {o.STSV, &clsPROFIL::STANDARDSONDE, tE6, 40},     {o.TPV, &clsPROFIL::TASCHENPENETROMETER, tE5, 40},
                {o.KVV, &clsPROFIL::KORNVERTEILUNG, tE4, 60},     {o.BILDV, &clsPROFIL::BILDSAMKEIT, tE9, 40},
                {o.FDV, &clsPROFIL::FLACHDILATOMETER, tE11, 115}, {o.PRV, &clsPROFIL::PRESSIOMETER, tE10, 0}};
        for (const auto& [flag, glied, tab, weiter] : rechts) {
            if (flag != 1 || g.cancelled())
                continue;
            spalte(glied, tab);
            D += weiter;
        }
        profilBefundeMelden(ken, profil.befunde());
    }
    if (g.cancelled())
        return;

    // 8. station mark
    g([&] { objektMarke(L, YMAX - 5 * MY, 3, FARBE); });

    // 9. the true place and an arrow to the shifted log
    if (VP != 0) {
        g([&] { werte.S(*daten.E4, sE4, kI1, NR, QStringLiteral("H"), H); });
        g([&] { objektMarke(L, H, 3, FARBE); });
        g([&] { objektPfeil(L, H, x0, H); });
    }

    // 10. label
    float VTH = 0, VTV = 0;
    g([&] {
        werte.S(*daten.A2, sA2, kI3, I3, QStringLiteral("VTH"), VTH);
        werte.S(*daten.A2, sA2, kI3, I3, QStringLiteral("VTV"), VTV);
    });
    if (o.BOKEN == 1)
        g([&] { objektKennung(L, VTH, VTV, ken); });
}

} // namespace sections
