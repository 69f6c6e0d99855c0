#pragma once

// The sibling programs' databases (TESKARO, VUNO, ZEP, MILVANE) in the
// project folder.

#include <QString>

namespace data {

// The file of the sibling database name: the project folder, name, ".mdb".
QString geschwisterPfad(const QString& name);

// Tells the user that the sibling database name could not be opened, so
// that what needs it is left out (folgeDe, folgeEn: a sentence saying what).
// A missing file is said to be missing; a file that is there but does not
// open is said to be unreadable, with the reason, which names the file.
void geschwisterHinweis(const QString& name, const QString& folgeDe, const QString& folgeEn);

} // namespace data
