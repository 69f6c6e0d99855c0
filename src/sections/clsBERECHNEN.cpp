#include "sections/clsBERECHNEN.h"

#include "data/clsDATEN.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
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
    const QString I1 = QStringLiteral("I1"), KEN = QStringLiteral("KEN"), KENMG = QStringLiteral("KENMG");
    if (!z.A2.LOESCHEN() || !z.A3.LOESCHEN())
        return false;

    QList<sections::E8Zeile> projektionen;
    if (!sections::projektionenLesen(z.E8, projektionen))
        return false;
    // The new rows are appended whole, one insert each; a value the column
    // refuses is a run-time error.
    db::Connection& cnn = *z.A2.connection();
    const vb::Variant id(z.A2.ESPIDW());
    db::Recordset a2, a3;
    a2.open(QStringLiteral("SELECT [ID],[I3],[I1],[I2],[KENEL],[KENM],[VTH],[VTV],[VP] FROM [A2] WHERE [ID]=?"), cnn,
            {id});
    a3.open(QStringLiteral("SELECT [ID],[I4],[I3],[I1],[I2],[KEN],[KENMG],[GTYP],[ZM],[QM] FROM [A3] WHERE [ID]=?"),
            cnn, {id});
    auto zeile = [](db::Recordset& rs, const vb::VariantList& werte) {
        rs.AddNew();
        for (int i = 0; i < werte.size(); ++i)
            rs.setField(i, werte.at(i));
        rs.Update();
    };
    const vb::Variant null0(0.0f);
    int16_t n = 0; // gauge counter: the A3 key I4
    for (const sections::E8Zeile& p : projektionen) {
        const vb::Variant i3(p.I3);

        // A missing object row gives an empty label.
        QString label, reihe;
        if (clsDATEN* obj = z.objekte(p.KEN)) {
            if (!obj->DTVT(KEN, label, I1, p.NR))
                return false;
            if (p.KEN == sections::Pegel && !obj->DTVT(KENMG, reihe, I1, p.NR))
                return false;
        }
        const QString kenm = p.KEN == sections::Pegel ? label + QStringLiteral(", ") + reihe : label;
        zeile(a2, {id, i3, vb::Variant(p.I1), vb::Variant(p.I2), vb::Variant(p.KEN), vb::Variant(kenm), null0, null0,
                   null0});

        if (p.KEN == sections::Pegel) {
            int16_t gtyp = 0;
            if (!z.E7.DTVI(QStringLiteral("GTYP"), gtyp, I1, p.NR))
                return false;
            zeile(a3,
                  {id, vb::Variant(n), i3, vb::Variant(p.I1), vb::Variant(p.I2), vb::Variant(label), vb::Variant(reihe),
                   vb::Variant(gtyp), vb::Variant(10.0f), vb::Variant(gtyp == 2 ? 10.0f : 0.0f)});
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
