#pragma once

// The main window's commands as the input windows call them, answered by the
// test: each does what the test hands in, nothing when it hands in nothing.

#include "input/Hauptbefehle.h"

#include <functional>

class FakeMainCommands : public input::Hauptbefehle {
public:
    std::function<void(int)> panel;
    std::function<void()> quit;
    std::function<void()> help;

    void stbMAIN_PanelClick(int n) override
    {
        if (panel)
            panel(n);
    }
    void mnuBEENDEN_Click() override
    {
        if (quit)
            quit();
    }
    void mnuHILFE_Click() override
    {
        if (help)
            help();
    }
};
