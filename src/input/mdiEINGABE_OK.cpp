// Saving a record (OK) and opening one (OEFFNEN): the record input model
// between the window and the project tables.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "input/Eingabemodell_Speichern.h"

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
#include <algorithm>

using data::Opt;
using vb::Variant;
using namespace input;

namespace {

// The window's accessor index of a project table.
int tabelle(const QString& name)
{
    for (int t = 0; t < kTables; ++t)
        if (name == QLatin1String(kTabellen[t]))
            return t;
    vb::raise(vb::errSubscript);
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

void mdiEINGABE::projektionenDekodieren() { input::modell::projektionenDekodieren(msgFLX); }

// ---- saving -------------------------------------------------------------------------

bool mdiEINGABE::OK(int32_t& AKTID)
{
    // A second save while one runs (a key or click that reached the window
    // through a box of the first) does nothing.
    if (saving_ || !DT_[tE1])
        return false;
    Speichern running(saving_);

    // What is still being typed belongs to the record, completed like any
    // other row.
    if (!input::modell::editorenUebernehmen(input::modell::engines(FLX_), txtFLX, cboFLX))
        return false; // the engine refused the text and has said why
    guarded([this] { ERGAENZEN(); });

    if (txtKEN->text().trimmed().isEmpty()) {
        bool cancel = false;
        txtKEN_Validate(cancel);
        return false;
    }

    const bool ok = input::modell::inEinemZug(DT_[tE1]->connection(), QStringLiteral("OK"),
                                              [&] { return writeRecord(AKTID, *msgFLX[0], *msgFLX[4]); });
    if (!ok)
        saveFailed();
    return ok;
}

void mdiEINGABE::saveFailed() { input::modell::nichtGespeichert(SPRACHE_, QStringLiteral("OK")); }

// The record as the window shows it, with the section and projection grids
// given (both written through copies).
bool mdiEINGABE::writeRecord(int32_t AKTID, ui::FlexGrid& schnitte, ui::FlexGrid& projektionen)
{
    input::modell::Speicherlauf step(QStringLiteral("OK"));
    auto table = [&](int t) -> clsDATEN& {
        DT_[t]->ESPIDW(AKTID);
        return *DT_[t];
    };

    clsDATEN& e1 = table(tE1);
    step([&] { return e1.DFTTT(QStringLiteral("KEN"), *txtKEN); });
    step([&] { return e1.DFTTT(QStringLiteral("KOM"), *txtKOM); });
    step([&] { return e1.DVTB(QStringLiteral("AKT"), true); });
    input::modell::allgemeinSpeichern(table(tE2), {txtRWMIN, txtRWMAX, txtHWMIN, txtHWMAX}, *cboBOS, step);

    input::modell::Raster grids = msgFLX;
    grids[0] = &schnitte;
    grids[4] = &projektionen;
    input::modell::rasterSpeichern(
        grids, [&](const QString& name) -> clsDATEN& { return table(tabelle(name)); }, step);
    bool ok = step.ok();
    writeDisplayDefaults(AKTID, ok, [&](const std::function<bool()>& f) { step(f); });
    return step.ok();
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
    input::modell::Ladelauf step(QStringLiteral("Datei/Öffnen"));
    auto table = [&](int t) -> clsDATEN& {
        DT_[t]->ESPIDW(AKTID);
        return *DT_[t];
    };

    clsDATEN& e1 = table(tE1);
    step([&] { return e1.DTFTT(QStringLiteral("KEN"), *txtKEN); });
    step([&] { return e1.DTFTT(QStringLiteral("KOM"), *txtKOM); }, false);
    input::modell::allgemeinLaden(table(tE2), {txtRWMIN, txtRWMAX, txtHWMIN, txtHWMAX}, *cboBOS, step);

    input::modell::rasterLaden(
        msgFLX, [&](const QString& name) -> clsDATEN& { return table(tabelle(name)); }, step);
    if (!step.weiter())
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
