#pragma once

// What the drawing tools need of the main window, which the tools library
// does not link: the program hands it to every tool it opens.

#include <cstdint>

class QWidget;

class Werkzeugdienste {
public:
    virtual ~Werkzeugdienste() = default;

    // The owner of the tool windows (frmMAIN).
    virtual QWidget* hauptfenster() = 0;
    // frmMAIN.ActiveForm: the active child window (its MDI subwindow or the
    // page widget itself), null when there is none.
    virtual QWidget* aktivesKind() = 0;
    // Empties the drawing tool Tag (frmMAIN.mnuWERKZEUGE.Tag).
    virtual void tagLeeren() = 0;
    // The record a page window shows (its ID); below 0 when the window is no
    // page (the tool then works on the active record).
    virtual int32_t datensatz(QWidget* seite) = 0;
    // frmMAIN.stbMAIN_PanelClick with the panel of that number.
    virtual void stbMAIN_PanelClick(int panel) = 0;
    // File/Beenden.
    virtual void mnuBEENDEN_Click() = 0;
    // ?/Hilfe.
    virtual void mnuHILFE_Click() = 0;
};
