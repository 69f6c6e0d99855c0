// A point mark on the section: a triangle at its station under the plot's
// top edge and one at its height, its label and, on request, its comment.

#include "sections/Schnittbild.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"

namespace sections {

void Schnittbild::PUNKTMARK(int16_t I3, float L, int16_t NR, int16_t FARBE, const vb::Variant& H)
{
    if (!flaeche())
        return;
    vb::Guard g(QStringLiteral("Sub PUNKTMARK, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    const QString sI1 = QStringLiteral("I1"), sI3 = QStringLiteral("I3");
    g([&] { objektMarke(L, YMAX - 5 * MY, 5, FARBE); });
    g([&] { objektMarke(L, H.toSingle(), 5, FARBE); });
    float VTH = 0, VTV = 0;
    QString KEN;
    g([&] {
        daten.A2->ETABELLE(QStringLiteral("A2"));
        daten.A2->DTVS(QStringLiteral("VTH"), VTH, sI3, I3);
        daten.A2->DTVS(QStringLiteral("VTV"), VTV, sI3, I3);
        daten.E10->ETABELLE(QStringLiteral("E10"));
        daten.E10->DTVT(QStringLiteral("KEN"), KEN, sI1, NR);
    });
    // The label is always drawn: the point marks have no label switch.
    g([&] { objektKennung(L, VTH, VTV, KEN); });
    int16_t BODAT = 0;
    g([&] {
        daten.E9_5->ETABELLE(QStringLiteral("E9_5"));
        daten.E9_5->DTVI(QStringLiteral("BODAT"), BODAT);
    });
    if (BODAT != 1)
        return;
    g([&] {
        QString KOM;
        daten.E10->DTVT(QStringLiteral("KOM"), KOM, sI1, NR);
        if (KOM.size() > 12)
            KOM = KOM.left(12) + QStringLiteral("...");
        objektZeile(L, VTH, VTV, 8, KOM);
    });
}

} // namespace sections
