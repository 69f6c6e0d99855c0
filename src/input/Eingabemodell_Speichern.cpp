#include "input/Eingabemodell_Speichern.h"

#include "input/Eingabemodell_Ergaenzen.h"
#include "input/Schnittzeilen.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <memory>

namespace input::modell {

namespace {

// The five projection kinds by code: name and grid of their rows.
struct Art {
    const char* name;
    int grid;
};
const Art kArten[5] = {{"TESKARO", 1}, {"VUNO", 2}, {"ZEP", 3}, {"MILVANE", 5}, {"Punktmarken", 6}};

int artCode(const QString& name)
{
    for (int c = 0; c < 5; ++c)
        if (name == QLatin1String(kArten[c].name))
            return c;
    return -1;
}

// The text a projection names a row of a grid by.
QString zeilenText(const ui::FlexGrid& g, int grid, int r)
{
    return grid == 5 ? g.TextMatrix(r, 1) + QStringLiteral(", ") + g.TextMatrix(r, 2) : g.TextMatrix(r, 1);
}

// Key -> value of the first data row, from the top, per key.
QHash<QString, QString> ersteTreffer(const ui::FlexGrid& g, const std::function<QString(int)>& key,
                                     const std::function<QString(int)>& value)
{
    QHash<QString, QString> map;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString k = key(r);
        if (!map.contains(k))
            map.insert(k, value(r));
    }
    return map;
}

QHash<QString, QString> ersteTreffer(const ui::FlexGrid& g, int from, int to)
{
    return ersteTreffer(
        g, [&](int r) { return g.TextMatrix(r, from); }, [&](int r) { return g.TextMatrix(r, to); });
}

// The grids in save order with their tables, columns and the order in
// which they are read back.
struct RasterTabelle {
    int grid;
    const char* table;
    QStringList cols; // by grid column
    QStringList order;
};

const QList<RasterTabelle>& rasterTabellen()
{
    static const QStringList placed = {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KOM"),
                                       QStringLiteral("RW"), QStringLiteral("HW"),  QStringLiteral("H")};
    static const QStringList byI1 = {QStringLiteral("I1")};
    static const QList<RasterTabelle> list = {
        {0,
         "E3",
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("I2"), QStringLiteral("RW"), QStringLiteral("HW"),
          QStringLiteral("H")},
         {QStringLiteral("I1"), QStringLiteral("I2")}},
        {1, "E4", placed, byI1},
        {2, "E5", placed, byI1},
        {3,
         "E6",
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("ITYP"), QStringLiteral("KOM"),
          QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("H")},
         byI1},
        {4,
         "E8",
         {QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("I3"), QStringLiteral("KEN"),
          QStringLiteral("NR")},
         {QStringLiteral("I3")}},
        {5,
         "E7",
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KENMG"), QStringLiteral("GTYP"),
          QStringLiteral("KOM"), QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("KOTEP"),
          QStringLiteral("KOTEFO"), QStringLiteral("KOTEFU")},
         byI1},
        {6, "E10", placed, byI1},
    };
    return list;
}

// The grid column holding a table's numbering column is written first.
int ersteSpalte(const RasterTabelle& t) { return t.grid == 4 ? 2 : 0; }

} // namespace

// ---- steps ----------------------------------------------------------------------------

Speicherlauf::Speicherlauf(const QString& title) : guard_(title, vb::errorPrefix()) {}

void Speicherlauf::operator()(const std::function<bool()>& write)
{
    if (!ok_)
        return;
    bool r = false;
    guard_([&] { r = write(); });
    if (!r || guard_.failed())
        ok_ = false;
}

Ladelauf::Ladelauf(const QString& title) : guard_(title, vb::errorPrefix()) {}

void Ladelauf::operator()(const std::function<bool()>& read, bool tested)
{
    if (!weiter_)
        return;
    bool r = false, done = false;
    guard_([&] {
        r = read();
        done = true;
    });
    if (guard_.cancelled() || (tested && done && !r))
        weiter_ = false;
}

// ---- grids ----------------------------------------------------------------------------

std::array<clsFLX*, 7> engines(const std::array<std::unique_ptr<clsFLX>, 7>& FLX)
{
    std::array<clsFLX*, 7> e{};
    for (int i = 0; i < 7; ++i)
        e[i] = FLX[i].get();
    return e;
}

void kopieren(const ui::FlexGrid& g, ui::FlexGrid& copy, const QList<int>& ohne)
{
    copy.setCols(g.Cols());
    copy.setRows(g.Rows() - int(ohne.size()));
    copy.setFixedRows(g.FixedRows());
    // ohne is ascending: one pass over both.
    for (int r = 0, out = 0, k = 0; r < g.Rows(); ++r) {
        if (k < ohne.size() && ohne.at(k) == r) {
            ++k;
            continue;
        }
        for (int c = 0; c < g.Cols(); ++c)
            copy.setTextMatrix(out, c, g.TextMatrix(r, c));
        ++out;
    }
    // Without a data row left the copy is an empty grid: one blank row,
    // switched off, which the grid writers store as no row at all.
    const bool leer = copy.Rows() <= copy.FixedRows();
    if (leer)
        copy.setRows(copy.FixedRows() + 1);
    copy.setEnabled(g.Enabled() && !leer);
}

namespace {

// The section grid's rows without a point: a row without coordinates holds
// no more than its section's number and label, which the completion copies
// onto every row of a section, above its first labelled row as well as
// below. It is kept only as the one row of a section that has no
// coordinates anywhere, so that a label typed alone is not lost.
QList<int> leereSchnittzeilen(const ui::FlexGrid& g)
{
    auto koordinaten = [&](int r) {
        for (int c = 3; c < g.Cols(); ++c)
            if (!g.TextMatrix(r, c).trimmed().isEmpty())
                return true;
        return false;
    };
    QList<int> leer;
    for (const Schnitt& s : schnitte(g)) {
        bool punkte = false;
        for (int r = s.anfang; r < s.ende && !punkte; ++r)
            punkte = koordinaten(r);
        bool beschriftet = false;
        for (int r = s.anfang; r < s.ende; ++r) {
            if (koordinaten(r))
                continue;
            if (!punkte && !beschriftet && !g.TextMatrix(r, 1).trimmed().isEmpty())
                beschriftet = true;
            else
                leer << r;
        }
    }
    return leer;
}

// The side a projection on side k of the section rows [a, e) is on once
// the rows without a point are gone (punkteVor[r]: the points above row r);
// -1 when it stays as it is (not a side of these rows, or fewer than two
// points left, so no side to go to).
int verschobeneSeite(int a, int e, const QList<int>& punkteVor, int k)
{
    const int von = a + k;
    if (von + 1 >= e)
        return -1;
    // The points that stay: the last at or before the side's start and the
    // first at or after its end span the stretch that takes the side's
    // place.
    const int punkte = punkteVor[e] - punkteVor[a];
    const int bisVon = punkteVor[von + 1] - punkteVor[a];
    if (punkte < 2)
        return -1;
    if (bisVon == 0)
        return 0; // only rows that go before it: the first side
    if (bisVon == punkte)
        return punkte - 2; // only rows that go after it: the last side
    return bisVon - 1;
}

} // namespace

void seitenVerschieben(const ui::FlexGrid& s, const QList<int>& leer, ui::FlexGrid& p)
{
    if (leer.isEmpty())
        return;
    // Sections and points counted once, not per projection.
    const QHash<QString, Schnitt> nachKen = schnitteNachKen(s);
    QList<int> punkteVor(s.Rows() + 1, 0);
    for (int r = 0, k = 0; r < s.Rows(); ++r) {
        const bool punkt = k == leer.size() || leer.at(k) != r;
        if (!punkt)
            ++k;
        punkteVor[r + 1] = punkteVor[r] + (punkt ? 1 : 0);
    }
    for (int r = 1; r < p.Rows(); ++r) {
        const QString ken = p.TextMatrix(r, 0);
        double k = 0;
        if (ken.isEmpty() || !vb::parseNumber(p.TextMatrix(r, 1).trimmed(), &k) || k != std::trunc(k) || k < 0 ||
            k >= s.Rows())
            continue;
        // Its sides are numbered by row as they were stored.
        const auto t = nachKen.constFind(ken);
        if (t == nachKen.constEnd())
            continue;
        const int seite = verschobeneSeite(t->anfang, t->ende, punkteVor, int(k));
        if (seite >= 0)
            p.setTextMatrix(r, 1, QString::number(seite));
    }
}

QList<int> leereZeilen(const ui::FlexGrid& g, int grid)
{
    QList<int> leer;
    if (!g.Enabled())
        return leer;
    if (grid == 0)
        return leereSchnittzeilen(g);
    // What the program numbers by itself: the running numbers.
    const int nummer = grid == 4 ? 2 : 0;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        bool eingegeben = false;
        for (int c = 0; c < g.Cols() && !eingegeben; ++c)
            eingegeben = c != nummer && !g.TextMatrix(r, c).trimmed().isEmpty();
        if (!eingegeben)
            leer << r;
    }
    return leer;
}

void projektionenKodieren(const Raster& grids, ui::FlexGrid& p)
{
    const ui::FlexGrid& s = *grids[0];
    QHash<QString, QString> zeilen[5];
    for (int c = 0; c < 5; ++c) {
        const int grid = kArten[c].grid;
        const ui::FlexGrid& g = *grids[grid];
        zeilen[c] = ersteTreffer(
            g, [&](int r) { return zeilenText(g, grid, r); }, [&](int r) { return g.TextMatrix(r, 0); });
    }
    const QHash<QString, Schnitt> nachKen = schnitteNachKen(s);
    // What matches nothing is stored as Null, never as text in the numeric
    // columns: "Keine", an empty kind, an unknown section or row label.
    for (int r = 1; r < p.Rows(); ++r) {
        const auto t = nachKen.constFind(p.TextMatrix(r, 0));
        p.setTextMatrix(r, 0, t != nachKen.constEnd() ? s.TextMatrix(t->anfang, 0) : QString());
        const int code = artCode(p.TextMatrix(r, 3));
        if (code < 0) {
            p.setTextMatrix(r, 3, QString());
            p.setTextMatrix(r, 4, QString());
            continue;
        }
        p.setTextMatrix(r, 3, QString::number(code));
        p.setTextMatrix(r, 4, zeilen[code].value(p.TextMatrix(r, 4)));
    }
}

void projektionenDekodieren(const Raster& grids)
{
    ui::FlexGrid& p = *grids[4];
    const QHash<QString, QString> schnitte = ersteTreffer(*grids[0], 0, 1);
    QHash<QString, QString> zeilen[5];
    for (int c = 0; c < 5; ++c) {
        const int grid = kArten[c].grid;
        const ui::FlexGrid& g = *grids[grid];
        zeilen[c] = ersteTreffer(
            g, [&](int r) { return g.TextMatrix(r, 0); }, [&](int r) { return zeilenText(g, grid, r); });
    }
    for (int r = 1; r < p.Rows(); ++r) {
        const auto sec = schnitte.constFind(p.TextMatrix(r, 0));
        if (sec != schnitte.constEnd())
            p.setTextMatrix(r, 0, *sec);
        const QString art = p.TextMatrix(r, 3);
        if (art.size() != 1 || art.at(0) < QLatin1Char('0') || art.at(0) > QLatin1Char('4'))
            continue;
        const int code = art.at(0).unicode() - u'0';
        p.setTextMatrix(r, 3, QString::fromLatin1(kArten[code].name));
        const auto z = zeilen[code].constFind(p.TextMatrix(r, 4));
        if (z != zeilen[code].constEnd())
            p.setTextMatrix(r, 4, *z);
    }
    // A record stored with section rows that are no points numbered its
    // sides by row; they are numbered by point now.
    seitenVerschieben(*grids[0], leereZeilen(*grids[0], 0), p);
}

bool editorenUebernehmen(const std::array<clsFLX*, 7>& engines, const std::array<ui::TextBox*, 7>& txt,
                         const std::array<ui::ComboBox*, 7>& cbo)
{
    auto offen = [&](int i) { return (txt[i] && !txt[i]->isHidden()) || (cbo[i] && !cbo[i]->isHidden()); };
    for (int i = 0; i < 7; ++i)
        if (engines[i] && offen(i))
            engines[i]->EINFUEGEN(0);
    for (int i = 0; i < 7; ++i)
        if (offen(i))
            return false;
    return true;
}

// ---- general data -------------------------------------------------------------------

namespace {
const char* const kExtents[4] = {"RWMIN", "RWMAX", "HWMIN", "HWMAX"};
}

void allgemeinSpeichern(clsDATEN& e2, const std::array<ui::TextBox*, 4>& extents, const ui::ComboBox& bos,
                        Speicherlauf& step)
{
    for (int i = 0; i < 4; ++i)
        step([&] { return e2.DFTT(QString::fromLatin1(kExtents[i]), *extents[i]); });
    step([&] { return e2.DFTML(QStringLiteral("BOS"), bos); });
}

void allgemeinLaden(clsDATEN& e2, const std::array<ui::TextBox*, 4>& extents, ui::ComboBox& bos, Ladelauf& step)
{
    for (int i = 0; i < 4; ++i)
        step([&] { return e2.DTFT(QString::fromLatin1(kExtents[i]), *extents[i]); });
    step([&] { return e2.DTFML(QStringLiteral("BOS"), bos); });
}

// ---- the seven grid tables ---------------------------------------------------------

void rasterSpeichern(const Raster& grids, const Tabelle& table, Speicherlauf& step)
{
    // Section and projection grids are written from copies, so that neither
    // the conversion nor a failed save changes what the window shows.
    ui::FlexGrid schnitte(nullptr, ui::arrayName(QStringLiteral("msgFLX"), 0));
    ui::FlexGrid projektionen(nullptr, ui::arrayName(QStringLiteral("msgFLX"), 4));
    kopieren(*grids[0], schnitte);
    kopieren(*grids[4], projektionen);
    projektionenKodieren(grids, projektionen);

    for (const RasterTabelle& t : rasterTabellen()) {
        ui::FlexGrid* g = t.grid == 0 ? &schnitte : t.grid == 4 ? &projektionen : grids[t.grid];
        // Rows left as the program made them (a new record's first row, a
        // row appended and never filled) are not stored.
        ui::FlexGrid gefuellt(nullptr, ui::arrayName(QStringLiteral("msgFLX"), t.grid));
        const QList<int> leer = leereZeilen(*grids[t.grid], t.grid);
        if (!leer.isEmpty()) {
            kopieren(*g, gefuellt, leer);
            g = &gefuellt;
        }
        // The points left close up: each section's stored points are
        // numbered from 0 without a gap, as its pages read them.
        if (t.grid == 0 && g->Enabled())
            punkteNummerieren(*g);
        // The numbering column first: it makes the record's rows as many
        // as the grid's. Every column is then written in the table's own
        // row order, without sorting, so grid row n always lands in the
        // n-th row, whatever order the grid's rows stand in.
        const int first = ersteSpalte(t);
        QList<int> cols{first};
        for (int c = 0; c < t.cols.size(); ++c)
            if (c != first)
                cols << c;
        for (int c : cols) {
            if (!step.ok())
                return;
            clsDATEN& a = table(QString::fromLatin1(t.table));
            step([&] { return a.DFTFM(t.cols.at(c), *g, QString::number(c)); });
        }
    }
}

void rasterLaden(const Raster& grids, const Tabelle& table, Ladelauf& step)
{
    // Read in the model's opening order: the gauges before the projections.
    for (int i : {0, 1, 2, 3, 5, 4, 6}) {
        const RasterTabelle& t = rasterTabellen().at(i);
        for (int c = 0; c < t.cols.size() && step.weiter(); ++c) {
            clsDATEN& a = table(QString::fromLatin1(t.table));
            step([&] {
                return a.DTFFM(t.cols.at(c), *grids[t.grid], QString::number(c), t.order.value(0), {},
                               t.order.value(1));
            });
        }
    }
}

// ---- all or nothing -----------------------------------------------------------------

bool inEinemZug(db::Connection* cnn, const QString& title, const std::function<bool()>& write)
{
    bool ok = false;
    vb::Guard g(title, vb::errorPrefix());
    std::unique_ptr<db::Transaction> tx;
    g([&] {
        if (!cnn)
            vb::raise(vb::errObjectNotSet);
        tx = std::make_unique<db::Transaction>(*cnn);
    });
    if (tx) {
        ok = write();
        if (ok) {
            g([&] { tx->commit(); });
            ok = !g.failed();
        }
        if (!ok)
            tx->rollback();
    }
    return ok;
}

void nichtGespeichert(int16_t SPRACHE, const QString& title)
{
    ui::MsgBox(SPRACHE == 1 ? QStringLiteral("The record was not saved; the stored data are unchanged.")
                            : QStringLiteral("Der Datensatz wurde nicht gespeichert; die gespeicherten Daten "
                                             "sind unverändert."),
               ui::vbOKOnly | ui::vbExclamation, title);
}

} // namespace input::modell
