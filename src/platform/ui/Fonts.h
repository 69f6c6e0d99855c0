#pragma once

#include <QFont>

namespace ui {

// The font the windows and their controls are drawn in.
inline QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace ui
