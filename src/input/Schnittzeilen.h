#pragma once

// Which rows of the section grid form one section. The completion numbers
// them, the save stores them under one section number, and the side list
// and the sides of an older record read them back: all by this one rule.

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace ui {
class FlexGrid;
}

namespace input::modell {

// The data rows [anfang, ende) of one section.
struct Schnitt {
    int anfang = 0;
    int ende = 0;
};

// The sections of the section grid g, top to bottom. A row whose column 0
// holds another number than its section's starts the next section; a row
// with an empty column 0 belongs to the section above, whose number and
// label the completion puts on it and the save stores with it. The label
// (column 1) decides nothing.
QList<Schnitt> schnitte(const ui::FlexGrid& g);

// The label of section s: that of its first labelled row, which the
// completion puts on all its rows; empty when none has one.
QString schnittKen(const ui::FlexGrid& g, const Schnitt& s);

// The section each label names: the one holding the first row of that
// label, as the save codes a projection's label. One pass for all labels,
// for whoever looks up a label per projection row.
QHash<QString, Schnitt> schnitteNachKen(const ui::FlexGrid& g);

// The section one label names (schnitteNachKen); none when no row has that
// label.
std::optional<Schnitt> schnittMitKen(const ui::FlexGrid& g, const QString& ken);

} // namespace input::modell
