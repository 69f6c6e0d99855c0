#pragma once

#include "platform/ui/WaitCursor.h"

#include <QFont>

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

} // namespace shell
