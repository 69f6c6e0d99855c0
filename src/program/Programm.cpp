#include "program/Programm.h"

#include "program/EingabeFenster.h"
#include "acad/clsAGRAFIK.h"
#include "acad/frmACAD.h"
#include "digitiser/mdiEGRAFIK.h"
#include "pages/Seitenwahl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PictureBox.h"
#include "plan/frmKONTEXT11.h"
#include "plan/mdiESEITE1.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Twips.h"
#include "sections/frmKONTEXT21.h"
#include "tools/Werkzeug.h"
#include "tools/frmKREIS.h"
#include "tools/frmPOLYGON.h"
#include "tools/frmTEXT.h"
#include "sections/clsBERECHNEN.h"
#include "sections/mdiSEITE2.h"
#include "shell/frmMAIN.h"
#include "shell/mdiAUTOSTART.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace program {

namespace {

// The open child window holding the page of that name.
QMdiSubWindow* seitenFenster(frmMAIN& main, const QString& name) { return pages::seitenFenster(main.mdiArea(), name); }

// A page as a hidden, maximised child window: it is shown by the command
// that loaded it once every page is drawn.
template <class Seite>
QMdiSubWindow* laden(frmMAIN& main, const QString& name)
{
    if (QMdiSubWindow* open = seitenFenster(main, name))
        return open;
    auto* page = new Seite;
    page->setObjectName(name);
    // The page is laid out on an A4 landscape sheet: an area smaller than
    // that scrolls.
    page->setMinimumSize(int(297 * ui::TwipsPerMm / ui::TwipsPerPixel), int(210 * ui::TwipsPerMm / ui::TwipsPerPixel));
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    main.mdiArea()->addSubWindow(sub);
    // Its normal size is the whole area too: when another page is maximised
    // in front, this one keeps the size it draws its header and footer on.
    sub->setGeometry(main.mdiArea()->viewport()->rect());
    sub->setWindowState(Qt::WindowMaximized);
    sub->setWidget(page);
    sub->hide();
    page->Form_Load();
    return sub;
}

ui::ProgressBar* fortschritt()
{
    frmMAIN* main = frmMAIN::instance();
    return main && main->startScreen() ? main->startScreen()->pgbBERECHNEN : nullptr;
}

QString bearbeiter()
{
    frmMAIN* main = frmMAIN::instance();
    return main ? main->BEARBEITER() : QString();
}

// An active page offers the CAD export: panel 14 appears.
void aktiviert()
{
    if (frmMAIN* main = frmMAIN::instance())
        main->stbMAIN->Panels(14)->show();
}

QString werkzeug()
{
    frmMAIN* main = frmMAIN::instance();
    return main ? main->toolTag() : QString();
}

} // namespace

void verbinden()
{
    frmMAIN::setRecordInputFactory([] { return std::make_unique<EingabeFenster>(); });

    frmMAIN::setPageLoader(QStringLiteral("mdiESEITE1"),
                           [](frmMAIN& main) { return laden<mdiESEITE1>(main, QStringLiteral("mdiESEITE1")); });
    frmMAIN::setPageLoader(QStringLiteral("mdiSEITE1"),
                           [](frmMAIN& main) { return laden<mdiSEITE1>(main, QStringLiteral("mdiSEITE1")); });
    frmMAIN::setEvaluation([](frmMAIN&) {
        clsBERECHNEN berechnen;
        berechnen.pgbBERECHNEN(fortschritt());
        return berechnen.BERECHNUNG();
    });

    mdiSEITE1::Anschluss& plan = mdiSEITE1::anschluss();
    plan.BEARBEITER = bearbeiter;
    plan.werkzeugTag = werkzeug;
    plan.pgbBERECHNEN = fortschritt;
    plan.seite2Laden = [](mdiSEITE1&) {
        if (frmMAIN* main = frmMAIN::instance())
            laden<mdiSEITE2>(*main, QStringLiteral("mdiSEITE2"));
    };

    plan.aktiviert = aktiviert;

    mdiESEITE1::Anschluss& eingabe = mdiESEITE1::anschluss();
    eingabe.BEARBEITER = bearbeiter;

    // the settings dialogs of the pages
    frmKONTEXT11::anmelden();
    frmKONTEXT21::anmelden();

    // the annotation tools: opened from Extras/Werkzeuge, fed by the pages
    frmMAIN::setWindowOpener(QStringLiteral("frmTEXT"), [](frmMAIN&) { frmTEXT::zeigen(); });
    frmMAIN::setWindowOpener(QStringLiteral("frmPOLYGON"), [](frmMAIN&) { frmPOLYGON::zeigen(); });
    frmMAIN::setWindowOpener(QStringLiteral("frmKREIS"), [](frmMAIN&) { frmKREIS::zeigen(); });
    Werkzeug::Anschluss& werkzeuge = Werkzeug::anschluss();
    werkzeuge.hauptfenster = []() -> QWidget* { return frmMAIN::instance(); };
    werkzeuge.aktivesKind = []() -> QWidget* {
        frmMAIN* main = frmMAIN::instance();
        return main ? main->mdiArea()->activeSubWindow() : nullptr;
    };
    werkzeuge.tagLeeren = [] {
        if (frmMAIN* main = frmMAIN::instance())
            main->setToolTag(QString());
    };
    werkzeuge.mnuHILFE_Click = [] {
        if (frmMAIN* main = frmMAIN::instance())
            main->mnuHILFE_Click();
    };
    werkzeuge.datensatz = [](QWidget* fenster) -> int32_t {
        QWidget* w = fenster;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(fenster))
            w = sub->widget();
        if (auto* p = dynamic_cast<mdiSEITE1*>(w))
            return p->ID;
        if (auto* p = dynamic_cast<mdiSEITE2*>(w))
            return p->ID;
        if (auto* p = dynamic_cast<mdiESEITE1*>(w))
            return p->ID;
        return -1;
    };
    plan.MAUSKOORD = [](const QString& w, float x, float y, int16_t sx, int16_t sy) {
        Werkzeug::MAUSKOORD(11, w, x, y, sx, sy);
    };
    plan.KLICK = [](float x, float y, int16_t sx, int16_t sy) { Werkzeug::KLICK(11, x, y, sx, sy); };

    mdiSEITE2::Anschluss& schnitt = mdiSEITE2::anschluss();
    schnitt.aktiviert = aktiviert;
    schnitt.MAUSKOORD = [](const QString& w, float x, float y, int16_t sx, int16_t sy) {
        Werkzeug::MAUSKOORD(21, w, x, y, sx, sy);
    };
    schnitt.KLICK = [](float x, float y, int16_t sx, int16_t sy) { Werkzeug::KLICK(21, x, y, sx, sy); };
    schnitt.BEARBEITER = bearbeiter;
    schnitt.werkzeugTag = werkzeug;
    schnitt.pgbBERECHNEN = fortschritt;

    // ---- CAD export: panel 14 (and the pages' Ctrl+A) opens frmACAD over the
    // active page; the pages draw into the export's document through a CAD
    // surface and report progress in the dialog.
    frmMAIN::setWindowOpener(QStringLiteral("frmACAD"), [](frmMAIN& main) {
        if (frmACAD* offen = frmACAD::geladen()) {
            offen->raise();
            offen->activateWindow();
            return;
        }
        auto* f = new frmACAD(&main);
        f->setWindowModality(Qt::ApplicationModal);
        f->show();
    });
    frmACAD::anschluss().ActiveForm = []() -> QWidget* {
        frmMAIN* main = frmMAIN::instance();
        QMdiSubWindow* sub = main ? main->mdiArea()->activeSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    };
    frmACAD::anschluss().kennung = [](QWidget* seite) -> QString {
        if (auto* p = dynamic_cast<mdiSEITE1*>(seite))
            return p->KEN;
        if (auto* p = dynamic_cast<mdiSEITE2*>(seite))
            return p->KEN;
        return {};
    };
    const auto cadFlaeche = [](bool BOGRENZEN) -> std::unique_ptr<clsBILD> {
        auto f = std::make_unique<clsAGRAFIK>();
        f->EBOGRENZEN(BOGRENZEN);
        return f;
    };
    const auto exportinfo = [](const QString& info) {
        if (frmACAD* f = frmACAD::geladen())
            f->EXPORTINFO(info);
    };
    plan.cadFlaeche = cadFlaeche;
    plan.EXPORTINFO = exportinfo;
    schnitt.cadFlaeche = cadFlaeche;
    schnitt.EXPORTINFO = exportinfo;

    // ---- input graphics: a double click on the input page's picture opens
    // mdiEGRAFIK as a maximised child window, or shows the open one again
    // as it is.
    mdiESEITE1::anschluss().mdiEGRAFIK = [](mdiESEITE1& seite) {
        frmMAIN* main = frmMAIN::instance();
        if (!main)
            return;
        if (QMdiSubWindow* offen = seitenFenster(*main, QStringLiteral("mdiEGRAFIK"))) {
            offen->showMaximized();
            main->mdiArea()->setActiveSubWindow(offen);
            return;
        }
        // The picture number is the Tag of the page's active control.
        QWidget* aktiv = seite.focusWidget();
        QString tag = aktiv ? ui::tag(aktiv) : QString();
        if (tag.isEmpty())
            tag = seite.picBILD11->Tag();
        auto* fenster = new mdiEGRAFIK;
        auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        main->mdiArea()->addSubWindow(sub);
        sub->setWidget(fenster);
        sub->showMaximized();
        main->mdiArea()->setActiveSubWindow(sub);
        fenster->Form_Load(int16_t(tag.toInt()));
    };
    mdiEGRAFIK::anschluss().mnuHILFE_Click = [] {
        if (frmMAIN* main = frmMAIN::instance())
            main->mnuHILFE_Click();
    };
}

} // namespace program
