// Saving a record (OK) and opening one (OEFFNEN): the record input model
// between the window and the project tables.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>

using data::Opt;
using vb::Variant;
using namespace eingabe;

namespace {

const QString kKeine = QStringLiteral("Keine");

// The five projection kinds by code: name and grid searched.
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

// Column from -> column to of the first data row, from the top, per text.
QHash<QString, QString> ersteTreffer(const ui::FlexGrid& g, const std::function<QString(int)>& key, int to)
{
    QHash<QString, QString> map;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString k = key(r);
        if (!map.contains(k))
            map.insert(k, g.TextMatrix(r, to));
    }
    return map;
}

// A hidden grid holding the same cells as g (and its empty-grid state).
void kopieren(const ui::FlexGrid& g, ui::FlexGrid& copy)
{
    copy.setCols(g.Cols());
    copy.setRows(g.Rows());
    copy.setFixedRows(g.FixedRows());
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            copy.setTextMatrix(r, c, g.TextMatrix(r, c));
    copy.setEnabled(g.Enabled());
}

double sortWert(const QString& s, bool* ok)
{
    double d = 0;
    *ok = vb::parseNumber(s.trimmed(), &d);
    return d;
}

// Sections are stored by section number and found again by it: rows typed
// out of order are put in order first (stable, so the points of a section
// keep theirs). Texts that are no number keep their place after the numbers
// and are refused by the column when written.
void schnitteOrdnen(ui::FlexGrid& g)
{
    const int n = g.Rows() - 1;
    if (n < 2)
        return;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 1);
    std::vector<double> key(n + 1);
    std::vector<bool> num(n + 1);
    for (int r = 1; r <= n; ++r) {
        bool ok = false;
        key[r] = sortWert(g.TextMatrix(r, 0), &ok);
        num[r] = ok;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (num[a] != num[b])
            return bool(num[a]);
        return num[a] && key[a] < key[b];
    });
    if (std::is_sorted(order.begin(), order.end()))
        return;
    std::vector<QStringList> rows(n + 1);
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c < g.Cols(); ++c)
            rows[r] << g.TextMatrix(r, c);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(i + 1, c, rows[order[i]].at(c));
}

// Holds the window's state for the length of a save: the flag that keeps
// the save from being entered again and the hourglass.
class Speichern {
public:
    explicit Speichern(bool& flag) : flag_(flag)
    {
        flag_ = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Speichern()
    {
        QGuiApplication::restoreOverrideCursor();
        flag_ = false;
    }

private:
    bool& flag_;
};

} // namespace

// ---- projection grid: names and labels <-> codes --------------------------------

void mdiEINGABE::projektionenKodieren(ui::FlexGrid& p) const
{
    const ui::FlexGrid& s = *msgFLX[0];
    const QHash<QString, QString> schnitte = ersteTreffer(s, [&](int r) { return s.TextMatrix(r, 1); }, 0);
    QHash<QString, QString> zeilen[5];
    for (int c = 0; c < 5; ++c) {
        const int grid = kArten[c].grid;
        const ui::FlexGrid& g = *msgFLX[grid];
        zeilen[c] = ersteTreffer(g, [&](int r) { return zeilenText(g, grid, r); }, 0);
    }
    // What matches nothing is stored as Null, never as text in the numeric
    // columns: "Keine", an empty kind, an unknown section or row label.
    for (int r = 1; r < p.Rows(); ++r) {
        p.setTextMatrix(r, 0, schnitte.value(p.TextMatrix(r, 0)));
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

void mdiEINGABE::projektionenDekodieren()
{
    ui::FlexGrid& p = *msgFLX[4];
    const ui::FlexGrid& s = *msgFLX[0];
    const QHash<QString, QString> schnitte = ersteTreffer(s, [&](int r) { return s.TextMatrix(r, 0); }, 1);
    QHash<QString, QString> zeilen[5];
    for (int c = 0; c < 5; ++c) {
        const int grid = kArten[c].grid;
        const ui::FlexGrid& g = *msgFLX[grid];
        QHash<QString, QString> map;
        for (int r = 1; r < g.Rows(); ++r) {
            const QString k = g.TextMatrix(r, 0);
            if (!map.contains(k))
                map.insert(k, zeilenText(g, grid, r));
        }
        zeilen[c] = map;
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
}

// ---- saving -------------------------------------------------------------------------

void mdiEINGABE::commitEditors()
{
    for (int i = 0; i < kGrids; ++i) {
        if (FLX_[i] && ((txtFLX[i] && !txtFLX[i]->isHidden()) || (cboFLX[i] && !cboFLX[i]->isHidden())))
            FLX_[i]->EINFUEGEN(0);
    }
}

bool mdiEINGABE::OK(int32_t& AKTID)
{
    // A second save while one runs (a key or click that reached the window
    // through a box of the first) does nothing.
    if (saving_ || !DT_[tE1])
        return false;
    Speichern running(saving_);

    // What is still being typed belongs to the record, completed like any
    // other row.
    commitEditors();
    for (int i = 0; i < kGrids; ++i) {
        if ((txtFLX[i] && !txtFLX[i]->isHidden()) || (cboFLX[i] && !cboFLX[i]->isHidden()))
            return false; // the engine refused the text and has said why
    }
    guarded([this] { ERGAENZEN(); });

    if (txtKEN->text().trimmed().isEmpty()) {
        bool cancel = false;
        txtKEN_Validate(cancel);
        return false;
    }

    // The grids whose stored form differs from what the window shows are
    // written from copies, so that a failed save leaves the window as it was.
    ui::FlexGrid schnitte(nullptr, ui::arrayName(QStringLiteral("msgFLX"), 0));
    ui::FlexGrid projektionen(nullptr, ui::arrayName(QStringLiteral("msgFLX"), 4));
    kopieren(*msgFLX[0], schnitte);
    schnitteOrdnen(schnitte);
    kopieren(*msgFLX[4], projektionen);

    db::Connection* cnn = DT_[tE1]->connection();
    bool ok = false;
    vb::Guard g(QStringLiteral("OK"), vb::errorPrefix());
    std::unique_ptr<db::Transaction> tx;
    g([&] {
        if (!cnn)
            vb::raise(vb::errObjectNotSet);
        tx = std::make_unique<db::Transaction>(*cnn);
    });
    if (tx) {
        ok = writeRecord(AKTID, schnitte, projektionen);
        if (ok) {
            g([&] { tx->commit(); });
            ok = !g.failed();
        }
        if (!ok)
            tx->rollback();
    }
    if (!ok)
        saveFailed();
    return ok;
}

void mdiEINGABE::saveFailed()
{
    ui::MsgBox(SPRACHE_ == 1 ? QStringLiteral("The record was not saved; the stored data are unchanged.")
                             : QStringLiteral("Der Datensatz wurde nicht gespeichert; die gespeicherten Daten sind "
                                              "unverändert."),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("OK"));
}

bool mdiEINGABE::writeRecord(int32_t AKTID, ui::FlexGrid& schnitte, ui::FlexGrid& projektionen)
{
    vb::Guard g(QStringLiteral("OK"), vb::errorPrefix());
    bool ok = true;
    // Every write counts: a false result or a run-time error (answered with
    // OK or Cancel) ends the save, and the caller rolls it back.
    auto step = [&](const std::function<bool()>& f) {
        if (!ok)
            return;
        bool r = false;
        g([&] { r = f(); });
        if (!r || g.failed())
            ok = false;
    };
    auto table = [&](int t) -> clsDATEN& {
        DT_[t]->ESPIDW(AKTID);
        return *DT_[t];
    };
    // A grid column, the first one without sort columns, the others sorted.
    auto grid = [&](int t, ui::FlexGrid& f, const QStringList& cols, const QStringList& sort1,
                    const QString& firstSort = {}) {
        for (int c = 0; c < cols.size() && ok; ++c) {
            clsDATEN& a = table(t);
            const QString spnr = QString::number(c);
            if (cols.at(c).isEmpty())
                continue;
            if (c == 0)
                step([&] { return a.DFTFM(cols.at(c), f, spnr, firstSort); });
            else
                step([&] { return a.DFTFM(cols.at(c), f, spnr, sort1.value(0), {}, sort1.value(1)); });
        }
    };

    clsDATEN& e1 = table(tE1);
    step([&] { return e1.DFTTT(QStringLiteral("KEN"), *txtKEN); });
    step([&] { return e1.DFTTT(QStringLiteral("KOM"), *txtKOM); });
    step([&] { return e1.DVTB(QStringLiteral("AKT"), true); });

    clsDATEN& e2 = table(tE2);
    step([&] { return e2.DFTT(QStringLiteral("RWMIN"), *txtRWMIN); });
    step([&] { return e2.DFTT(QStringLiteral("RWMAX"), *txtRWMAX); });
    step([&] { return e2.DFTT(QStringLiteral("HWMIN"), *txtHWMIN); });
    step([&] { return e2.DFTT(QStringLiteral("HWMAX"), *txtHWMAX); });
    step([&] { return e2.DFTML(QStringLiteral("BOS"), *cboBOS); });

    // Sections: the number first, label and point number by section, the
    // coordinates by section and point.
    {
        clsDATEN& e3 = table(tE3);
        step([&] { return e3.DFTFM(QStringLiteral("I1"), schnitte, QStringLiteral("0")); });
        step([&] { return e3.DFTFM(QStringLiteral("KEN"), schnitte, QStringLiteral("1"), QStringLiteral("I1")); });
        step([&] { return e3.DFTFM(QStringLiteral("I2"), schnitte, QStringLiteral("2"), QStringLiteral("I1")); });
        const char* const xyz[3] = {"RW", "HW", "H"};
        for (int c = 0; c < 3; ++c)
            step([&] {
                return e3.DFTFM(QString::fromLatin1(xyz[c]), schnitte, QString::number(3 + c), QStringLiteral("I1"),
                                {}, QStringLiteral("I2"));
            });
    }
    const QStringList placed = {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KOM"),
                                QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("H")};
    const QStringList byI1 = {QStringLiteral("I1")};
    grid(tE4, *msgFLX[1], placed, byI1);
    grid(tE5, *msgFLX[2], placed, byI1);
    grid(tE6, *msgFLX[3],
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("ITYP"), QStringLiteral("KOM"),
          QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("H")},
         byI1);
    if (ok) {
        step([&] {
            projektionenKodieren(projektionen);
            return true;
        });
    }
    {
        // All five columns by running number, the first one too.
        clsDATEN& e8 = table(tE8);
        const struct {
            const char* col;
            int nr;
        } cols[5] = {{"I3", 2}, {"I1", 0}, {"I2", 1}, {"KEN", 3}, {"NR", 4}};
        for (const auto& c : cols)
            step([&] {
                return e8.DFTFM(QString::fromLatin1(c.col), projektionen, QString::number(c.nr), QStringLiteral("I3"));
            });
    }
    grid(tE7, *msgFLX[5],
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KENMG"), QStringLiteral("GTYP"),
          QStringLiteral("KOM"), QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("KOTEP"),
          QStringLiteral("KOTEFO"), QStringLiteral("KOTEFU")},
         byI1);
    grid(tE10, *msgFLX[6], placed, byI1);
    writeDisplayDefaults(AKTID, ok, step);
    return ok;
}

void mdiEINGABE::writeDisplayDefaults(int32_t AKTID, bool& ok,
                                      const std::function<void(const std::function<bool()>&)>& step)
{
    // The display options are the pages' settings: a record gets the
    // defaults once, when it has no row there yet.
    auto fehlt = [&](int t) {
        bool missing = false;
        step([&] {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID] FROM [") + QString::fromLatin1(kTabellen[t]) +
                        QStringLiteral("] WHERE [ID]=") + QString::number(AKTID),
                    *DT_[t]->connection());
            missing = rs.isEOF();
            return true;
        });
        if (missing)
            DT_[t]->ESPIDW(AKTID);
        return ok && missing;
    };
    auto ints = [&](int t, const QStringList& cols, int16_t v) {
        for (const QString& c : cols)
            step([&] { return DT_[t]->DVTI(c, v); });
    };
    if (fehlt(tE9_1)) {
        ints(tE9_1,
             {QStringLiteral("BOKEN"), QStringLiteral("VV"), QStringLiteral("GWV"), QStringLiteral("PROV"),
              QStringLiteral("STSV"), QStringLiteral("TPV"), QStringLiteral("KVV"), QStringLiteral("BILDV"),
              QStringLiteral("FDV"), QStringLiteral("PRV")},
             1);
        ints(tE9_1, {QStringLiteral("SYMBOLE"), QStringLiteral("FARBEN")}, 0);
    }
    if (fehlt(tE9_2)) {
        ints(tE9_2, {QStringLiteral("BOKEN")}, 1);
        step([&] { return DT_[tE9_2]->DVTL(QStringLiteral("SM"), 1); });
    }
    if (fehlt(tE9_3)) {
        ints(tE9_3, {QStringLiteral("BOKEN")}, 1);
        step([&] { return DT_[tE9_3]->DVTS(QStringLiteral("VMH"), 10.0f); });
        step([&] { return DT_[tE9_3]->DVTS(QStringLiteral("VMV"), 10.0f); });
    }
    if (fehlt(tE9_4))
        ints(tE9_4, {QStringLiteral("BOKEN")}, 1);
    if (fehlt(tE9_5)) {
        ints(tE9_5, {QStringLiteral("BODAT"), QStringLiteral("BOMG")}, 1);
        ints(tE9_5, {QStringLiteral("BOMS")}, 0);
    }
}

// ---- opening ------------------------------------------------------------------------

void mdiEINGABE::OEFFNEN(int32_t AKTID)
{
    if (!DT_[tE1])
        return;
    vb::Guard g(QStringLiteral("Datei/Öffnen"), vb::errorPrefix());
    bool weiter = true;
    // A read that returns false ends the opening; a run-time error answered
    // with OK goes on with the next read, Cancel ends it.
    auto step = [&](const std::function<bool()>& f, bool tested = true) {
        if (!weiter)
            return;
        bool r = false, done = false;
        g([&] {
            r = f();
            done = true;
        });
        if (g.cancelled() || (tested && done && !r))
            weiter = false;
    };
    auto table = [&](int t) -> clsDATEN& {
        DT_[t]->ESPIDW(AKTID);
        return *DT_[t];
    };
    auto grid = [&](int t, ui::FlexGrid& f, const QStringList& cols, const QString& s1, const QString& s2 = {}) {
        for (int c = 0; c < cols.size() && weiter; ++c) {
            clsDATEN& a = table(t);
            step([&] { return a.DTFFM(cols.at(c), f, QString::number(c), s1, {}, s2); });
        }
    };

    clsDATEN& e1 = table(tE1);
    step([&] { return e1.DTFTT(QStringLiteral("KEN"), *txtKEN); });
    step([&] { return e1.DTFTT(QStringLiteral("KOM"), *txtKOM); }, false);

    clsDATEN& e2 = table(tE2);
    step([&] { return e2.DTFT(QStringLiteral("RWMIN"), *txtRWMIN); });
    step([&] { return e2.DTFT(QStringLiteral("RWMAX"), *txtRWMAX); });
    step([&] { return e2.DTFT(QStringLiteral("HWMIN"), *txtHWMIN); });
    step([&] { return e2.DTFT(QStringLiteral("HWMAX"), *txtHWMAX); });
    step([&] { return e2.DTFML(QStringLiteral("BOS"), *cboBOS); });

    const QString I1 = QStringLiteral("I1");
    grid(tE3, *msgFLX[0],
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("I2"), QStringLiteral("RW"),
          QStringLiteral("HW"), QStringLiteral("H")},
         I1, QStringLiteral("I2"));
    const QStringList placed = {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KOM"),
                                QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("H")};
    grid(tE4, *msgFLX[1], placed, I1);
    grid(tE5, *msgFLX[2], placed, I1);
    grid(tE6, *msgFLX[3],
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("ITYP"), QStringLiteral("KOM"),
          QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("H")},
         I1);
    grid(tE7, *msgFLX[5],
         {QStringLiteral("I1"), QStringLiteral("KEN"), QStringLiteral("KENMG"), QStringLiteral("GTYP"),
          QStringLiteral("KOM"), QStringLiteral("RW"), QStringLiteral("HW"), QStringLiteral("KOTEP"),
          QStringLiteral("KOTEFO"), QStringLiteral("KOTEFU")},
         I1);
    grid(tE8, *msgFLX[4],
         {QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("I3"), QStringLiteral("KEN"),
          QStringLiteral("NR")},
         QStringLiteral("I3"));
    grid(tE10, *msgFLX[6], placed, I1);
    if (!weiter)
        return;
    step([&] {
        projektionenDekodieren();
        return true;
    });
    step([&] {
        ERGAENZEN();
        return true;
    });
}
