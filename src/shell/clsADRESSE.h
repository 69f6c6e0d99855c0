#pragma once

#include <QString>

// The maker's identity lines for the start screen and the about box, in the
// run's language SPRACHE.
class clsADRESSE {
public:
    explicit clsADRESSE(int SPRACHE) : sprache_(SPRACHE) {}

    QString FIRMA1() const;
    QString FIRMA2() const;
    QString PLZ() const;
    QString STR() const;
    QString VORSITZ() const;
    QString TEL() const;
    QString FAX() const;
    QString EMAIL() const;
    QString URL() const;

private:
    int sprache_;
};
