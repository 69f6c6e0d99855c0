#include "sections/clsBERECHNEN.h"

#include "data/clsDATEN.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ProgressBar.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Projektionen.h"

#include <memory>

namespace {

const QString kTitel = QStringLiteral("Auswerten/Neuberechnen");

// One accessor per table the evaluation touches.
struct Zugriffe {
    clsDATEN E8, E4, E5, E6, E7, E10, A2, A3, E9_1;

    Zugriffe()
    {
        E8.ETABELLE(QStringLiteral("E8"));
        E4.ETABELLE(QStringLiteral("E4"));
        E5.ETABELLE(QStringLiteral("E5"));
        E6.ETABELLE(QStringLiteral("E6"));
        E7.ETABELLE(QStringLiteral("E7"));
        E10.ETABELLE(QStringLiteral("E10"));
        A2.ETABELLE(QStringLiteral("A2"));
        A3.ETABELLE(QStringLiteral("A3"));
        E9_1.ETABELLE(QStringLiteral("E9_1"));
    }

    // The table that holds the objects of a projection kind (none for an
    // unknown kind).
    clsDATEN* objekte(int16_t kind)
    {
        switch (kind) {
        case sections::Bohrung: return &E4;
        case sections::Sondierung: return &E5;
        case sections::Inklinometer: return &E6;
        case sections::Pegel: return &E7;
        case sections::Punktmarke: return &E10;
        default: return nullptr;
        }
    }
};

// Writes A2 and A3 anew from E8 and resets E9_1. False at the first read or
// write that fails.
bool neuAufbauen(Zugriffe& z)
{
    const QString I1 = QStringLiteral("I1"), I2 = QStringLiteral("I2"), I3 = QStringLiteral("I3"),
                  I4 = QStringLiteral("I4"), KEN = QStringLiteral("KEN"), KENMG = QStringLiteral("KENMG");
    if (!z.A2.LOESCHEN() || !z.A3.LOESCHEN())
        return false;

    QList<int16_t> nummern;
    if (!sections::projektionsnummern(z.E8, nummern))
        return false;
    int16_t n = 0; // gauge counter: the A3 key I4
    for (const int16_t i3 : nummern) {
        sections::E8Zeile p;
        if (!sections::projektionLesen(z.E8, i3, p))
            return false;
        const int16_t seitenschnitt = p.I1, seite = p.I2, art = p.KEN, nr = p.NR;
        if (!z.A2.DVTI(I1, seitenschnitt, I3, i3) || !z.A2.DVTI(I2, seite, I3, i3) ||
            !z.A2.DVTI(QStringLiteral("KENEL"), art, I3, i3))
            return false;

        // A missing object row gives an empty label.
        QString label, reihe;
        if (clsDATEN* obj = z.objekte(art)) {
            if (!obj->DTVT(KEN, label, I1, nr))
                return false;
            if (art == sections::Pegel && !obj->DTVT(KENMG, reihe, I1, nr))
                return false;
        }
        const QString kenm = art == sections::Pegel ? label + QStringLiteral(", ") + reihe : label;
        if (!z.A2.DVTT(QStringLiteral("KENM"), kenm, I3, i3) || !z.A2.DVTS(QStringLiteral("VTH"), 0.0f, I3, i3) ||
            !z.A2.DVTS(QStringLiteral("VTV"), 0.0f, I3, i3) || !z.A2.DVTS(QStringLiteral("VP"), 0.0f, I3, i3))
            return false;

        if (art == sections::Pegel) {
            int16_t gtyp = 0;
            if (!z.A3.DVTI(I3, i3, I4, n) || !z.A3.DVTI(I1, seitenschnitt, I4, n) || !z.A3.DVTI(I2, seite, I4, n) ||
                !z.A3.DVTT(KEN, label, I4, n) || !z.A3.DVTT(KENMG, reihe, I4, n) ||
                !z.E7.DTVI(QStringLiteral("GTYP"), gtyp, I1, nr) || !z.A3.DVTI(QStringLiteral("GTYP"), gtyp, I4, n) ||
                !z.A3.DVTS(QStringLiteral("ZM"), 10.0f, I4, n) ||
                !z.A3.DVTS(QStringLiteral("QM"), gtyp == 2 ? 10.0f : 0.0f, I4, n))
                return false;
            if (n == 32767)
                vb::raise(vb::errOverflow);
            ++n;
        }
    }
    return sections::OptionenE9_1().schreiben(z.E9_1);
}

} // namespace

void clsBERECHNEN::fortschritt(float wert)
{
    if (pgb_)
        pgb_->setValue(wert);
}

bool clsBERECHNEN::BERECHNUNG()
{
    const QString prefix = vb::errorPrefix(vb::english(), vb::PrefixForm::Colon);
    std::unique_ptr<Zugriffe> z;
    vb::Guard vorbereitung(kTitel, prefix);
    vorbereitung([&] { fortschritt(0); });
    vorbereitung([&] { z = std::make_unique<Zugriffe>(); });
    vorbereitung([&] { fortschritt(5); });
    vorbereitung([&] { fortschritt(5); });
    if (vorbereitung.cancelled() || !z)
        return false;
    db::Connection* cnn = z->A2.connection();
    if (!cnn || !cnn->isOpen())
        return false;

    // Any failure inside ends the evaluation with False, OK or Cancel alike;
    // the transaction then takes every write of this run back.
    bool ok = false;
    vb::Guard lauf(kTitel, prefix);
    lauf([&] {
        db::Transaction tx(*cnn);
        if (!neuAufbauen(*z))
            return;
        tx.commit();
        ok = true;
    });
    if (!ok)
        return false;
    vorbereitung([&] { fortschritt(15); });
    return true;
}
