#pragma once

class frmMAIN;

// Joins the windows of the subsystems that do not know each other: the main
// window's record input and pages, the pages' hooks into the main window,
// and the evaluation. Called once, before the main window's start-up.
namespace eingabe {
class Hauptbefehle;
}
namespace pages {
class Seitendienste;
}

namespace program {

void verbinden();

// What the program hands every page it makes: the main window, the settings
// dialogs, the drawing tools, the CAD export and the input graphics.
pages::Seitendienste& seitendienste();
// What the program hands the input windows: the main window's commands.
eingabe::Hauptbefehle& hauptbefehle();

} // namespace program
