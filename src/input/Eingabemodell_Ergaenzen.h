#pragma once

// Completion of the record input model's grids and the dependent choice
// lists of the projection and gauge grids, shared by the record input
// window and the input graphics window.

#include "input/Eingabemodell_Speichern.h"

#include <QList>
#include <QStringList>
#include <array>
#include <cstdint>

class clsDATEN;
class clsFLX;
namespace ui {
class FlexGrid;
}

namespace input::modell {

// The records of one sibling database: ID and label, element k of one
// belonging to element k of the other.
struct Datensaetze {
    const QList<int32_t>* ID = nullptr;
    const QStringList* KEN = nullptr;
    // Index of the first record with this label, -1 when none (also when
    // the two lists are unset or of different length).
    int suchen(const QString& ken) const;
};

// A sibling database as the completion reads it; da: it is present.
struct Quelle {
    bool da = false;
    clsDATEN* e1 = nullptr; // TESKARO, VUNO: E1 with RW, HW, H
    clsDATEN* e2 = nullptr; // ZEP: E2 with ITYP
    clsDATEN* e3 = nullptr; // ZEP: E3 with the measurements
    Datensaetze records;
};

// The whole completion: grids 1 to 3 from TESKARO, VUNO and ZEP (each only
// when present), then the section and projection numbers.
void ergaenzen(const Raster& grids, const std::array<clsFLX*, 7>& engines, const std::array<Quelle, 3>& quellen);

// Rows of grid f with a label and an empty easting get RW, HW, H of the
// sibling record of that label (TESKARO or VUNO E1), then the engine
// renumbers and formats the grid.
void koordinatenErgaenzen(ui::FlexGrid& f, clsFLX& engine, clsDATEN& e1, const Datensaetze& records);
// The same for inclinometers: type from ZEP E2, coordinates of measurement
// 0 from ZEP E3 (either accessor may be missing).
void inklinometerErgaenzen(ui::FlexGrid& f, clsFLX& engine, clsDATEN* e2, clsDATEN* e3, const Datensaetze& records);
// Section and point numbers of the section grid, from the second data row on.
void schnitteNummerieren(ui::FlexGrid& f);
// The same without touching the first row's section number: the points of
// each section 0, 1, 2 ... in grid order, the section's label on every row.
// A row that will not be stored as a point (leereZeilen) has no number.
void punkteNummerieren(ui::FlexGrid& f);
// Running numbers 0, 1, 2 ... of the projection grid.
void projektionenNummerieren(ui::FlexGrid& f);

// The dependent choice list of the current cell of grid 4 or 5 (or a notice).
// milvane: the MILVANE record labels; reihen: per record (same index) its
// series labels by series number; either may be empty.
void auswahllisten(int index, const Raster& grids, clsFLX& projektionen, clsFLX& ganglinien, const QStringList& milvane,
                   const QList<QStringList>& reihen);

} // namespace input::modell
