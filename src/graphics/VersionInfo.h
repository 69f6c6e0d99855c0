#pragma once

#include <QString>

// What the program's version information says about it. The output pages put
// these into their header and footer; the shell shows the same names.
namespace graphics {

inline const QString kTitle = QStringLiteral("VELDRANO");       // the program's title
inline const QString kProductName = QStringLiteral("Veldrano"); // the title the user sees
inline const QString kLegalCopyright = QStringLiteral("\u00A9 Veldrano-Entwickler");
inline const QString kLegalTrademarks = QStringLiteral("The Veldrano developers"); // the developers' names

} // namespace graphics
