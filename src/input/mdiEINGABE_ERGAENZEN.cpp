// Completion of the grids from the sibling databases, numbering of sections
// and projections, and the choice lists built on double click.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Variant.h"

#include <cmath>

using vb::Variant;
using vb::VariantList;
using namespace eingabe;

namespace {

QString text(const Variant& v)
{
    if (v.isEmpty() || v.isNull())
        return QString();
    return v.toString();
}

// The whole-number value of a point number; empty or no number counts 0.
long long zahl(const QString& s)
{
    double d = 0;
    if (!vb::parseNumber(s.trimmed(), &d) || !std::isfinite(d))
        return 0;
    return (long long)std::trunc(d);
}

void hinweis(const QString& zeile1, const QString& zeile2)
{
    ui::MsgBox(zeile1 + QChar(10) + zeile2, ui::vbOKOnly, QStringLiteral("HINWEIS"));
}

Variant textListe(const QStringList& l)
{
    VariantList v;
    v.reserve(l.size());
    for (const QString& s : l)
        v.append(Variant(s));
    return Variant(v);
}

} // namespace

void mdiEINGABE::complete(int grid, Geschwister g, clsDATEN& acc)
{
    ui::FlexGrid& f = *msgFLX[grid];
    const QStringList& kens = KEN_[g];
    for (int r = 1; r < f.Rows(); ++r) {
        const QString ken = f.TextMatrix(r, 1);
        if (ken.isEmpty() || !f.TextMatrix(r, 3).isEmpty())
            continue;
        const qsizetype k = kens.indexOf(ken);
        if (k < 0)
            continue;
        acc.ESPID(QStringLiteral("ID"));
        acc.ESPIDW(ID_[g].at(k));
        const char* const cols[3] = {"RW", "HW", "H"};
        for (int c = 0; c < 3; ++c) {
            Variant v;
            acc.DTVV(QString::fromLatin1(cols[c]), v);
            f.setTextMatrix(r, 3 + c, text(v));
        }
    }
    FLX_[grid]->AKTUALISIEREN();
}

void mdiEINGABE::completeInclinometers()
{
    ui::FlexGrid& f = *msgFLX[3];
    const QStringList& kens = KEN_[ZEP];
    for (int r = 1; r < f.Rows(); ++r) {
        const QString ken = f.TextMatrix(r, 1);
        if (ken.isEmpty() || !f.TextMatrix(r, 4).isEmpty())
            continue;
        const qsizetype k = kens.indexOf(ken);
        if (k < 0)
            continue;
        const int32_t id = ID_[ZEP].at(k);
        if (ZEPE2_) {
            ZEPE2_->ESPIDW(id);
            QString typ;
            ZEPE2_->DTVT(QStringLiteral("ITYP"), typ);
            if (typ == QStringLiteral("Horizontalinklinometer"))
                f.setTextMatrix(r, 2, QStringLiteral("0"));
            else if (typ == QStringLiteral("Vertikalinklinometer"))
                f.setTextMatrix(r, 2, QStringLiteral("1"));
        }
        if (ZEPE3_) {
            ZEPE3_->ESPIDW(id);
            const char* const cols[3] = {"KONA", "KOOB", "KOV"};
            for (int c = 0; c < 3; ++c) {
                Variant v;
                ZEPE3_->DTVV(QString::fromLatin1(cols[c]), v, QStringLiteral("MNR"), Variant(int16_t(0)));
                f.setTextMatrix(r, 4 + c, text(v));
            }
        }
    }
    FLX_[3]->AKTUALISIEREN();
}

void mdiEINGABE::numberSections()
{
    ui::FlexGrid& f = *msgFLX[0];
    if (f.Rows() < 2)
        return;
    f.setTextMatrix(1, 0, QStringLiteral("0"));
    f.setTextMatrix(1, 2, QStringLiteral("0"));
    // From the second data row on, also when there are only two.
    for (int r = 2; r < f.Rows(); ++r) {
        const QString nr = f.TextMatrix(r, 0);
        const QString vorher = f.TextMatrix(r - 1, 0);
        const QString naechster = QString::number(zahl(f.TextMatrix(r - 1, 2)) + 1);
        if (nr.isEmpty()) {
            f.setTextMatrix(r, 0, vorher);
            f.setTextMatrix(r, 1, f.TextMatrix(r - 1, 1));
            f.setTextMatrix(r, 2, naechster);
        } else if (nr == vorher) {
            f.setTextMatrix(r, 1, f.TextMatrix(r - 1, 1));
            f.setTextMatrix(r, 2, naechster);
        } else {
            f.setTextMatrix(r, 2, QStringLiteral("0"));
        }
    }
}

void mdiEINGABE::ERGAENZEN()
{
    if (!FLX_[0])
        return;
    if (BOMDB_[TESKARO] && MDB_[TESKARO])
        complete(1, TESKARO, *MDB_[TESKARO]);
    if (BOMDB_[VUNO] && MDB_[VUNO])
        complete(2, VUNO, *MDB_[VUNO]);
    if (BOMDB_[ZEP])
        completeInclinometers();
    numberSections();
    ui::FlexGrid& p = *msgFLX[4];
    for (int r = 1; r < p.Rows(); ++r)
        p.setTextMatrix(r, 2, QString::number(r - 1));
}

void mdiEINGABE::AUSWAHLLISTEN(int Index)
{
    if (Index == 4) {
        ui::FlexGrid& p = *msgFLX[4];
        ui::FlexGrid& s = *msgFLX[0];
        const int R = p.Row();
        const int C = p.Col();
        if (C == 4) {
            const QString art = p.TextMatrix(R, 3);
            if (art.isEmpty()) {
                hinweis(QStringLiteral("Treffen Sie zuerst in der Spalte KEN eine Auswahl,"),
                        QStringLiteral("erst dann können Sie einen Datensatz wählen!"));
                return;
            }
            int grid = -1;
            if (art == QStringLiteral("TESKARO"))
                grid = 1;
            else if (art == QStringLiteral("VUNO"))
                grid = 2;
            else if (art == QStringLiteral("ZEP"))
                grid = 3;
            else if (art == QStringLiteral("Punktmarken"))
                grid = 6;
            else if (art == QStringLiteral("MILVANE"))
                grid = 5;
            else
                return;
            ui::FlexGrid& g = *msgFLX[grid];
            QStringList l;
            for (int r = 1; r < g.Rows(); ++r)
                l << (grid == 5 ? g.TextMatrix(r, 1) + QStringLiteral(", ") + g.TextMatrix(r, 2)
                                : g.TextMatrix(r, 1));
            FLX_[4]->setELCBO(4, textListe(l));
        } else if (C == 1) {
            const QString schnitt = p.TextMatrix(R, 0);
            if (schnitt.isEmpty()) {
                hinweis(QStringLiteral("Wählen Sie zuerst eine Schnittnummer,"),
                        QStringLiteral("erst dann können Sie eine Seitennummer wählen!"));
                return;
            }
            VariantList seiten;
            for (int r = 1; r < s.Rows() - 1; ++r) {
                if (s.TextMatrix(r, 1) != schnitt)
                    continue;
                if (s.TextMatrix(r + 1, 1) != schnitt)
                    break;
                seiten.append(Variant(int32_t(zahl(s.TextMatrix(r, 2)))));
            }
            if (seiten.isEmpty())
                seiten.append(Variant(int32_t(0)));
            FLX_[4]->setELCBO(1, Variant(seiten));
        } else {
            QStringList l;
            for (int r = 1; r < s.Rows(); ++r)
                if (s.TextMatrix(r, 1) != s.TextMatrix(r - 1, 1))
                    l << s.TextMatrix(r, 1);
            FLX_[4]->setELCBO(0, textListe(l));
        }
    } else if (Index == 5) {
        ui::FlexGrid& g = *msgFLX[5];
        const int R = g.Row();
        if (g.Col() != 2)
            return;
        const QString ken = g.TextMatrix(R, 1);
        if (ken.isEmpty()) {
            hinweis(QStringLiteral("Wählen Sie zuerst einen Datensatz in der Spalte Kennzeichnung,"),
                    QStringLiteral("erst dann können Sie eine Meßgröße wählen!"));
            return;
        }
        // Without a series table (MILVANE missing or without series) the
        // column keeps the list it has.
        const QStringList& kens = KEN_[MILVANE];
        for (qsizetype k = 0; k < kens.size(); ++k) {
            if (kens.at(k) == ken && k < REIHEN_.size())
                FLX_[5]->setELCBO(2, textListe(REIHEN_.at(k)));
        }
    }
}
