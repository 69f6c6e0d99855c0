#pragma once

// The sibling programs' databases (TESKARO, VUNO, ZEP, MILVANE) in the
// project folder.

#include "platform/db/DbMessages.h"

#include <QString>

namespace data {

// The file of the sibling database name: the project folder, name, ".mdb".
QString geschwisterPfad(const QString& name);

// What keeps the sibling database name from being read (see
// datenbankMangel): number 0 when it can be, or when it is not there at all.
db::Problem geschwisterMangel(const QString& name);

// The box of the accessor that meets a sibling database it cannot read,
// titled "Datenzugriff - Datenbank " and the name, unless what is wrong with
// the file was told already. True when it was left with Cancel.
bool geschwisterFehler(const QString& name, const db::Problem& p);

// Tells the user that the sibling database name could not be opened, so
// that what needs it is left out (folgeDe, folgeEn: a sentence saying what).
// A missing file is said to be missing; a file that is there but does not
// serve is said to be unreadable, with the reason, which names the file.
// Nothing when what is wrong with the file was told already.
void geschwisterHinweis(const QString& name, const QString& folgeDe, const QString& folgeEn);

// While one lives (a drawing, an evaluation command), what is wrong with a
// sibling database is told once, by whichever comes first: the accessor that
// cannot read it or the drawing that does without it. Nested ones share the
// outermost.
class GeschwisterHinweise {
public:
    GeschwisterHinweise();
    ~GeschwisterHinweise();
    GeschwisterHinweise(const GeschwisterHinweise&) = delete;
    GeschwisterHinweise& operator=(const GeschwisterHinweise&) = delete;

private:
    bool aussen_ = false;
};

} // namespace data
