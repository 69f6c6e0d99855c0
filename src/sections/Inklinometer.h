#pragma once

// The readings of one inclinometer from the inclinometer database ZEP.mdb,
// turned into components in the plane of a section: what the section page's
// inclinometer drawing reads. Every container is bounds-checked; only rows
// that exist take part (a gap in the reading numbers is no reading).

#include "sections/Geschwister.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace sections {

// One reading of a measurement (a row of ZEP's A2).
struct InkAblesung {
    int16_t LFDNR = 0;
    float Z = 0;  // position; horizontal inclinometer: its component along the section
    float D = 0;  // displacement in mm: vertical R along the section, horizontal U
    float RI = 0; // direction ALHV of a vertical inclinometer's displacement, degrees
};

// One measurement, in LFDMNR order.
struct InkMessung {
    int16_t MNR = 0;
    int16_t ABSCHNITT = 0;         // measurement group
    double DATUM = 0;              // days since 30 Dec 1899
    QList<InkAblesung> ablesungen; // ascending LFDNR, at least one

    int16_t ersteAblesung() const { return ablesungen.constFirst().LFDNR; }
    int16_t letzteAblesung() const { return ablesungen.constLast().LFDNR; }
    // The reading with that number, nullptr when the measurement has none.
    const InkAblesung* ablesung(int16_t lfdnr) const;
};

// The reading set of one inclinometer.
class Inklinometermessungen {
public:
    enum class Ergebnis {
        Gelesen,        // at least one measurement with readings
        KeineDatenbank, // ZEP.mdb is not in the project folder
        NichtGefunden,  // ZEP does not know the label
        KeineMessungen, // no measurement with an E3 row and readings
        Fehler,         // a read failed (the accessor has shown its box)
    };

    // Reads the inclinometer labelled KEN. ITYP 1 (vertical): D = R * 1000 *
    // cos(ALHV - b); ITYP 0 (horizontal): D = U * 1000 and Z = Z * cos(AL - b)
    // with the tube direction AL of the first measurement; any other ITYP
    // reads Z alone. b is the projection's bearing in radians. Measurements
    // without an E3 row or without readings are left out. Anything but
    // Gelesen leaves the set empty: the inclinometer is skipped.
    Ergebnis lesen(const QString& KEN, int16_t ITYP, double b);

    int AN() const { return int(messungen_.size()); }
    // Measurement i (0 .. AN-1); error 9 outside.
    const InkMessung& messung(int i) const;
    // Index of the first measurement of each group: a group is a run of
    // measurements with the same ABSCHNITT; group 0 starts at 0.
    int anzahlGruppen() const { return int(gruppenStart_.size()); }
    int gruppenStart(int g) const; // error 9 outside
    // The group that measurement i belongs to.
    int gruppeVon(int i) const;

    float KOV = 0;  // reference height: E3.KOV of the first measurement
    QString BEZPKT; // reference point: "Fußpunkt" or "Kopfpunkt"

private:
    void leeren();

    QList<InkMessung> messungen_;
    QList<int> gruppenStart_;
};

} // namespace sections
