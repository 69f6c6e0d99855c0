// The record panel of the input graphics window: loading the record, the
// grid events, the choice lists, the completion and the save.

#include "digitiser/mdiEGRAFIK.h"

#include "input/Eingabemodell_Ergaenzen.h"
#include "input/Eingabemodell_Speichern.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TextBox.h"

#include <QHash>

namespace {

// The E2 column of each display check box 0 to 12.
const char* const kElementSpalten[13] = {"BOP",   "BOKENP",  "BOR",      "BOKENR",   "BOINC", "BOKENINC", "BOSCHNR",
                                         "BOSNR", "BOPKTNR", "BOALVINC", "BOALHINC", "BOG",   "BOKENG"};

} // namespace

// The accessor of a project table, bound to the window's record.
clsDATEN& mdiEGRAFIK::tabelle(const QString& name)
{
    static const QHash<QString, int> index = {
        {QStringLiteral("E2"), dE2},     {QStringLiteral("E3"), dE3},     {QStringLiteral("E4"), dE4},
        {QStringLiteral("E5"), dE5},     {QStringLiteral("E6"), dE6},     {QStringLiteral("E7"), dE7},
        {QStringLiteral("E8"), dE8},     {QStringLiteral("E9_1"), dE9_1}, {QStringLiteral("E9_2"), dE9_2},
        {QStringLiteral("E9_3"), dE9_3}, {QStringLiteral("E9_5"), dE9_5}, {QStringLiteral("E10"), dE10},
        {QStringLiteral("A1"), dA1}};
    const auto it = index.constFind(name);
    if (it == index.constEnd() || !DATEN_.at(*it))
        vb::raise(vb::errObjectNotSet);
    clsDATEN& a = *DATEN_.at(*it);
    a.ESPIDW(AKTID);
    return a;
}

// ---- loading --------------------------------------------------------------------------

void mdiEGRAFIK::OEFFNEN()
{
    // A read that reports failure (its box has been shown) ends the loading
    // as Cancel does; the mode set-up and completion then do not run.
    input::modell::Ladelauf step(QStringLiteral("OEFFNEN"));
    clsDATEN* e2 = nullptr;
    step([&] {
        e2 = &tabelle(QStringLiteral("E2"));
        return true;
    });
    if (e2) {
        input::modell::allgemeinLaden(*e2, {txtXMIN, txtXMAX, txtYMIN, txtYMAX}, *cboBOS, step);
        for (int i = 0; i < 13; ++i)
            step([&] { return e2->DTFC(QString::fromLatin1(kElementSpalten[i]), *chkELEMENTE[i]); });
    }
    input::modell::rasterLaden(
        msgFLX, [this](const QString& n) -> clsDATEN& { return tabelle(n); }, step);
    step([&] {
        input::modell::projektionenDekodieren(msgFLX);
        return true;
    });
    step([&] { return tabelle(QStringLiteral("E9_5")).DTFC(QStringLiteral("BOMG"), *chkELEMENTE[13]); });
    step([&] { return tabelle(QStringLiteral("E9_5")).DTFC(QStringLiteral("BOMS"), *chkELEMENTE[14]); });
    step([&] {
        EINGABEMODUS();
        return true;
    });
    step([&] {
        ERGAENZEN();
        return true;
    });
}

// ---- completion and choice lists ------------------------------------------------------

void mdiEGRAFIK::ERGAENZEN()
{
    if (!FLX_[0])
        return;
    input::modell::ergaenzen(
        msgFLX, input::modell::engines(FLX_),
        {input::modell::Quelle{BOTESKARO(), DATEN_TESKARO(), nullptr, nullptr, {&IDTESKARO(), &KENTESKARO()}},
         input::modell::Quelle{BOVUNO(), DATEN_VUNO(), nullptr, nullptr, {&IDVUNO(), &KENVUNO()}},
         input::modell::Quelle{BOZEP(), nullptr, DATEN_ZEP_E2(), DATEN_ZEP_E3(), {&IDZEP(), &KENZEP()}}});
}

void mdiEGRAFIK::AUSWAHLLISTEN(int Index)
{
    if ((Index == 4 || Index == 5) && FLX_[4] && FLX_[5])
        input::modell::auswahllisten(Index, msgFLX, *FLX_[4], *FLX_[5], KENMILVANE(), REIHEN_);
}

// ---- grid events: each makes its grid the current one --------------------------------

void mdiEGRAFIK::msgFLX_DblClick(int Index)
{
    AKTFLX = Index;
    if (Index == 4 || Index == 5)
        AUSWAHLLISTEN(Index);
    FLX_.at(Index)->BEARBEITEN(0);
    ERGAENZEN();
}

void mdiEGRAFIK::msgFLX_KeyPress(int Index, int KeyAscii)
{
    AKTFLX = Index;
    FLX_.at(Index)->BEARBEITEN(KeyAscii);
    ERGAENZEN();
}

void mdiEGRAFIK::msgFLX_Click(int Index)
{
    AKTFLX = Index;
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
}

void mdiEGRAFIK::msgFLX_Scroll(int Index)
{
    AKTFLX = Index;
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
    FLX_.at(Index)->BESCHRIFTEN();
}

void mdiEGRAFIK::txtFLX_KeyPress(int Index, int KeyAscii)
{
    AKTFLX = Index;
    FLX_.at(Index)->EINFUEGEN(KeyAscii);
}

void mdiEGRAFIK::cmdH_Click(int Index)
{
    AKTFLX = Index;
    FLX_.at(Index)->EINFUEGEN(0);
    FLX_.at(Index)->ZEILEEINFUEGEN();
    ERGAENZEN();
}

void mdiEGRAFIK::cmdW_Click(int Index)
{
    AKTFLX = Index;
    FLX_.at(Index)->EINFUEGEN(0);
    FLX_.at(Index)->ZEILEENTFERNEN();
    ERGAENZEN();
}

void mdiEGRAFIK::msgFLX_MouseMove(int Index, int, int, float X, float Y)
{
    AKTFLX = Index;
    FLX_.at(Index)->TOOLTIP(X, Y);
}

void mdiEGRAFIK::picFLX_MouseMove(int Index, int, int, float X, float Y)
{
    AKTFLX = Index;
    FLX_.at(Index)->TOOLTIP(X, Y);
}

void mdiEGRAFIK::SSTab_Click() { AKTFLX = -1; }

// ---- saving ---------------------------------------------------------------------------

void mdiEGRAFIK::cmdOK_Click()
{
    // A click that reaches the button through a box of a running save
    // does nothing.
    if (speichert_ || !DATEN_.at(dE2))
        return;
    speichert_ = true;
    struct Ende {
        bool& f;
        ~Ende() { f = false; }
    } ende{speichert_};

    // What is still being typed is part of the record, completed like any
    // other edit.
    if (!input::modell::editorenUebernehmen(input::modell::engines(FLX_), txtFLX, cboFLX))
        return; // the engine refused the text and has said why
    ereignis([this] { ERGAENZEN(); });

    if (!input::modell::inEinemZug(DATEN_E2().connection(), QStringLiteral("OK"), [this] { return speichern(); })) {
        input::modell::nichtGespeichert(3, QStringLiteral("OK"));
        return;
    }
    ereignis([this] {
        if (optEIN[0]->Value())
            GRAFIKPLAN();
        else if (optEIN[1]->Value())
            GRAFIKDIGIT();
    });
}

bool mdiEGRAFIK::speichern()
{
    input::modell::Speicherlauf step(QStringLiteral("OK"));
    auto table = [this](const QString& n) -> clsDATEN& { return tabelle(n); };
    step([&] { return table(QStringLiteral("A1")).DVTB(QStringLiteral("BONEU"), true); });

    clsDATEN* e2 = nullptr;
    step([&] {
        e2 = &table(QStringLiteral("E2"));
        return true;
    });
    if (e2) {
        input::modell::allgemeinSpeichern(*e2, {txtXMIN, txtXMAX, txtYMIN, txtYMAX}, *cboBOS, step);
        for (int i = 0; i < 13; ++i)
            step([&] { return e2->DFTC(QString::fromLatin1(kElementSpalten[i]), *chkELEMENTE[i]); });
    }
    input::modell::rasterSpeichern(msgFLX, table, step);

    // Only these display options; the others and E9_4 are the pages' own.
    step([&] { return table(QStringLiteral("E9_1")).DVTI(QStringLiteral("BOKEN"), 1); });
    step([&] { return table(QStringLiteral("E9_2")).DVTI(QStringLiteral("BOKEN"), 1); });
    step([&] { return table(QStringLiteral("E9_2")).DVTL(QStringLiteral("SM"), 1); });
    step([&] { return table(QStringLiteral("E9_3")).DVTI(QStringLiteral("BOKEN"), 1); });
    step([&] { return table(QStringLiteral("E9_3")).DVTS(QStringLiteral("VMV"), 10.0f); });
    step([&] { return table(QStringLiteral("E9_3")).DVTS(QStringLiteral("VMH"), 10.0f); });
    step([&] { return table(QStringLiteral("E9_5")).DVTI(QStringLiteral("BODAT"), 1); });
    step([&] { return table(QStringLiteral("E9_5")).DFTC(QStringLiteral("BOMG"), *chkELEMENTE[13]); });
    step([&] { return table(QStringLiteral("E9_5")).DFTC(QStringLiteral("BOMS"), *chkELEMENTE[14]); });
    return step.ok();
}
