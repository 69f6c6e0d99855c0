#pragma once

// The record input model between grids and project tables, shared by the
// record input window and the input graphics window: the seven grids are
// written and read in one order, the projection grid is stored as codes,
// and a save is all or nothing.

#include "platform/vb/Errors.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class clsDATEN;
class clsFLX;
namespace db {
class Connection;
}
namespace ui {
class ComboBox;
class FlexGrid;
class TextBox;
} // namespace ui

namespace input::modell {

// msgFLX(0) .. msgFLX(6) of a window.
using Raster = std::array<ui::FlexGrid*, 7>;
// The accessor of a project table ("E3", ...), bound to the record.
using Tabelle = std::function<clsDATEN&(const QString& name)>;

// The steps of a save: a write that returns false or raises (answered with
// OK or Cancel) makes the whole save fail; nothing is written after it.
class Speicherlauf {
public:
    explicit Speicherlauf(const QString& title);
    void operator()(const std::function<bool()>& write);
    bool ok() const { return ok_; }

private:
    vb::Guard guard_;
    bool ok_ = true;
};

// The steps of an opening: a run-time error answered with OK goes on with
// the next read, Cancel ends the opening; a read that reports failure (its
// box has been shown) ends it as well.
class Ladelauf {
public:
    explicit Ladelauf(const QString& title);
    void operator()(const std::function<bool()>& read, bool tested = true);
    bool weiter() const { return weiter_; }

private:
    vb::Guard guard_;
    bool weiter_ = true;
};

// The engines of a window's grids, as plain pointers (null where none).
std::array<clsFLX*, 7> engines(const std::array<std::unique_ptr<clsFLX>, 7>& FLX);

// A hidden grid holding the same cells as g (and its empty-grid state),
// without the rows listed (ascending) in ohne.
void kopieren(const ui::FlexGrid& g, ui::FlexGrid& copy, const QList<int>& ohne = {});
// The data rows of grid number grid (0 .. 6) that hold nothing the user
// entered, ascending; none for an empty grid. In the section grid: the rows
// without coordinates, but for the one that keeps the label of a section
// that has no coordinates at all.
QList<int> leereZeilen(const ui::FlexGrid& g, int grid);

// The sides of the projection grid p (column 1) moved with their points
// when the rows leer (ascending) of the section grid s are left out: a side
// between two rows that stay stays between them, one that touches a row
// left out goes to the side of the points that takes its place.
void seitenVerschieben(const ui::FlexGrid& s, const QList<int>& leer, ui::FlexGrid& p);

// The projection grid p (a copy of grid 4) in stored form: section numbers,
// kind codes and running numbers; what matches nothing becomes Null.
void projektionenKodieren(const Raster& grids, ui::FlexGrid& p);
// Grid 4 from stored codes back to section labels, kind names and row
// labels; sides of a record whose section rows without a point were stored
// are moved to the points (seitenVerschieben).
void projektionenDekodieren(const Raster& grids);

// Commits the cell editors still open; false when an engine refused the
// text (it has said why) and an editor stays open.
bool editorenUebernehmen(const std::array<clsFLX*, 7>& engines, const std::array<ui::TextBox*, 7>& txt,
                         const std::array<ui::ComboBox*, 7>& cbo);

// E2's extents and output kind.
void allgemeinSpeichern(clsDATEN& e2, const std::array<ui::TextBox*, 4>& extents, const ui::ComboBox& bos,
                        Speicherlauf& step);
void allgemeinLaden(clsDATEN& e2, const std::array<ui::TextBox*, 4>& extents, ui::ComboBox& bos, Ladelauf& step);

// E3, E4, E5, E6, E8, E7, E10 from the grids; every grid row that holds
// input (leereZeilen) becomes one table row with that row's own values, in
// grid order, the points of each section numbered from 0 without a gap.
// The section and projection grids are written from copies, the window's
// grids stay as they are.
void rasterSpeichern(const Raster& grids, const Tabelle& table, Speicherlauf& step);
// The same tables into the grids (sections by I1, I2, projections by I3,
// the others by I1); the projections stay codes (projektionenDekodieren).
void rasterLaden(const Raster& grids, const Tabelle& table, Ladelauf& step);

// Runs write inside one transaction on cnn: committed when it returned true,
// rolled back otherwise (and then false).
bool inEinemZug(db::Connection* cnn, const QString& title, const std::function<bool()>& write);
// Tells the user that a save stored nothing.
void nichtGespeichert(int16_t SPRACHE, const QString& title);

} // namespace input::modell
