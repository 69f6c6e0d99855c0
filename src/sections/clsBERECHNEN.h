#pragma once

// The evaluation of the active record: rebuilds the derived tables of the
// section page from the record's projections (E8):
//   A2  one row per projection (key I3): section I1, side I2, kind KENEL,
//       the object's label KENM, label shifts VTH/VTV and drawing shift VP (0)
//   A3  one row per projected hydrograph gauge (key I4, counting from 0 in
//       projection order): I3, I1, I2, KEN, KENMG, GTYP, time scale ZM 10 and
//       quantity scale QM (10 for water-quantity gauges, else 0)
// and resets the borehole-log options E9_1 to their defaults.
//
// The record's A2 and A3 rows are replaced as a whole, in one transaction:
// rows of an earlier run that no projection produces any more are removed,
// and a failed run (a read or write that fails, a run-time error) leaves
// A2, A3 and E9_1 as they were. Only projection rows that exist are
// evaluated; a gap in their numbering is no projection.

namespace ui {
class ProgressBar;
}

class clsBERECHNEN {
public:
    // The start screen's progress bar (may be left unset): the evaluation
    // sets 0, 5, 5 and 15 on it.
    void pgbBERECHNEN(ui::ProgressBar* bar) { pgb_ = bar; }

    // Evaluates the active record. True when every read and write succeeded;
    // False otherwise (the accessor or the error box "Auswerten/Neuberechnen"
    // has told the user), with nothing changed.
    bool BERECHNUNG();

private:
    void fortschritt(float wert);

    ui::ProgressBar* pgb_ = nullptr;
};
