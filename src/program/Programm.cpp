#include "program/Programm.h"

#include "acadexport/frmACAD.h"
#include "digitiser/mdiEGRAFIK.h"
#include "graphics/Statusfeld.h"
#include "pages/Seitenwahl.h"
#include "plan/mdiESEITE1.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/StatusBar.h"
#include "program/EingabeFenster.h"
#include "sections/clsBERECHNEN.h"
#include "sections/mdiSEITE2.h"
#include "shell/ProgramParts.h"
#include "shell/frmMAIN.h"
#include "shell/mdiAUTOSTART.h"
#include "tools/Werkzeug.h"
#include "tools/frmKREIS.h"
#include "tools/frmPOLYGON.h"
#include "tools/frmTEXT.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace program {

namespace {

// A page as a hidden, maximised child window: it is shown by the command
// that loaded it once every page is drawn.
template <class Seite>
QMdiSubWindow* laden(frmMAIN& main, pages::Seitendienste& dienste, pages::Seitentyp typ)
{
    if (QMdiSubWindow* open = pages::seitenFenster(main.mdiArea(), typ))
        return open;
    auto* page = new Seite(dienste);
    // The page is laid out on an A4 landscape sheet: an area smaller than
    // that scrolls.
    page->setMinimumSize(Seitenfenster::blatt());
    QMdiSubWindow* sub = pages::seitenFensterAnlegen(*main.mdiArea());
    // Its normal size is the whole area too: when another page is maximised
    // in front, this one keeps the size it draws its header and footer on.
    sub->setGeometry(main.mdiArea()->viewport()->rect());
    sub->setWindowState(Qt::WindowMaximized);
    sub->setWidget(page);
    sub->hide();
    page->Form_Load();
    return sub;
}

ui::ProgressBar* fortschritt(const frmMAIN* main)
{
    return main && main->startScreen() ? main->startScreen()->pgbBERECHNEN : nullptr;
}

// The open input graphics window, null when there is none.
QMdiSubWindow* eingabeGrafikFenster(const frmMAIN& main)
{
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        if (dynamic_cast<mdiEGRAFIK*>(sub->widget()))
            return sub;
    return nullptr;
}

void cadExport(frmMAIN& main)
{
    if (frmACAD* offen = frmACAD::geladen()) {
        offen->raise();
        offen->activateWindow();
        return;
    }
    QMdiSubWindow* vorn = main.mdiArea()->activeSubWindow();
    auto* f = new frmACAD(vorn ? vorn->widget() : nullptr, &main);
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
}

} // namespace

// What the pages and the input windows need of the main window and of the
// windows of the subsystems above them.
class Dienste final : public pages::Seitendienste,
                      public input::Hauptbefehle,
                      public Werkzeugdienste,
                      public shell::ProgramParts {
public:
    // ---- the main window's parts -------------------------------------------------
    void attach(frmMAIN& main) override { main_ = &main; }
    std::unique_ptr<RecordInput> makeRecordInput() override { return std::make_unique<EingabeFenster>(*this); }
    QMdiSubWindow* loadPage(frmMAIN& main, shell::Page page) override
    {
        switch (page) {
        case shell::Page::mdiESEITE1: return laden<mdiESEITE1>(main, *this, pages::Seitentyp::mdiESEITE1);
        case shell::Page::mdiSEITE1: return laden<mdiSEITE1>(main, *this, pages::Seitentyp::mdiSEITE1);
        }
        return nullptr;
    }
    bool evaluate(frmMAIN& main) override
    {
        clsBERECHNEN berechnen;
        berechnen.pgbBERECHNEN(fortschritt(&main));
        return berechnen.BERECHNUNG();
    }
    // The annotation tools (Extras/Werkzeuge, fed by the pages) and the CAD
    // export (panel 14 and the pages' Ctrl+A, over the active page; the pages
    // draw into its document through a CAD surface and report progress in it).
    void showWindow(frmMAIN& main, shell::Window window) override
    {
        switch (window) {
        case shell::Window::frmTEXT: frmTEXT::zeigen(werkzeuge_, *this); break;
        case shell::Window::frmPOLYGON: frmPOLYGON::zeigen(werkzeuge_, *this); break;
        case shell::Window::frmKREIS: frmKREIS::zeigen(werkzeuge_, *this); break;
        case shell::Window::frmACAD: cadExport(main); break;
        }
    }

    // ---- what the pages, the input windows and the tools need ------------------
    QString BEARBEITER() override { return main_ ? main_->BEARBEITER() : QString(); }
    // An active page offers the CAD export: panel 14 appears.
    void aktiviert() override
    {
        if (main_)
            main_->stbMAIN->Panels(graphics::Statusfeld::AUTOCAD)->show();
    }
    void stbMAIN_PanelClick(int panel) override
    {
        if (main_)
            main_->stbMAIN_PanelClick(panel);
    }
    void mnuBEENDEN_Click() override
    {
        if (main_)
            main_->mnuBEENDEN_Click();
    }
    void mnuHILFE_Click() override
    {
        if (main_)
            main_->mnuHILFE_Click();
    }
    ui::ProgressBar* pgbBERECHNEN() override { return fortschritt(main_); }
    std::optional<graphics::Werkzeugart> werkzeug() override { return main_ ? main_->werkzeug() : std::nullopt; }
    void MAUSKOORD(int16_t bild, graphics::Werkzeugart w, float X, float Y, int16_t SKTX, int16_t SKTY) override
    {
        werkzeuge_.MAUSKOORD(bild, w, X, Y, SKTX, SKTY);
    }
    void KLICK(int16_t bild, float X, float Y, int16_t SKTX, int16_t SKTY) override
    {
        werkzeuge_.KLICK(bild, X, Y, SKTX, SKTY);
    }
    void EXPORTINFO(const QString& info) override
    {
        if (frmACAD* f = frmACAD::geladen())
            f->EXPORTINFO(info);
    }
    QWidget* hauptfenster() override { return main_; }
    QWidget* aktivesKind() override { return main_ ? main_->mdiArea()->activeSubWindow() : nullptr; }
    void tagLeeren() override
    {
        if (main_)
            main_->setWerkzeug(std::nullopt);
    }
    int32_t datensatz(QWidget* fenster) override
    {
        QWidget* w = fenster;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(fenster))
            w = sub->widget();
        auto* seite = dynamic_cast<Seitenfenster*>(w);
        return seite ? seite->ID : -1;
    }
    void einstellungen(Seitenfenster& seite) override { seite.einstellungsdialog(); }
    void seite2Laden() override
    {
        if (main_)
            laden<mdiSEITE2>(*main_, *this, pages::Seitentyp::mdiSEITE2);
    }
    // mdiEGRAFIK as a maximised child window, or the open one shown again as it is.
    void eingabeGrafik(Seitenfenster& seite) override
    {
        frmMAIN* main = main_;
        if (!main)
            return;
        if (QMdiSubWindow* offen = eingabeGrafikFenster(*main)) {
            offen->showMaximized();
            main->mdiArea()->setActiveSubWindow(offen);
            return;
        }
        // The picture number is the Tag of the page's active control.
        QWidget* aktiv = seite.focusWidget();
        QString tag = aktiv ? ui::tag(aktiv) : QString();
        if (tag.isEmpty())
            if (auto* eingabe = dynamic_cast<mdiESEITE1*>(&seite))
                tag = eingabe->picBILD11->Tag();
        auto* fenster = new mdiEGRAFIK(*this);
        auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        main->mdiArea()->addSubWindow(sub);
        sub->setWidget(fenster);
        sub->showMaximized();
        main->mdiArea()->setActiveSubWindow(sub);
        fenster->Form_Load(int16_t(tag.toInt()));
    }

    tools::Werkzeugkasten& werkzeuge() { return werkzeuge_; }

private:
    QPointer<frmMAIN> main_;
    tools::Werkzeugkasten werkzeuge_;
};

Programm::Programm() : dienste_(std::make_unique<Dienste>()) {}

Programm::~Programm() = default;

pages::Seitendienste& Programm::seitendienste() { return *dienste_; }

input::Hauptbefehle& Programm::hauptbefehle() { return *dienste_; }

tools::Werkzeugkasten& Programm::werkzeugkasten() { return dienste_->werkzeuge(); }

shell::ProgramParts& Programm::verbinden() { return *dienste_; }

} // namespace program
