#pragma once

namespace graphics {

// The three annotation tools, as the drawing tool Tag (frmMAIN.mnuWERKZEUGE)
// names them: "TEXT", "POLYGON", "KREIS".
enum class Werkzeugart { TEXT, POLYGON, KREIS };

} // namespace graphics
