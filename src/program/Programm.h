#pragma once

#include <memory>

// Joins the windows of the subsystems that do not know each other: the
// program object implements what each of them needs of the others (the main
// window's parts, the pages', the input windows' and the tools' services) and
// is handed to each window when it is made. main() owns the run's program
// object; a test makes its own.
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

class Dienste;

class Programm {
public:
    Programm();
    ~Programm();
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;

    // What the main window is made with (frmMAIN main(programm.verbinden())).
    shell::ProgramParts& verbinden();

    // What the program hands every page it makes: the main window, the
    // settings dialogs, the drawing tools, the CAD export and the input graphics.
    pages::Seitendienste& seitendienste();
    // What the program hands the input windows: the main window's commands.
    input::Hauptbefehle& hauptbefehle();
    // The drawing tools' windows of the run, held by the program.
    tools::Werkzeugkasten& werkzeugkasten();

private:
    std::unique_ptr<Dienste> dienste_;
};

} // namespace program
