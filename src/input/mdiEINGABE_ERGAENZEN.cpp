// Completion of the grids from the sibling databases, numbering of sections
// and projections, and the choice lists built on double click.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "input/Eingabemodell_Ergaenzen.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/ui/FlexGrid.h"

using namespace input;

void mdiEINGABE::ERGAENZEN()
{
    if (!FLX_[0])
        return;
    input::modell::ergaenzen(
        msgFLX, input::modell::engines(FLX_),
        {input::modell::Quelle{BOMDB_[TESKARO], MDB_[TESKARO].get(), nullptr, nullptr, {&ID_[TESKARO], &KEN_[TESKARO]}},
         input::modell::Quelle{BOMDB_[VUNO], MDB_[VUNO].get(), nullptr, nullptr, {&ID_[VUNO], &KEN_[VUNO]}},
         input::modell::Quelle{BOMDB_[ZEP], nullptr, ZEPE2_.get(), ZEPE3_.get(), {&ID_[ZEP], &KEN_[ZEP]}}});
}

void mdiEINGABE::AUSWAHLLISTEN(int Index)
{
    input::modell::auswahllisten(Index, msgFLX, *FLX_[4], *FLX_[5], KEN_[MILVANE], REIHEN_);
}
