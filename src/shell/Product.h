#pragma once

#include "graphics/VersionInfo.h"

#include <QString>

class QPixmap;

// The product's own values in one place: names, version, the maker's
// identity and the two pictures of the start screen and the about box.
namespace shell {

inline const QString kProgramTitle = graphics::kTitle;          // executable, help file, databases, box titles
inline const QString kFamilyName = QStringLiteral("Kestrova");  // caption of the main window
inline const QString kFrameProgram = QStringLiteral("KELSTOR"); // frame program, ADMIN.PROG after a run
inline const QString kVersion = QStringLiteral("Version August 2002");

// Prefix of the run-time error boxes.
QString errorPrefix();

// The maker's identity; language 1 English, 3 German, other values "".
struct Maker {
    static QString firma1(int sprache);
    static QString firma2(int sprache);
    static QString plz(int sprache);
    static QString str();
    static QString vorsitz();
    static QString tel();
    static QString fax();
    static QString email();
    static QString url();
    static QString chairmanPrefix(int sprache); // "Vorsitzender: " in German
    static QString legalNotice(int sprache);
};

// The title the user sees and the developer names, as the version
// information gives them.
QString productName();
QString legalTrademarks();

// The program's icon, the emblem of the maker's host institution and the
// photograph of a drilling rig on a site, drawn once and cached.
QPixmap programIcon();
QPixmap emblem();
QPixmap drillingRig();

} // namespace shell
