#pragma once

#include "platform/ui/WaitCursor.h"

#include <QFont>
#include <QString>

namespace shell {

// The font the shell's windows are drawn in.
inline QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

using ui::WaitCursor;

// A file in a folder, with the separator the program writes.
inline QString joinPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

} // namespace shell
