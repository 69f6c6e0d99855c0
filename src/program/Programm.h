#pragma once

class frmMAIN;

// Joins the windows of the subsystems that do not know each other: one
// object of the program implements what each of them needs of the others
// (the main window's parts, the pages', the input windows' and the tools'
// services) and is handed to each window when it is made.
namespace shell {
class ProgramParts;
}
namespace input {
class Hauptbefehle;
}
namespace pages {
class Seitendienste;
}
namespace tools {
class Werkzeugkasten;
}

namespace program {

// What the main window is made with (frmMAIN main(program::verbinden())).
shell::ProgramParts& verbinden();

// What the program hands every page it makes: the main window, the settings
// dialogs, the drawing tools, the CAD export and the input graphics.
pages::Seitendienste& seitendienste();
// What the program hands the input windows: the main window's commands.
input::Hauptbefehle& hauptbefehle();
// The drawing tools' windows of the run, held by the program.
tools::Werkzeugkasten& werkzeugkasten();

} // namespace program
