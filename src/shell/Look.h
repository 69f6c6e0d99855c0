#pragma once

#include "platform/ui/Fonts.h"
#include "platform/ui/WaitCursor.h"

#include <QString>

namespace shell {

using ui::arial;
using ui::WaitCursor;

// A file in a folder, with the separator the program writes.
inline QString joinPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

} // namespace shell
