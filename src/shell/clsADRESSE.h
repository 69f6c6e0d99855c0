#pragma once

#include <QString>

// The maker's identity lines for the start screen and the about box. The
// language-dependent members read SPRACHE of the main window at every call.
class clsADRESSE {
public:
    QString FIRMA1() const;
    QString FIRMA2() const;
    QString PLZ() const;
    QString STR() const;
    QString VORSITZ() const;
    QString TEL() const;
    QString FAX() const;
    QString EMAIL() const;
    QString URL() const;
};
