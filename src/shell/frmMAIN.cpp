#include "shell/frmMAIN.h"

#include "shell/Look.h"
#include "shell/PageList.h"
#include "shell/Product.h"
#include "shell/RecordInput.h"
#include "shell/frmANZEIGEN.h"
#include "shell/frmINFO.h"
#include "shell/mdiAUTOSTART.h"

#include "graphics/Statusfeld.h"
#include "platform/sys/Files.h"
#include "platform/sys/Sys.h"
#include "platform/sys/Termination.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <iterator>
#include <optional>

using graphics::Statusfeld;
using shell::Menuepunkt;

using shell::joinPath;
using shell::WaitCursor;

namespace {

// Menu items in the order of shell::Menuepunkt: the item, its object name,
// its menu (none: the menu bar), German caption, English caption, enabled at
// design, a menu of its own.
struct MenuDef {
    Menuepunkt id;
    const char* name;
    std::optional<Menuepunkt> parent;
    const char* german;
    const char* english;
    bool enabled;
    bool submenu;
};

constexpr MenuDef kMenus[] = {
    {Menuepunkt::mnuDATEI, "mnuDATEI", std::nullopt, "&Datei", "&File", true, true},
    {Menuepunkt::mnuNEU, "mnuNEU", Menuepunkt::mnuDATEI, "&Neu", "&New", true, false},
    {Menuepunkt::mnuOEFFNEN, "mnuOEFFNEN", Menuepunkt::mnuDATEI, "&Öffnen", "&Open", true, false},
    {Menuepunkt::mnuAUSWAHL, "mnuAUSWAHL", Menuepunkt::mnuDATEI, "&Auswahl", "&Select", true, false},
    {Menuepunkt::mnuTRENN0, "mnuTRENN0", Menuepunkt::mnuDATEI, "-", "-", true, false},
    {Menuepunkt::mnuEXPIMP, "mnuEXPIMP", Menuepunkt::mnuDATEI, "&Export-Import", "&Export-Import", true, false},
    {Menuepunkt::mnuEXPINF, "mnuEXPINF", Menuepunkt::mnuDATEI, "Export-&Inf.system", "Export-&Inf.system", false,
     false},
    {Menuepunkt::mnuLOESCHEN, "mnuLOESCHEN", Menuepunkt::mnuDATEI, "&Löschen", "&Delete", true, false},
    {Menuepunkt::mnuSCHLIESSEN, "mnuSCHLIESSEN", Menuepunkt::mnuDATEI, "&Schließen", "&Done", true, false},
    {Menuepunkt::mnuTRENN1, "mnuTRENN1", Menuepunkt::mnuDATEI, "-", "-", true, false},
    {Menuepunkt::mnuSPEICHERN, "mnuSPEICHERN", Menuepunkt::mnuDATEI, "&Speichern", "&Save", true, false},
    {Menuepunkt::mnuBEENDEN, "mnuBEENDEN", Menuepunkt::mnuDATEI, "&Beenden", "&Quit", true, false},
    {Menuepunkt::mnuAUSWERTEN, "mnuAUSWERTEN", std::nullopt, "&Auswerten", "&Evaluate", true, true},
    {Menuepunkt::mnuEINGABEGRAFIK, "mnuEINGABEGRAFIK", Menuepunkt::mnuAUSWERTEN, "&Eingabegrafik",
     "&Graphics of Input Data", false, false},
    {Menuepunkt::mnuBERECHNEN, "mnuBERECHNEN", Menuepunkt::mnuAUSWERTEN, "&Berechnen", "&Calculate", true, false},
    {Menuepunkt::mnuMBERECHNEN, "mnuMBERECHNEN", Menuepunkt::mnuAUSWERTEN, "&MBerechnen", "Calculate &Multiple", false,
     false},
    {Menuepunkt::mnuFBERECHNEN, "mnuFBERECHNEN", Menuepunkt::mnuAUSWERTEN, "&FBerechnen", "Calculate &Next", false,
     false},
    {Menuepunkt::mnuNEUBERECHNEN, "mnuNEUBERECHNEN", Menuepunkt::mnuAUSWERTEN, "&Neuberechnen", "Calculate &First",
     true, false},
    {Menuepunkt::mnuEXTRAS, "mnuEXTRAS", std::nullopt, "E&xtras", "Tools", true, true},
    {Menuepunkt::mnuVVORGABEN, "mnuVVORGABEN", Menuepunkt::mnuEXTRAS, "&Vorgaben", "Preset Data", false, false},
    {Menuepunkt::mnuVEVORGABEN, "mnuVEVORGABEN", Menuepunkt::mnuEXTRAS, "&Elektronikvorgaben", "Preset Electronic Data",
     false, false},
    {Menuepunkt::mnuTRENN2, "mnuTRENN2", Menuepunkt::mnuEXTRAS, "-", "-", true, false},
    {Menuepunkt::mnuWERKZEUGE, "mnuWERKZEUGE", Menuepunkt::mnuEXTRAS, "&Werkzeuge", "Grafic Tools", false, true},
    {Menuepunkt::mnuTEXT, "mnuTEXT", Menuepunkt::mnuWERKZEUGE, "&Text", "Text", true, false},
    {Menuepunkt::mnuPOLYGON, "mnuPOLYGON", Menuepunkt::mnuWERKZEUGE, "&Polygon", "Polygon", true, false},
    {Menuepunkt::mnuKREIS, "mnuKREIS", Menuepunkt::mnuWERKZEUGE, "&Kreisbogen", "Circle", true, false},
    {Menuepunkt::mnuKOMPRIMIEREN, "mnuKOMPRIMIEREN", Menuepunkt::mnuEXTRAS, "&Komprimieren", "Compact Database", true,
     false},
    {Menuepunkt::mnuFRAGEZEICHEN, "mnuFRAGEZEICHEN", std::nullopt, "&?", "&?", true, true},
    {Menuepunkt::mnuHILFE, "mnuHILFE", Menuepunkt::mnuFRAGEZEICHEN, "&Hilfe", "Help", true, false},
    {Menuepunkt::mnuREADME, "mnuREADME", Menuepunkt::mnuFRAGEZEICHEN, "&ReadMe", "&ReadMe", true, false},
    {Menuepunkt::mnuHINWEISE, "mnuHINWEISE", Menuepunkt::mnuFRAGEZEICHEN, "Hin&weise", "Hin&weise", true, false},
    {Menuepunkt::mnuTRENN4, "mnuTRENN4", Menuepunkt::mnuFRAGEZEICHEN, "-", "-", true, false},
    {Menuepunkt::mnuINFO, "mnuINFO", Menuepunkt::mnuFRAGEZEICHEN, "&Info", "&Info", true, false},
};

constexpr bool inMenueReihenfolge()
{
    for (std::size_t i = 0; i < std::size(kMenus); ++i)
        if (kMenus[i].id != Menuepunkt(i))
            return false;
    return std::size(kMenus) == shell::kMenuepunkte;
}
static_assert(inMenueReihenfolge(), "one row per menu item, in the order of Menuepunkt");

// Status bar panels 1..15: German text and tooltip, English text and tooltip.
struct PanelDef {
    const char* text;
    const char* tip;
    const char* textEn;
    const char* tipEn;
};

const PanelDef kPanels[15] = {
    {"", "", "", ""},
    {"", "", "", ""},
    {"/", "", "/", ""},
    {"", "", "", ""},
    {"/", "", "/", ""},
    {"", "", "", ""},
    {"", "", "", ""},
    {"OK", "Eingabedaten speichern", "OK", "Save input-data"},
    {"Abbrechen", "Eingabedaten verwerfen", "Cancel", "Discard input-data"},
    {"Anzeigen", "Ausgabeseite anzeigen", "Show", "Show another page"},
    {"Drucken", "Ausgabeseite drucken", "Print", "Print loaded pages"},
    {"Kopie", "Bildschirmkopie speichern", "Copy", "Save Screenshot"},
    {"Word", "Ausgabeseite in ein Word-Dokument übertragen", "Word", "Send current page to word"},
    {"AutoCAD", "Ausgabeseite in eine AutoCAD-Zeichnung übertragen", "AutoCAD", "Send current page to AutoCAD"},
    {"Schließen", "Zurück zum Startbildschirm", "Close", "Back to the front window"},
};

} // namespace

// ---------------------------------------------------------------------------

frmMAIN::frmMAIN(shell::ProgramParts& parts, QWidget* parent) : QMainWindow(parent), parts_(parts), lauf_(*this)
{
    setObjectName(QStringLiteral("frmMAIN"));
    setWindowTitle(shell::kFamilyName);
    setWindowIcon(shell::programIcon());

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(ui::toQColor(ui::vbApplicationWorkspace));
    // A child window larger than the area (a page on a small screen) can be
    // scrolled into view.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    cdlDRUCKEN = new ui::CommonDialog(this, QStringLiteral("cdlDRUCKEN"));
    // The dialog sets up the printer the pages print on.
    cdlDRUCKEN->printer = &ui::printer().qprinter();
    cdlHILFE = new ui::CommonDialog(this, QStringLiteral("cdlHILFE"));

    buildMenus();
    buildStatusBar();
    parts_.attach(*this);

    // At a session end the close asks nothing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endSession(); });
}

frmMAIN::~frmMAIN() = default;

mdiAUTOSTART* frmMAIN::startScreen() const { return startScreen_; }
QMdiSubWindow* frmMAIN::startScreenWindow() const { return startWindow_; }
frmANZEIGEN* frmMAIN::pageSwitcher() const { return switcher_; }

void frmMAIN::buildMenus()
{
    for (const MenuDef& d : kMenus) {
        const QString name = QString::fromLatin1(d.name);
        const QString caption = QString::fromUtf8(d.german);
        QMenu* parentMenu = d.parent ? menu(*d.parent) : nullptr;
        QAction* action = nullptr;
        if (d.submenu) {
            auto* m = new QMenu(caption, this);
            m->setObjectName(name);
            action = m->menuAction();
            if (parentMenu)
                parentMenu->addMenu(m);
            else
                menuBar()->addMenu(m);
        } else if (caption == QLatin1String("-")) {
            action = parentMenu->addSeparator();
        } else {
            action = parentMenu->addAction(caption);
        }
        action->setObjectName(name);
        action->setEnabled(d.enabled);
        menuItems_[size_t(d.id)] = action;
    }
    auto on = [this](Menuepunkt item, void (frmMAIN::*slot)()) {
        connect(menuItem(item), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    on(Menuepunkt::mnuNEU, &frmMAIN::mnuNEU_Click);
    on(Menuepunkt::mnuOEFFNEN, &frmMAIN::mnuOEFFNEN_Click);
    on(Menuepunkt::mnuAUSWAHL, &frmMAIN::mnuAUSWAHL_Click);
    on(Menuepunkt::mnuEXPIMP, &frmMAIN::mnuEXPIMP_Click);
    on(Menuepunkt::mnuLOESCHEN, &frmMAIN::mnuLOESCHEN_Click);
    on(Menuepunkt::mnuSPEICHERN, &frmMAIN::mnuSPEICHERN_Click);
    on(Menuepunkt::mnuSCHLIESSEN, &frmMAIN::mnuSCHLIESSEN_Click);
    on(Menuepunkt::mnuBEENDEN, &frmMAIN::mnuBEENDEN_Click);
    on(Menuepunkt::mnuTEXT, &frmMAIN::mnuTEXT_Click);
    on(Menuepunkt::mnuPOLYGON, &frmMAIN::mnuPOLYGON_Click);
    on(Menuepunkt::mnuKREIS, &frmMAIN::mnuKREIS_Click);
    on(Menuepunkt::mnuKOMPRIMIEREN, &frmMAIN::mnuKOMPRIMIEREN_Click);
    on(Menuepunkt::mnuHILFE, &frmMAIN::mnuHILFE_Click);
    on(Menuepunkt::mnuREADME, &frmMAIN::mnuREADME_Click);
    on(Menuepunkt::mnuHINWEISE, &frmMAIN::mnuHINWEISE_Click);
    on(Menuepunkt::mnuINFO, &frmMAIN::mnuINFO_Click);
    on(Menuepunkt::mnuEINGABEGRAFIK, &frmMAIN::mnuEINGABEGRAFIK_Click);
    on(Menuepunkt::mnuBERECHNEN, &frmMAIN::mnuBERECHNEN_Click);
    on(Menuepunkt::mnuNEUBERECHNEN, &frmMAIN::mnuNEUBERECHNEN_Click);
    connect(menu(Menuepunkt::mnuAUSWERTEN), &QMenu::aboutToShow, this, &frmMAIN::mnuAUSWERTEN_Click);
    connect(menu(Menuepunkt::mnuEXTRAS), &QMenu::aboutToShow, this, &frmMAIN::mnuEXTRAS_Click);
    connect(menu(Menuepunkt::mnuFRAGEZEICHEN), &QMenu::aboutToShow, this, &frmMAIN::mnuFRAGEZEICHEN_Click);
}

void frmMAIN::buildStatusBar()
{
    stbMAIN = new ui::StatusBar(this, QStringLiteral("stbMAIN"), 15);
    setStatusBar(stbMAIN);
    const int buttonWidth = ui::mmToTwips(22.93);
    const int separatorWidth = ui::mmToTwips(3.18);
    for (int i = 1; i <= 15; ++i) {
        ui::StatusPanel* p = stbMAIN->Panels(i);
        p->setText(QString::fromUtf8(kPanels[i - 1].text));
        p->setToolTipText(QString::fromUtf8(kPanels[i - 1].tip));
        if (i == 3 || i == 5) {
            p->setWidth(separatorWidth);
        } else if (i == 7) {
            p->setAutoSize(ui::StatusPanel::sbrSpring);
        } else if (i >= Statusfeld::OK) {
            p->setWidth(buttonWidth);
            p->setBevel(ui::StatusPanel::sbrRaised);
            p->setAlignment(Qt::AlignCenter);
            p->hide();
        } else {
            p->setAutoSize(ui::StatusPanel::sbrContents);
        }
    }
    connect(stbMAIN, &ui::StatusBar::PanelClick, this, &frmMAIN::stbMAIN_PanelClick);
    connect(stbMAIN, &ui::StatusBar::MouseDown, this, &frmMAIN::stbMAIN_MouseDown);
}

void frmMAIN::setEnglishCaptions()
{
    for (const MenuDef& d : kMenus)
        if (QAction* a = menuItem(d.id); !a->isSeparator())
            a->setText(QString::fromUtf8(d.english));
    for (int i = Statusfeld::OK; i <= Statusfeld::SCHLIESSEN; ++i) {
        stbMAIN->Panels(i)->setText(QString::fromUtf8(kPanels[i - 1].textEn));
        stbMAIN->Panels(i)->setToolTipText(QString::fromUtf8(kPanels[i - 1].tipEn));
    }
    setWindowTitle(shell::kFamilyName);
}

QMenu* frmMAIN::menu(Menuepunkt item) const { return menuItem(item)->menu(); }

QString frmMAIN::caption(Menuepunkt item) const { return menuItem(item)->text(); }

// ---- start-up ---------------------------------------------------------------

bool frmMAIN::Form_Load()
{
    vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
    lauf_.spracheWaehlen(g);
    g([&] {
        if (lauf_.SPRACHE() == 1)
            setEnglishCaptions();
    });
    if (lauf_.uebernehmen(g) == Programmlauf::Start::Beendet)
        return false;

    g([&] {
        stbMAIN->Panels(1)->setText(shell::shortenedProjectPath(PROJEKTSPFAD()) + QLatin1Char('/'));
        stbMAIN->Panels(1)->setToolTipText(PROJEKTSPFAD());
        stbMAIN->Panels(2)->setText(PROJEKT());
        stbMAIN->Panels(2)->setToolTipText(BEARBEITER());
        stbMAIN->Panels(4)->setText(shell::kProgramTitle);
        stbMAIN->Panels(4)->setToolTipText(shell::productName());
    });
    if (lauf_.arbeitskopieOeffnen(g) == Programmlauf::Start::Beendet)
        return false;
    g([&] { DATENSATZANZEIGE(); });

    g([&] { showMaximized(); });
    g([&] {
        startScreen_ = new mdiAUTOSTART(*this);
        startWindow_ = mdiArea_->addSubWindow(startScreen_, Qt::FramelessWindowHint);
        startWindow_->setObjectName(QStringLiteral("mdiAUTOSTART"));
        // The window system maximises the window in its own time; the start
        // screen is laid out now, from the inner size the maximised window has.
        QSize inner = mdiArea_->viewport()->size();
        if (const QScreen* s = screen()) {
            const QSize avail = s->availableGeometry().size();
            const QSize frame = frameGeometry().size() - geometry().size();
            inner =
                QSize(avail.width() - frame.width(),
                      avail.height() - frame.height() - menuBar()->sizeHint().height() - stbMAIN->sizeHint().height());
        }
        startScreen_->Form_Load(ui::pixelsToTwips(inner.width()), ui::pixelsToTwips(inner.height()));
    });
    g([&] { sys::doEvents(); });
    g([&] { startWindow_->showMaximized(); });

    if (!isVisible())
        showMaximized();
    return true;
}

// ---- saving and the end of the run -------------------------------------------

void frmMAIN::mnuSPEICHERN_Click() { lauf_.speichern(); }

void frmMAIN::mnuSCHLIESSEN_Click()
{
    lauf_.setBORAHMEN(true);
    closeReason_ = 1;
    close();
    closeReason_ = 0;
}

void frmMAIN::mnuBEENDEN_Click()
{
    lauf_.setBORAHMEN(false);
    closeReason_ = 1;
    close();
    closeReason_ = 0;
}

void frmMAIN::closeEvent(QCloseEvent* e)
{
    if (lauf_.isUnloaded()) {
        e->accept();
        return;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, closeReason_);
    if (cancel) {
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

void frmMAIN::endSession() { sys::requestTermination(); }

void frmMAIN::sitzungBeenden()
{
    // A box or dialog that is open is closed without a choice first; the
    // close itself waits until its loop has returned, and until an
    // operation that let messages run in its midst (an evaluation drawing
    // its pages) has returned: its windows must not go under it.
    bool waiting = QThread::currentThread()->loopLevel() > 1 || sys::insideEventPump();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->isModal()) {
            w->close();
            waiting = true;
        }
    }
    if (waiting) {
        QTimer::singleShot(50, this, &frmMAIN::sitzungBeenden);
        return;
    }
    closeReason_ = 2;
    close();
    closeReason_ = 0;
}

void frmMAIN::Form_QueryUnload(int& cancel, int reason) { lauf_.schliessenFragen(cancel, reason); }

void frmMAIN::Form_Unload()
{
    lauf_.entladen([this](vb::Guard& g) {
        // the input window goes with the other child windows, its content dropped
        input_.reset();
        g([&] {
            if (switcher_)
                switcher_->close();
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isWindow() && w->isVisible())
                    w->close();
            mdiArea_->closeAllSubWindows();
            // The start screen goes last; closing it is allowed only now.
            for (QMdiSubWindow* w : mdiArea_->subWindowList())
                w->close();
        });
    });
}

// ---- Extras -----------------------------------------------------------------

void frmMAIN::mnuEXTRAS_Click()
{
    bool enable = false;
    if (const QMdiSubWindow* active = mdiArea_->activeSubWindow()) {
        const QWidget* control = active->focusWidget();
        if (qobject_cast<const ui::PictureBox*>(control)) {
            // only the pictures that store annotations: the site plan and the section
            const QString tag = ui::tag(control).trimmed();
            enable = tag == QLatin1String("11") || tag == QLatin1String("21");
        }
    }
    menuItem(Menuepunkt::mnuWERKZEUGE)->setEnabled(enable);
}

void frmMAIN::showWindow(shell::Window window) { parts_.showWindow(*this, window); }

void frmMAIN::mnuTEXT_Click()
{
    setWerkzeug(graphics::Werkzeugart::TEXT);
    showWindow(shell::Window::frmTEXT);
}

void frmMAIN::mnuPOLYGON_Click()
{
    setWerkzeug(graphics::Werkzeugart::POLYGON);
    showWindow(shell::Window::frmPOLYGON);
}

void frmMAIN::mnuKREIS_Click()
{
    setWerkzeug(graphics::Werkzeugart::KREIS);
    showWindow(shell::Window::frmKREIS);
}

void frmMAIN::mnuKOMPRIMIEREN_Click() { lauf_.komprimieren(); }

// ---- ? ----------------------------------------------------------------------

void frmMAIN::mnuFRAGEZEICHEN_Click()
{
    const QString folder = programFolder();
    const QString t = shell::kProgramTitle;
    menuItem(Menuepunkt::mnuHILFE)->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".hlp"))));
    menuItem(Menuepunkt::mnuREADME)->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".doc"))));
    menuItem(Menuepunkt::mnuHINWEISE)->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral("_H.doc"))));
    menuItem(Menuepunkt::mnuINFO)->setEnabled(true);
}

void frmMAIN::mnuHILFE_Click()
{
    WaitCursor wait;
    cdlHILFE->HelpFile = joinPath(programFolder(), shell::kProgramTitle + QStringLiteral(".hlp"));
    cdlHILFE->HelpCommand = ui::cdlHelpContents;
    cdlHILFE->DialogTitle = QStringLiteral("?/Hilfe");
    cdlHILFE->ShowHelp();
}

void frmMAIN::openDocument(const QString& file, const QString& title)
{
    const QString path = joinPath(programFolder(), file);
    // The error box comes when the desktop says that no program took it.
    sys::openDocument(path, [title, path] {
        vb::Guard(title, shell::errorPrefix())([&] {
            vb::raise(vb::errFileNotFound, vb::text(QStringLiteral("Das Dokument kann nicht geöffnet werden: "),
                                                    QStringLiteral("The document cannot be opened: ")) +
                                               QDir::toNativeSeparators(path));
        });
    });
}

void frmMAIN::mnuREADME_Click()
{
    openDocument(shell::kProgramTitle + QStringLiteral(".doc"), QStringLiteral("?/ReadMe"));
}

void frmMAIN::mnuHINWEISE_Click()
{
    openDocument(shell::kProgramTitle + QStringLiteral("_H.doc"), QStringLiteral("?/Hinweise"));
}

void frmMAIN::mnuINFO_Click()
{
    frmINFO info(*this);
    info.Form_Load();
    info.exec();
}

// ---- status bar -------------------------------------------------------------

void frmMAIN::stbMAIN_MouseDown(int, int, double x, double)
{
    for (int i = Statusfeld::OK; i <= Statusfeld::SCHLIESSEN; ++i) {
        ui::StatusPanel* p = stbMAIN->Panels(i);
        if (x >= p->Left() && x <= p->Left() + p->Width())
            p->setBevel(ui::StatusPanel::sbrInset);
    }
    sys::sleepMs(250);
}

void frmMAIN::stbMAIN_PanelClick(int panel)
{
    // Titled with the panel's text as it stands at the click.
    const QString title = panel >= 1 && panel <= 15 ? stbMAIN->Panels(panel)->text() : QString();
    vb::Guard g(title, shell::errorPrefix());
    g.silent({380, vb::errCancel});
    switch (panel) {
    case Statusfeld::OK: saveRecord(title); break;
    case Statusfeld::ABBRECHEN:
        g([&] {
            WaitCursor wait;
            endInput();
        });
        break;
    case Statusfeld::ANZEIGEN:
        g([&] {
            if (!switcher_)
                switcher_ = new frmANZEIGEN(this);
            switcher_->show();
            switcher_->raise();
            switcher_->activateWindow();
        });
        break;
    case Statusfeld::DRUCKEN: g([&] { printPages(); }); break;
    case Statusfeld::KOPIE: g([&] { saveScreenshot(); }); break;
    case Statusfeld::WORD: g([&] { sendToDocument(); }); break;
    case Statusfeld::AUTOCAD:
        // The CAD export dialog over the active page (registered by the program).
        g([&] { showWindow(shell::Window::frmACAD); });
        break;
    case Statusfeld::SCHLIESSEN: g([&] { closePages(); }); break;
    default: break;
    }
    if (panel >= Statusfeld::OK && panel <= Statusfeld::SCHLIESSEN)
        stbMAIN->Panels(panel)->setBevel(ui::StatusPanel::sbrRaised);
}
