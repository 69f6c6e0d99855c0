/*
 * Fills grid cells that can be derived from other data and builds the choice lists that depend on
 * what is already entered. ergaenzen runs the completion: rows without coordinates are matched by
 * label through Datensaetze::suchen, values are read from the sibling database's accessors, the
 * grid's engine refreshes, and section, point and projection numbers follow. auswahllisten is
 * separate and serves the current cell. Its side list reads the point numbers that
 * punkteNummerieren wrote, so it reflects the sections as they were last numbered.
 */
#include "input/Eingabemodell_Ergaenzen.h"

#include "input/Schnittzeilen.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Variant.h"

#include <algorithm>
#include <cmath>

using vb::Variant;
using vb::VariantList;

namespace input::modell {

namespace {

// Empty and Null both become an empty string, so a value absent from the database leaves a blank
// cell.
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
    // The finite test must come before the cast, because converting infinity or NaN to an integer
    // is undefined. Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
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

int Datensaetze::suchen(const QString& ken) const
{
    // Callers use the index found in KEN directly on ID, so lists of different length must yield
    // -1 and not a position that ID may not have.
    if (!ID || !KEN || ID->size() != KEN->size())
        return -1;
    return int(KEN->indexOf(ken));
}

void koordinatenErgaenzen(ui::FlexGrid& f, clsFLX& engine, clsDATEN& e1, const Datensaetze& records)
{
    for (int r = 1; r < f.Rows(); ++r) {
        const QString ken = f.TextMatrix(r, 1);
        // Column 3 alone decides: a row with an easting is left as it is, even if its other
        // coordinates are blank.
        if (ken.isEmpty() || !f.TextMatrix(r, 3).isEmpty())
            continue;
        const int k = records.suchen(ken);
        if (k < 0)
            continue;
        // The accessor keeps the chosen record between calls, so key column and key value are set
        // before the reads below.
        e1.ESPID(QStringLiteral("ID"));
        e1.ESPIDW(records.ID->at(k));
        const char* const cols[3] = {"RW", "HW", "H"};
        // RW, HW and H go to grid columns 3, 4 and 5.
        for (int c = 0; c < 3; ++c) {
            Variant v;
            e1.DTVV(QString::fromLatin1(cols[c]), v);
            f.setTextMatrix(r, 3 + c, text(v));
        }
    }
    engine.AKTUALISIEREN();
}

void inklinometerErgaenzen(ui::FlexGrid& f, clsFLX& engine, clsDATEN* e2, clsDATEN* e3, const Datensaetze& records)
{
    for (int r = 1; r < f.Rows(); ++r) {
        const QString ken = f.TextMatrix(r, 1);
        // Here the first coordinate is in column 4, since this grid has the type in column 2. A
        // row that has this coordinate keeps its type too.
        if (ken.isEmpty() || !f.TextMatrix(r, 4).isEmpty())
            continue;
        const int k = records.suchen(ken);
        if (k < 0)
            continue;
        const int32_t id = records.ID->at(k);
        if (e2) {
            e2->ESPIDW(id);
            QString typ;
            e2->DTVT(QStringLiteral("ITYP"), typ);
            // The grid holds the type as a digit; any other type text leaves the cell unchanged.
            if (typ == QStringLiteral("Horizontalinklinometer"))
                f.setTextMatrix(r, 2, QStringLiteral("0"));
            else if (typ == QStringLiteral("Vertikalinklinometer"))
                f.setTextMatrix(r, 2, QStringLiteral("1"));
        }
        if (e3) {
            e3->ESPID(QStringLiteral("ID"));
            e3->ESPIDW(id);
            const char* const cols[3] = {"KONA", "KOOB", "KOV"};
            // KONA, KOOB and KOV go to columns 4, 5 and 6, each read with MNR 0.
            for (int c = 0; c < 3; ++c) {
                Variant v;
                e3->DTVV(QString::fromLatin1(cols[c]), v, QStringLiteral("MNR"), Variant(int16_t(0)));
                f.setTextMatrix(r, 4 + c, text(v));
            }
        }
    }
    engine.AKTUALISIEREN();
}

void schnitteNummerieren(ui::FlexGrid& f)
{
    if (f.Rows() < 2)
        return;
    // Set before the call below, which copies the number in a section's first row over the rest of
    // that section.
    f.setTextMatrix(1, 0, QStringLiteral("0"));
    punkteNummerieren(f);
}

void punkteNummerieren(ui::FlexGrid& f)
{
    if (f.Rows() < 2)
        return;
    // Every row of a section gets its number and the label of its first
    // labelled row (a row inserted above it, a label not typed yet, must not
    // copy its empty label over the section).
    const QList<Schnitt> teile = schnitte(f);
    for (const Schnitt& s : teile) {
        // Number and label are read before the inner loop, because it overwrites the cells they
        // come from. The range includes anfang and excludes ende.
        const QString nr = f.TextMatrix(s.anfang, 0);
        const QString ken = schnittKen(f, s);
        for (int r = s.anfang; r < s.ende; ++r) {
            f.setTextMatrix(r, 0, nr);
            f.setTextMatrix(r, 1, ken);
        }
    }
    // Only the rows that will be stored as points are numbered, so that the
    // side list offers the sides as they are stored and a row without
    // coordinates moves no side.
    const QList<int> leer = leereZeilen(f, 0);
    // A second pass, because leereZeilen looks at the labels the first pass has just copied. Its
    // ascending result is what makes the binary search valid. A section of four rows whose third
    // has no coordinates is numbered 0, 1, blank, 2.
    for (const Schnitt& s : teile) {
        long long punkt = 0;
        for (int r = s.anfang; r < s.ende; ++r)
            f.setTextMatrix(r, 2,
                            std::binary_search(leer.cbegin(), leer.cend(), r) ? QString() : QString::number(punkt++));
        // A section of blank rows only still starts with its point 0.
        if (punkt == 0)
            f.setTextMatrix(s.anfang, 2, QStringLiteral("0"));
    }
}

void projektionenNummerieren(ui::FlexGrid& f)
{
    for (int r = 1; r < f.Rows(); ++r)
        f.setTextMatrix(r, 2, QString::number(r - 1));
}

void ergaenzen(const Raster& grids, const std::array<clsFLX*, 7>& engines, const std::array<Quelle, 3>& quellen)
{
    // Source g fills grid g + 1 with engine g + 1: quellen[0] belongs to grid 1, quellen[1] to
    // grid 2.
    for (int g = 0; g < 2; ++g) {
        const Quelle& q = quellen[g];
        if (q.da && q.e1 && engines[1 + g])
            koordinatenErgaenzen(*grids[1 + g], *engines[1 + g], *q.e1, q.records);
    }
    // Handled apart because its values come from two accessors; either may be null, and
    // inklinometerErgaenzen tests them itself.
    const Quelle& zep = quellen[2];
    if (zep.da && engines[3])
        inklinometerErgaenzen(*grids[3], *engines[3], zep.e2, zep.e3, zep.records);
    // Numbering runs even when no source is present, so grids 0 and 4 must always exist.
    schnitteNummerieren(*grids[0]);
    projektionenNummerieren(*grids[4]);
}

void auswahllisten(int index, const Raster& grids, clsFLX& projektionen, clsFLX& ganglinien, const QStringList& milvane,
                   const QList<QStringList>& reihen)
{
    if (index == 4) {
        ui::FlexGrid& p = *grids[4];
        ui::FlexGrid& s = *grids[0];
        const int R = p.Row();
        const int C = p.Col();
        if (C == 4) {
            const QString art = p.TextMatrix(R, 3);
            if (art.isEmpty()) {
                hinweis(QStringLiteral("Treffen Sie zuerst in der Spalte KEN eine Auswahl,"),
                        QStringLiteral("erst dann können Sie einen Datensatz wählen!"));
                return;
            }
            // These names and grids must agree with kArten in the save code: projektionenKodieren
            // stores a kind it does not find there as Null.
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
            ui::FlexGrid& g = *grids[grid];
            QStringList l;
            // The text must be built exactly as zeilenText builds it, since saving finds the row
            // by comparing the two. For grid 5, cells "M1" and "T" give "M1, T".
            for (int r = 1; r < g.Rows(); ++r)
                l << (grid == 5 ? g.TextMatrix(r, 1) + QStringLiteral(", ") + g.TextMatrix(r, 2) : g.TextMatrix(r, 1));
            projektionen.setELCBO(4, textListe(l));
        } else if (C == 1) {
            const QString schnitt = p.TextMatrix(R, 0);
            if (schnitt.isEmpty()) {
                hinweis(QStringLiteral("Wählen Sie zuerst eine Schnittnummer,"),
                        QStringLiteral("erst dann können Sie eine Seitennummer wählen!"));
                return;
            }
            // The points of the section the label names, as the save codes
            // it; each but the last starts a side. Rows without a point have
            // no number.
            QList<int32_t> punkte;
            if (const std::optional<Schnitt> t = schnittMitKen(s, schnitt))
                for (int r = t->anfang; r < t->ende; ++r)
                    if (!s.TextMatrix(r, 2).isEmpty())
                        punkte << int32_t(zahl(s.TextMatrix(r, 2)));
            // Points 0, 1, 2, 3 give the sides 0, 1, 2.
            VariantList seiten;
            for (qsizetype k = 0; k + 1 < punkte.size(); ++k)
                seiten.append(Variant(punkte.at(k)));
            // An unknown section or one with fewer than two points still offers side 0, so the
            // list is not empty.
            if (seiten.isEmpty())
                seiten.append(Variant(int32_t(0)));
            projektionen.setELCBO(1, Variant(seiten));
        } else {
            QStringList l;
            // A label is listed where it differs from the row above, which relies on a section's
            // rows being adjacent and all carrying its label. Rows A, A, B give A, B.
            for (int r = 1; r < s.Rows(); ++r)
                if (s.TextMatrix(r, 1) != s.TextMatrix(r - 1, 1))
                    l << s.TextMatrix(r, 1);
            projektionen.setELCBO(0, textListe(l));
        }
    } else if (index == 5) {
        ui::FlexGrid& g = *grids[5];
        const int R = g.Row();
        // Only the list of column 2 depends on another cell, the label in column 1.
        if (g.Col() != 2)
            return;
        const QString ken = g.TextMatrix(R, 1);
        if (ken.isEmpty()) {
            hinweis(QStringLiteral("Wählen Sie zuerst einen Datensatz in der Spalte Kennzeichnung,"),
                    QStringLiteral("erst dann können Sie eine Meßgröße wählen!"));
            return;
        }
        // Without series (MILVANE missing, without records or without
        // series rows) the column keeps the list it has; the last record
        // of the label wins.
        for (qsizetype k = 0; k < milvane.size(); ++k) {
            // reihen may be shorter than milvane; a record without an entry there is skipped.
            if (milvane.at(k) == ken && k < reihen.size())
                ganglinien.setELCBO(2, textListe(reihen.at(k)));
        }
    }
}

} // namespace input::modell
