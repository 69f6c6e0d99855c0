#pragma once

// What the main window gets from the subsystems built on top of the shell
// (record input, pages, evaluation, tool windows), which the shell does not
// link: the program hands it to the main window when it is made.

#include <QString>

#include <memory>

class QMdiSubWindow;
class RecordInput;
class frmMAIN;

namespace shell {

class ProgramParts {
public:
    virtual ~ProgramParts() = default;

    // A new record input window (File/Neu, File/Öffnen); null when it cannot be made.
    virtual std::unique_ptr<RecordInput> makeRecordInput() = 0;
    // Loads the output page of that name ("mdiESEITE1", "mdiSEITE1") as a
    // hidden child window, drawn, and returns it (null when it cannot).
    virtual QMdiSubWindow* loadPage(frmMAIN& main, const QString& name) = 0;
    // The evaluation of the selected record (true when every write succeeded).
    virtual bool evaluate(frmMAIN& main) = 0;
    // Shows the window of that name (the tools, the CAD export); a name the
    // program has no window for shows nothing.
    virtual void showWindow(frmMAIN& main, const QString& name) = 0;
};

} // namespace shell
