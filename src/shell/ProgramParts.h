#pragma once

// What the main window gets from the subsystems built on top of the shell
// (record input, pages, evaluation, tool windows), which the shell does not
// link: the program hands it to the main window when it is made.

#include <memory>

class QMdiSubWindow;
class RecordInput;
class frmMAIN;

namespace shell {

// The output pages the main window loads, named as their windows are.
enum class Page { mdiESEITE1, mdiSEITE1 };
// The windows the main window opens over the pages: the annotation tools
// and the CAD export.
enum class Window { frmTEXT, frmPOLYGON, frmKREIS, frmACAD };

class ProgramParts {
public:
    virtual ~ProgramParts() = default;

    // The main window the parts serve (what the pages, the input windows and
    // the tools reach it through), handed over by the main window when it is made.
    virtual void attach(frmMAIN& main) = 0;

    // A new record input window (File/Neu, File/Öffnen); null when it cannot be made.
    virtual std::unique_ptr<RecordInput> makeRecordInput() = 0;
    // Loads that output page as a hidden child window, drawn, and returns it
    // (null when it cannot).
    virtual QMdiSubWindow* loadPage(frmMAIN& main, Page page) = 0;
    // The evaluation of the selected record (true when every write succeeded).
    virtual bool evaluate(frmMAIN& main) = 0;
    // Shows that window.
    virtual void showWindow(frmMAIN& main, Window window) = 0;
};

} // namespace shell
