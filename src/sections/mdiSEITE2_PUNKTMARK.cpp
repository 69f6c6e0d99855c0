// A point mark on the section: a triangle at its station under the plot's
// top edge and one at its height, its label and, on request, its comment.

#include "sections/mdiSEITE2.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"

void mdiSEITE2::PUNKTMARK(int16_t I3, float L, int16_t NR, int16_t FARBE, const vb::Variant& H)
{
    if (!BILDOBJEKT())
        return;
    vb::Guard g(QStringLiteral("Sub PUNKTMARK, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    const QString sI1 = QStringLiteral("I1"), sI3 = QStringLiteral("I3");
    g([&] { objektMarke(L, YMAX - 5 * MY, 5, FARBE); });
    g([&] { objektMarke(L, H.toSingle(), 5, FARBE); });
    float VTH = 0, VTV = 0;
    QString KEN;
    g([&] {
        A2->ETABELLE(QStringLiteral("A2"));
        A2->DTVS(QStringLiteral("VTH"), VTH, sI3, I3);
        A2->DTVS(QStringLiteral("VTV"), VTV, sI3, I3);
        E10->ETABELLE(QStringLiteral("E10"));
        E10->DTVT(QStringLiteral("KEN"), KEN, sI1, NR);
    });
    // The label is always drawn: the point marks have no label switch.
    g([&] { objektKennung(L, VTH, VTV, KEN); });
    int16_t BODAT = 0;
    g([&] {
        E9_5->ETABELLE(QStringLiteral("E9_5"));
        E9_5->DTVI(QStringLiteral("BODAT"), BODAT);
    });
    if (BODAT != 1)
        return;
    g([&] {
        QString KOM;
        E10->DTVT(QStringLiteral("KOM"), KOM, sI1, NR);
        if (KOM.size() > 12)
            KOM = KOM.left(12) + QStringLiteral("...");
        objektZeile(L, VTH, VTV, 8, KOM);
    });
}
