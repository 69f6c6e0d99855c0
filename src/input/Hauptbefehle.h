#pragma once

// The main window's commands that the input windows (record input, input
// graphics) call without knowing the main window: the program hands them in.

namespace input {

class Hauptbefehle {
public:
    virtual ~Hauptbefehle() = default;
    // frmMAIN.stbMAIN_PanelClick with the panel of that number (8 saves the
    // record input, 9 discards it).
    virtual void stbMAIN_PanelClick(int panel) = 0;
    // File/Beenden.
    virtual void mnuBEENDEN_Click() = 0;
    // ?/Hilfe.
    virtual void mnuHILFE_Click() = 0;
};

} // namespace input
