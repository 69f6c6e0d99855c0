#pragma once

class frmMAIN;

// Joins the windows of the subsystems that do not know each other: the main
// window's record input and pages, the pages' hooks into the main window,
// and the evaluation. Called once, before the main window's start-up.
namespace program {

void verbinden();

} // namespace program
