#pragma once

namespace graphics {

// The three annotation tools: what the drawing tool Tag (frmMAIN.mnuWERKZEUGE)
// holds from the menu item that chose one to the tool set that feeds it.
enum class Werkzeugart { TEXT, POLYGON, KREIS };

} // namespace graphics
