#pragma once

// The services a page asks of the windows it does not know, answered by the
// test: what the page asks for is recorded, and a test hands in what it wants
// a call to do.

#include "pages/Seitendienste.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class FakePageServices : public pages::Seitendienste {
public:
    QString bearbeiter = QStringLiteral("Dipl.-Ing. A. Berger");
    int activations = 0;
    std::vector<int> panels; // status-bar commands, in order
    int quits = 0;           // File/Beenden
    ui::ProgressBar* progress = nullptr;
    std::optional<graphics::Werkzeugart> tool; // the chosen drawing tool
    // A tool's mouse position and the polygon tool's click; unset: none open.
    std::function<void(int16_t bild, graphics::Werkzeugart werkzeug, float X, float Y, int16_t SKTX, int16_t SKTY)>
        mouse;
    std::function<void(int16_t bild, float X, float Y, int16_t SKTX, int16_t SKTY)> click;
    QStringList exportInfo;
    // The page's settings dialog, the section page's loading, the input graphics.
    std::function<void(Seitenfenster&)> settings;
    std::function<void()> loadSection;
    std::function<void(Seitenfenster&)> inputGraphics;

    QString BEARBEITER() override { return bearbeiter; }
    // No main window: the page's tool windows have no owner.
    QWidget* hauptfenster() override { return nullptr; }
    void aktiviert() override { ++activations; }
    void stbMAIN_PanelClick(int panel) override { panels.push_back(panel); }
    void mnuBEENDEN_Click() override { ++quits; }
    ui::ProgressBar* pgbBERECHNEN() override { return progress; }
    std::optional<graphics::Werkzeugart> werkzeug() override { return tool; }
    void MAUSKOORD(int16_t bild, graphics::Werkzeugart w, float X, float Y, int16_t SKTX, int16_t SKTY) override
    {
        if (mouse)
            mouse(bild, w, X, Y, SKTX, SKTY);
    }
    void KLICK(int16_t bild, float X, float Y, int16_t SKTX, int16_t SKTY) override
    {
        if (click)
            click(bild, X, Y, SKTX, SKTY);
    }
    void EXPORTINFO(const QString& text) override { exportInfo << text; }
    void einstellungen(Seitenfenster& seite) override
    {
        if (settings)
            settings(seite);
    }
    void seite2Laden() override
    {
        if (loadSection)
            loadSection();
    }
    void eingabeGrafik(Seitenfenster& seite) override
    {
        if (inputGraphics)
            inputGraphics(seite);
    }
};
