#pragma once

// The record's projections (E8) and the objects they place, as the
// evaluation and the section page's projection loop walk them: only rows that
// exist, so a gap in the numbering is no projection and a missing object is
// not placed at the site origin.

#include "sections/Zeilenwerte.h"

#include <QList>
#include <QString>
#include <cstdint>

class clsDATEN;

namespace sections {

// The projection kinds (E8.KEN, A2.KENEL).
enum Projektionsart : int16_t { Bohrung = 0, Sondierung = 1, Inklinometer = 2, Pegel = 3, Punktmarke = 4 };

// The table of the objects of a kind: "E4", "E5", "E6", "E7", "E10"; empty for another value.
QString objekttabelle(int16_t art);

// One projection row.
struct E8Zeile {
    int16_t I3 = 0;  // projection number
    int16_t I1 = 0;  // section
    int16_t I2 = 0;  // side
    int16_t KEN = 0; // kind
    int16_t NR = 0;  // the object's I1 in its table
};

// The record's projection rows in ascending I3; of rows sharing a number
// the first counts. The accessor's table is set to "E8".
bool projektionenLesen(clsDATEN& E8, QList<E8Zeile>& zeilen);

// Easting and northing of object nr of that kind. vorhanden is false (and the
// result true) when the row is missing or has no coordinates: such an object
// is not placed. False when a read failed.
bool objektLage(clsDATEN& d, int16_t art, int16_t nr, double& RW, double& HW, bool& vorhanden);

// The same answers as objektLage for a drawing that places object after
// object: each kind's places are read once, at its first object, instead of
// three reads per object. Lives for one drawing.
class Objektlagen {
public:
    bool lage(clsDATEN& d, int16_t art, int16_t nr, double& RW, double& HW, bool& vorhanden);

private:
    Zeilenwerte werte_;
};

} // namespace sections
