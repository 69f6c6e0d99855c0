#pragma once

// The display options of the section page, one row per record in each of
// E9_1 (borehole logs), E9_2 (probings), E9_3 (inclinometers), E9_4
// (hydrograph gauges) and E9_5 (point marks). Flags hold 1 or 0. A missing
// row or an empty value reads as 0, scales included; the member initialisers
// are the defaults that saving a record writes (columns that saving does not
// write start at 0).

#include <cstdint>

class clsDATEN;

namespace sections {

struct OptionenE9_1 {
    int16_t BOKEN = 1, VV = 1, GWV = 1, PROV = 1, STSV = 1, TPV = 1, KVV = 1, BILDV = 1, FDV = 1, PRV = 1;
    int16_t SYMBOLE = 0; // 0 after ÖNORM, 1 after DIN
    int16_t FARBEN = 0;  // 0 none, 1 natural colours, 2 colours after ÖNORM

    // Reads the record's row; the accessor's table is set to "E9_1".
    bool lesen(clsDATEN& d);
    // Writes every column into the record's one row, in the order BOKEN, VV,
    // GWV, PROV, STSV, TPV, KVV, BILDV, FDV, PRV, SYMBOLE, FARBEN; stops at
    // the first failed write (the accessor has shown its box).
    bool schreiben(clsDATEN& d) const;
};

struct OptionenE9_2 {
    int16_t BOKEN = 1;
    int16_t BODAT = 0; // probe type under the label
    float SM = 1;      // blows per paper millimetre
    bool lesen(clsDATEN& d);
};

struct OptionenE9_3 {
    int16_t BOHINC = 0, BOVINC = 0;
    int16_t BOKEN = 1;
    int16_t BODAT = 0;
    int16_t BOV = 0; // 1 displacements, 0 spatial position
    float VMH = 10;  // mm of displacement per mm drawn, horizontal inclinometers
    float VMV = 10;  // the same, vertical inclinometers
    bool lesen(clsDATEN& d);
};

struct OptionenE9_4 {
    int16_t BOKEN = 1;
    int16_t BODAT = 0;
    int16_t BOHH = 0; // hydraulic-head lines (gauge kinds 0 and 1)
    int16_t BOWM = 0; // water-quantity lines (gauge kind 2)
    bool lesen(clsDATEN& d);
};

struct OptionenE9_5 {
    int16_t BODAT = 1; // comments on the section
    int16_t BOMS = 0;  // point marks on the section
    int16_t BOMG = 1;  // point marks on the site plan
    bool lesen(clsDATEN& d);
};

} // namespace sections
