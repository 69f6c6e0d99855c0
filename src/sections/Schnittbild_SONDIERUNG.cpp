// A dynamic probing on the section: its blow counts as a staircase beside
// its station, read from the probing database VUNO.mdb.

#include "sections/Schnittbild_Zeichnung.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"
#include "sections/Darstellungsoptionen.h"

namespace sections {

void Schnittbild::VUNO(int16_t I3, float L, int16_t NR, int16_t FARBE, float SM)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    // Every blow count is divided by the scale.
    if (massstabUngueltig(SM, QStringLiteral("SM")))
        return;
    // The record's rows, options and the probing database's accessors, read
    // and opened once a drawing.
    std::shared_ptr<TeskaroZugriffe> nurDiesesObjekt;
    TeskaroZugriffe& z = TeskaroZugriffe::von(zeichnetGerade_ ? teskaro_ : nurDiesesObjekt);
    const auto* vuno = TeskaroZugriffe::oeffnen(*this, z.vuno, QStringLiteral("VUNO"), {"E1", "E2"});
    if (!vuno)
        return;
    clsDATEN &e1 = *vuno->at(0), &e2 = *vuno->at(1);

    const QString I1 = QStringLiteral("I1");
    vb::Guard g(QStringLiteral("Sub VUNO, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    QString KEN, RSTYP;
    float VP = 0, VTH = 0, VTV = 0, H = 0, UF = 0;
    bool gefunden = false;
    QList<float> Z, N10;
    const QString sE5 = QStringLiteral("E5");
    g([&] {
        z.werte.T(*daten.E5, sE5, I1, NR, QStringLiteral("KEN"), KEN);
        z.werte.S(*daten.E5, sE5, I1, NR, QStringLiteral("H"), H);
    });
    g([&] {
        int32_t id = 0;
        gefunden = TeskaroZugriffe::suchen(*this, z.vuno, e1, KEN, id);
        e2.ESPIDW(id);
    });
    g([&] {
        const QString sA2 = QStringLiteral("A2"), sI3 = QStringLiteral("I3");
        z.werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VP"), VP);
        z.werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VTH"), VTH);
        z.werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VTV"), VTV);
    });
    // The readings that have rows, in the order of their numbers: a gap in
    // the numbering is no reading at depth 0.
    g([&] {
        if (!gefunden)
            return;
        e1.DTVT(QStringLiteral("RSTYP"), RSTYP);
        e1.DTVS(QStringLiteral("UF"), UF);
        int16_t mini = 0, maxi = 0, an = 0;
        e2.INDEX(mini, maxi, an, I1);
        Z = QList<float>(an, 0.0f);
        N10 = QList<float>(an, 0.0f);
        if (an > 0 && !(e2.DTVSF(QStringLiteral("Z"), Z, I1) && e2.DTVSF(QStringLiteral("N10"), N10, I1))) {
            Z.clear();
            N10.clear();
        }
    });
    if (g.cancelled())
        return;

    const float x0 = L + VP * MX;
    g([&] {
        b->SCHRIFTEINSTELLUNGEN(QString(), 7);
        b->LINIENEINSTELLUNGEN();
    });
    if (!Z.isEmpty()) {
        // Element -1 is the anchor: the axis at the probing's top.
        const int n = int(Z.size()) - 1;
        SingleFeld x, h;
        g([&] {
            x.ReDim(-1, n);
            h.ReDim(-1, n);
            x(-1) = x0;
            h(-1) = H;
            for (int i = 0; i <= n; ++i) {
                h(i) = H - Z.at(i);
                x(i) = x0 + (UF * N10.at(i) / SM) * MX;
            }
        });
        g([&] {
            b->EPTYP(5);
            b->POLYGON(x, h, 0, FARBE, 0, QString(), 0, 0, true);
        });
        g([&] { b->EPTYP(0); });
        g([&] {
            SingleFeld ax{x0, x0}, ay{h(0), h(n)};
            b->POLYGON(ax, ay);
        });
    }
    g([&] { objektMarke(L, YMAX - 5 * MY, 4, FARBE); });
    if (VP != 0) {
        g([&] { objektMarke(L, H, 4, FARBE); });
        g([&] { objektPfeil(L, H, x0, H); });
    }
    if (!z.e9_2) {
        int16_t BOKEN = 0, BODAT = 0;
        g([&] {
            daten.E9_2->ETABELLE(QStringLiteral("E9_2"));
            daten.E9_2->DTVI(QStringLiteral("BOKEN"), BOKEN);
            daten.E9_2->DTVI(QStringLiteral("BODAT"), BODAT);
        });
        z.e9_2 = std::make_pair(BOKEN, BODAT);
    }
    const auto [BOKEN, BODAT] = *z.e9_2;
    if (BOKEN != 1)
        return;
    g([&] { objektKennung(L, VTH, VTV, KEN); });
    if (BODAT == 1)
        g([&] { objektZeile(L, VTH, VTV, 8, RSTYP); });
}

} // namespace sections
