#include "shell/frmMAIN.h"

#include "shell/Look.h"
#include "shell/PageList.h"
#include "shell/Product.h"
#include "shell/RecordInput.h"
#include "shell/frmANZEIGEN.h"
#include "shell/frmINFO.h"
#include "shell/mdiAUTOSTART.h"

#include "platform/sys/Files.h"
#include "platform/sys/Sys.h"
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

using shell::joinPath;
using shell::WaitCursor;

namespace {

// Menu items: name, parent, German caption, English caption, enabled at design.
struct MenuDef {
    const char* name;
    const char* parent; // nullptr: the menu bar
    const char* german;
    const char* english;
    bool enabled;
    bool submenu;
};

const MenuDef kMenus[] = {
    {"mnuDATEI", nullptr, "&Datei", "&File", true, true},
    {"mnuNEU", "mnuDATEI", "&Neu", "&New", true, false},
    {"mnuOEFFNEN", "mnuDATEI", "&Öffnen", "&Open", true, false},
    {"mnuAUSWAHL", "mnuDATEI", "&Auswahl", "&Select", true, false},
    {"mnuTRENN0", "mnuDATEI", "-", "-", true, false},
    {"mnuEXPIMP", "mnuDATEI", "&Export-Import", "&Export-Import", true, false},
    {"mnuEXPINF", "mnuDATEI", "Export-&Inf.system", "Export-&Inf.system", false, false},
    {"mnuLOESCHEN", "mnuDATEI", "&Löschen", "&Delete", true, false},
    {"mnuSCHLIESSEN", "mnuDATEI", "&Schließen", "&Done", true, false},
    {"mnuTRENN1", "mnuDATEI", "-", "-", true, false},
    {"mnuSPEICHERN", "mnuDATEI", "&Speichern", "&Save", true, false},
    {"mnuBEENDEN", "mnuDATEI", "&Beenden", "&Quit", true, false},
    {"mnuAUSWERTEN", nullptr, "&Auswerten", "&Evaluate", true, true},
    {"mnuEINGABEGRAFIK", "mnuAUSWERTEN", "&Eingabegrafik", "&Graphics of Input Data", false, false},
    {"mnuBERECHNEN", "mnuAUSWERTEN", "&Berechnen", "&Calculate", true, false},
    {"mnuMBERECHNEN", "mnuAUSWERTEN", "&MBerechnen", "Calculate &Multiple", false, false},
    {"mnuFBERECHNEN", "mnuAUSWERTEN", "&FBerechnen", "Calculate &Next", false, false},
    {"mnuNEUBERECHNEN", "mnuAUSWERTEN", "&Neuberechnen", "Calculate &First", true, false},
    {"mnuEXTRAS", nullptr, "E&xtras", "Tools", true, true},
    {"mnuVVORGABEN", "mnuEXTRAS", "&Vorgaben", "Preset Data", false, false},
    {"mnuVEVORGABEN", "mnuEXTRAS", "&Elektronikvorgaben", "Preset Electronic Data", false, false},
    {"mnuTRENN2", "mnuEXTRAS", "-", "-", true, false},
    {"mnuWERKZEUGE", "mnuEXTRAS", "&Werkzeuge", "Grafic Tools", false, true},
    {"mnuTEXT", "mnuWERKZEUGE", "&Text", "Text", true, false},
    {"mnuPOLYGON", "mnuWERKZEUGE", "&Polygon", "Polygon", true, false},
    {"mnuKREIS", "mnuWERKZEUGE", "&Kreisbogen", "Circle", true, false},
    {"mnuKOMPRIMIEREN", "mnuEXTRAS", "&Komprimieren", "Compact Database", true, false},
    {"mnuFRAGEZEICHEN", nullptr, "&?", "&?", true, true},
    {"mnuHILFE", "mnuFRAGEZEICHEN", "&Hilfe", "Help", true, false},
    {"mnuREADME", "mnuFRAGEZEICHEN", "&ReadMe", "&ReadMe", true, false},
    {"mnuHINWEISE", "mnuFRAGEZEICHEN", "Hin&weise", "Hin&weise", true, false},
    {"mnuTRENN4", "mnuFRAGEZEICHEN", "-", "-", true, false},
    {"mnuINFO", "mnuFRAGEZEICHEN", "&Info", "&Info", true, false},
};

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
        QMenu* parentMenu = d.parent ? menu(QString::fromLatin1(d.parent)) : nullptr;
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
    }
    auto on = [this](const char* name, void (frmMAIN::*slot)()) {
        connect(menuItem(QString::fromLatin1(name)), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    on("mnuNEU", &frmMAIN::mnuNEU_Click);
    on("mnuOEFFNEN", &frmMAIN::mnuOEFFNEN_Click);
    on("mnuAUSWAHL", &frmMAIN::mnuAUSWAHL_Click);
    on("mnuEXPIMP", &frmMAIN::mnuEXPIMP_Click);
    on("mnuLOESCHEN", &frmMAIN::mnuLOESCHEN_Click);
    on("mnuSPEICHERN", &frmMAIN::mnuSPEICHERN_Click);
    on("mnuSCHLIESSEN", &frmMAIN::mnuSCHLIESSEN_Click);
    on("mnuBEENDEN", &frmMAIN::mnuBEENDEN_Click);
    on("mnuTEXT", &frmMAIN::mnuTEXT_Click);
    on("mnuPOLYGON", &frmMAIN::mnuPOLYGON_Click);
    on("mnuKREIS", &frmMAIN::mnuKREIS_Click);
    on("mnuKOMPRIMIEREN", &frmMAIN::mnuKOMPRIMIEREN_Click);
    on("mnuHILFE", &frmMAIN::mnuHILFE_Click);
    on("mnuREADME", &frmMAIN::mnuREADME_Click);
    on("mnuHINWEISE", &frmMAIN::mnuHINWEISE_Click);
    on("mnuINFO", &frmMAIN::mnuINFO_Click);
    on("mnuEINGABEGRAFIK", &frmMAIN::mnuEINGABEGRAFIK_Click);
    on("mnuBERECHNEN", &frmMAIN::mnuBERECHNEN_Click);
    on("mnuNEUBERECHNEN", &frmMAIN::mnuNEUBERECHNEN_Click);
    connect(menu(QStringLiteral("mnuAUSWERTEN")), &QMenu::aboutToShow, this, &frmMAIN::mnuAUSWERTEN_Click);
    connect(menu(QStringLiteral("mnuEXTRAS")), &QMenu::aboutToShow, this, &frmMAIN::mnuEXTRAS_Click);
    connect(menu(QStringLiteral("mnuFRAGEZEICHEN")), &QMenu::aboutToShow, this, &frmMAIN::mnuFRAGEZEICHEN_Click);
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
        } else if (i >= 8) {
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
        if (QAction* a = menuItem(QString::fromLatin1(d.name)); a && !a->isSeparator())
            a->setText(QString::fromUtf8(d.english));
    for (int i = 8; i <= 15; ++i) {
        stbMAIN->Panels(i)->setText(QString::fromUtf8(kPanels[i - 1].textEn));
        stbMAIN->Panels(i)->setToolTipText(QString::fromUtf8(kPanels[i - 1].tipEn));
    }
    setWindowTitle(shell::kFamilyName);
}

QAction* frmMAIN::menuItem(const QString& name) const
{
    for (QAction* a : findChildren<QAction*>(name))
        return a;
    return nullptr;
}

QMenu* frmMAIN::menu(const QString& name) const { return findChild<QMenu*>(name); }

QString frmMAIN::caption(const QString& item) const
{
    const QAction* a = menuItem(item);
    return a ? a->text() : QString();
}

QString frmMAIN::toolTag() const { return ui::tag(menuItem(QStringLiteral("mnuWERKZEUGE"))); }
void frmMAIN::setToolTag(const QString& tool) { ui::setTag(menuItem(QStringLiteral("mnuWERKZEUGE")), tool); }

// ---- start-up ---------------------------------------------------------------

bool frmMAIN::Form_Load()
{
    vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
    lauf_.spracheWaehlen(g);
    g([&] {
        if (lauf_.SPRACHE() == 1)
            setEnglishCaptions();
    });
    switch (lauf_.uebernehmen(g)) {
    case Programmlauf::Start::Beendet: return false;
    case Programmlauf::Start::Abgebrochen: showMaximized(); return true;
    case Programmlauf::Start::Weiter: break;
    }

    g([&] {
        stbMAIN->Panels(1)->setText(shell::shortenedProjectPath(PROJEKTSPFAD()) + QLatin1Char('/'));
        stbMAIN->Panels(1)->setToolTipText(PROJEKTSPFAD());
        stbMAIN->Panels(2)->setText(PROJEKT());
        stbMAIN->Panels(2)->setToolTipText(BEARBEITER());
        stbMAIN->Panels(4)->setText(shell::kProgramTitle);
        stbMAIN->Panels(4)->setToolTipText(shell::productName());
    });
    lauf_.arbeitskopieOeffnen(g);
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

void frmMAIN::endSession() { lauf_.sitzungsende(); }

void frmMAIN::sitzungBeenden()
{
    // A box or dialog that is open is closed without a choice first; the
    // close itself waits until its loop has returned.
    bool waiting = QThread::currentThread()->loopLevel() > 1;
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
    menuItem(QStringLiteral("mnuWERKZEUGE"))->setEnabled(enable);
}

void frmMAIN::showWindow(shell::Window window) { parts_.showWindow(*this, window); }

void frmMAIN::mnuTEXT_Click()
{
    setToolTag(QStringLiteral("TEXT"));
    showWindow(shell::Window::frmTEXT);
}

void frmMAIN::mnuPOLYGON_Click()
{
    setToolTag(QStringLiteral("POLYGON"));
    showWindow(shell::Window::frmPOLYGON);
}

void frmMAIN::mnuKREIS_Click()
{
    setToolTag(QStringLiteral("KREIS"));
    showWindow(shell::Window::frmKREIS);
}

void frmMAIN::mnuKOMPRIMIEREN_Click() { lauf_.komprimieren(); }

// ---- ? ----------------------------------------------------------------------

void frmMAIN::mnuFRAGEZEICHEN_Click()
{
    const QString folder = programFolder();
    const QString t = shell::kProgramTitle;
    menuItem(QStringLiteral("mnuHILFE"))->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".hlp"))));
    menuItem(QStringLiteral("mnuREADME"))->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".doc"))));
    menuItem(QStringLiteral("mnuHINWEISE"))
        ->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral("_H.doc"))));
    menuItem(QStringLiteral("mnuINFO"))->setEnabled(true);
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
    for (int i = 8; i <= 15; ++i) {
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
    case 8: saveRecord(title); break;
    case 9:
        g([&] {
            WaitCursor wait;
            endInput();
        });
        break;
    case 10:
        g([&] {
            if (!switcher_)
                switcher_ = new frmANZEIGEN(this);
            switcher_->show();
            switcher_->raise();
            switcher_->activateWindow();
        });
        break;
    case 11: g([&] { printPages(); }); break;
    case 12: g([&] { saveScreenshot(); }); break;
    case 13: g([&] { sendToDocument(); }); break;
    case 14:
        // The CAD export dialog over the active page (registered by the program).
        g([&] { showWindow(shell::Window::frmACAD); });
        break;
    case 15: g([&] { closePages(); }); break;
    default: break;
    }
    if (panel >= 8 && panel <= 15)
        stbMAIN->Panels(panel)->setBevel(ui::StatusPanel::sbrRaised);
}
