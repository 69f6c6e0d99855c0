#include "shell/frmMAIN.h"

#include "shell/Look.h"

#include "data/RunState.h"
#include "platform/db/Connection.h"
#include "platform/db/FileOps.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "data/Schema.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DbMessages.h"
#include "platform/sys/Files.h"
#include "platform/sys/RunLock.h"
#include "platform/sys/Termination.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/office/Word.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressBar.h"
#include "graphics/clsSEITE.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"
#include "shell/PageList.h"
#include "shell/RecordInput.h"
#include "shell/frmAUSWAHL.h"
#include "shell/frmEXPIMP.h"
#include "shell/Product.h"
#include "shell/frmANZEIGEN.h"
#include "shell/frmINFO.h"
#include "shell/mdiAUTOSTART.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QScreen>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

using shell::arial;
using shell::WaitCursor;

namespace {

frmMAIN* g_instance = nullptr;

std::function<std::unique_ptr<RecordInput>()>& inputFactory()
{
    static std::function<std::unique_ptr<RecordInput>()> f;
    return f;
}

QHash<QString, frmMAIN::PageLoader>& pageLoaders()
{
    static QHash<QString, frmMAIN::PageLoader> map;
    return map;
}

frmMAIN::Evaluation& evaluation()
{
    static frmMAIN::Evaluation e;
    return e;
}

QHash<QString, frmMAIN::WindowOpener>& openers()
{
    static QHash<QString, frmMAIN::WindowOpener> map;
    return map;
}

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

QString joinPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

} // namespace

// ---------------------------------------------------------------------------

frmMAIN::frmMAIN(QWidget* parent) : QMainWindow(parent), lauf_(*this)
{
    g_instance = this;
    setObjectName(QStringLiteral("frmMAIN"));
    setWindowTitle(product::kFamilyName);
    setWindowIcon(product::programIcon());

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

    // At a session end the close asks nothing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endSession(); });
}

frmMAIN::~frmMAIN()
{
    if (g_instance == this)
        g_instance = nullptr;
}

frmMAIN* frmMAIN::instance() { return g_instance; }

mdiAUTOSTART* frmMAIN::startScreen() const { return startScreen_; }
QMdiSubWindow* frmMAIN::startScreenWindow() const { return startWindow_; }
frmANZEIGEN* frmMAIN::pageSwitcher() const { return switcher_; }

void frmMAIN::setWindowOpener(const QString& name, WindowOpener opener) { openers().insert(name, std::move(opener)); }

void frmMAIN::setPageLoader(const QString& name, PageLoader loader) { pageLoaders().insert(name, std::move(loader)); }
void frmMAIN::setEvaluation(Evaluation e) { evaluation() = std::move(e); }

void frmMAIN::setRecordInputFactory(std::function<std::unique_ptr<RecordInput>()> factory)
{
    inputFactory() = std::move(factory);
}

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
    setWindowTitle(product::kFamilyName);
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
    vb::Guard g(product::kProgramTitle, product::errorPrefix());
    lauf_.spracheWaehlen(g);
    g([&] {
        if (lauf_.SPRACHE() == 1)
            setEnglishCaptions();
    });
    switch (lauf_.uebernehmen(g)) {
    case Programmlauf::Start::Beendet:
        return false;
    case Programmlauf::Start::Abgebrochen:
        showMaximized();
        return true;
    case Programmlauf::Start::Weiter:
        break;
    }

    g([&] {
        stbMAIN->Panels(1)->setText(shell::shortenedProjectPath(PROJEKTSPFAD()) + QLatin1Char('/'));
        stbMAIN->Panels(1)->setToolTipText(PROJEKTSPFAD());
        stbMAIN->Panels(2)->setText(PROJEKT());
        stbMAIN->Panels(2)->setToolTipText(BEARBEITER());
        stbMAIN->Panels(4)->setText(product::kProgramTitle);
        stbMAIN->Panels(4)->setToolTipText(product::productName());
    });
    lauf_.arbeitskopieOeffnen(g);
    g([&] {
        // child windows reach these two commands without knowing the main window
        data::RunState& rs = data::runState();
        rs.mnuBEENDEN_Click = [this] { mnuBEENDEN_Click(); };
        rs.stbMAIN_PanelClick = [this](int panel) { stbMAIN_PanelClick(panel); };
    });
    g([&] { DATENSATZANZEIGE(); });

    g([&] { showMaximized(); });
    g([&] {
        startScreen_ = new mdiAUTOSTART;
        startWindow_ = mdiArea_->addSubWindow(startScreen_, Qt::FramelessWindowHint);
        startWindow_->setObjectName(QStringLiteral("mdiAUTOSTART"));
        // The window system maximises the window in its own time; the start
        // screen is laid out now, from the inner size the maximised window has.
        QSize inner = mdiArea_->viewport()->size();
        if (const QScreen* s = screen()) {
            const QSize avail = s->availableGeometry().size();
            const QSize frame = frameGeometry().size() - geometry().size();
            inner = QSize(avail.width() - frame.width(),
                          avail.height() - frame.height() - menuBar()->sizeHint().height() -
                              stbMAIN->sizeHint().height());
        }
        startScreen_->Form_Load(ui::pixelsToTwips(inner.width()), ui::pixelsToTwips(inner.height()));
    });
    g([&] { sys::doEvents(); });
    g([&] { startWindow_->showMaximized(); });

    if (!isVisible())
        showMaximized();
    return true;
}

// ---- panel 6 ----------------------------------------------------------------

void frmMAIN::DATENSATZANZEIGE()
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX());
    QString text, tip;
    if (rs.isEOF()) {
        text = QStringLiteral("-");
    } else {
        rs.MoveLast();
        if (rs.RecordCount() == 1) {
            text = rs.field(QStringLiteral("KEN")).toString();
            const vb::Variant kom = rs.field(QStringLiteral("KOM"));
            tip = kom.isNull() ? QString() : kom.toString();
        } else {
            rs.MoveFirst();
            text = rs.field(QStringLiteral("KEN")).toString() + QStringLiteral(",...");
            QStringList labels;
            for (; !rs.isEOF(); rs.MoveNext())
                labels << rs.field(QStringLiteral("KEN")).toString();
            tip = labels.join(QStringLiteral(", "));
        }
    }
    rs.close();
    stbMAIN->Panels(6)->setText(text);
    stbMAIN->Panels(6)->setToolTipText(tip);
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

void frmMAIN::showWindow(const QString& name)
{
    auto it = openers().constFind(name);
    if (it != openers().constEnd() && *it)
        (*it)(*this);
}

void frmMAIN::mnuTEXT_Click()
{
    setToolTag(QStringLiteral("TEXT"));
    showWindow(QStringLiteral("frmTEXT"));
}

void frmMAIN::mnuPOLYGON_Click()
{
    setToolTag(QStringLiteral("POLYGON"));
    showWindow(QStringLiteral("frmPOLYGON"));
}

void frmMAIN::mnuKREIS_Click()
{
    setToolTag(QStringLiteral("KREIS"));
    showWindow(QStringLiteral("frmKREIS"));
}

void frmMAIN::mnuKOMPRIMIEREN_Click() { lauf_.komprimieren(); }

// ---- ? ----------------------------------------------------------------------

void frmMAIN::mnuFRAGEZEICHEN_Click()
{
    const QString folder = programFolder();
    const QString t = product::kProgramTitle;
    menuItem(QStringLiteral("mnuHILFE"))->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".hlp"))));
    menuItem(QStringLiteral("mnuREADME"))->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral(".doc"))));
    menuItem(QStringLiteral("mnuHINWEISE"))->setEnabled(sys::fileExists(joinPath(folder, t + QStringLiteral("_H.doc"))));
    menuItem(QStringLiteral("mnuINFO"))->setEnabled(true);
}

void frmMAIN::mnuHILFE_Click()
{
    WaitCursor wait;
    cdlHILFE->HelpFile = joinPath(programFolder(), product::kProgramTitle + QStringLiteral(".hlp"));
    cdlHILFE->HelpCommand = ui::cdlHelpContents;
    cdlHILFE->DialogTitle = QStringLiteral("?/Hilfe");
    cdlHILFE->ShowHelp();
}

void frmMAIN::openDocument(const QString& file, const QString& title)
{
    vb::Guard g(title, product::errorPrefix());
    WaitCursor wait;
    g([&] {
        const QString path = joinPath(programFolder(), file);
        if (!sys::openDocument(path))
            vb::raise(vb::errFileNotFound, vb::text(QStringLiteral("Das Dokument kann nicht geöffnet werden: "),
                                                    QStringLiteral("The document cannot be opened: ")) +
                                               QDir::toNativeSeparators(path));
    });
}

void frmMAIN::mnuREADME_Click() { openDocument(product::kProgramTitle + QStringLiteral(".doc"), QStringLiteral("?/ReadMe")); }

void frmMAIN::mnuHINWEISE_Click()
{
    openDocument(product::kProgramTitle + QStringLiteral("_H.doc"), QStringLiteral("?/Hinweise"));
}

void frmMAIN::mnuINFO_Click()
{
    frmINFO info(this);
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
    vb::Guard g(title, product::errorPrefix());
    g.silent({380, vb::errCancel});
    switch (panel) {
    case 8:
        saveRecord(title);
        break;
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
    case 11:
        g([&] { printPages(); });
        break;
    case 12:
        g([&] { saveScreenshot(); });
        break;
    case 13:
        g([&] { sendToDocument(); });
        break;
    case 14:
        // The CAD export dialog over the active page (registered by the program).
        g([&] { showWindow(QStringLiteral("frmACAD")); });
        break;
    case 15:
        g([&] { closePages(); });
        break;
    default:
        break;
    }
    if (panel >= 8 && panel <= 15)
        stbMAIN->Panels(panel)->setBevel(ui::StatusPanel::sbrRaised);
}

// ---- record commands ---------------------------------------------------------

void frmMAIN::setRecordMenus(bool enabled)
{
    for (const char* m : {"mnuDATEI", "mnuAUSWERTEN", "mnuEXTRAS"})
        menuItem(QString::fromLatin1(m))->setEnabled(enabled);
}

bool frmMAIN::showInputWindow()
{
    if (input_)
        return true;
    if (!inputFactory())
        vb::raise(vb::errObjectNotSet);
    input_ = inputFactory()();
    if (!input_)
        return false;
    QWidget* w = input_->window();
    // Maximised and without a close box (panels 8 and 9 end the input), and
    // maximised before the window is put in: maximising a window that holds
    // it moves the focus through its boxes, which runs the label check on a
    // label not yet filled.
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    mdiArea_->addSubWindow(sub);
    sub->setWindowState(Qt::WindowMaximized);
    sub->setWidget(w);
    sub->show();
    return true;
}

// Ends the input: the window is unloaded with whatever it holds.
void frmMAIN::endInput()
{
    if (input_) {
        QWidget* w = input_->window();
        input_.reset();
        if (w) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                sub->setWidget(nullptr);
                delete w;
                sub->close();
            } else {
                delete w;
            }
        }
    }
    stbMAIN->Panels(8)->hide();
    stbMAIN->Panels(9)->hide();
    setRecordMenus(true);
}

void frmMAIN::saveRecord(const QString& title)
{
    if (!input_ || saving_)
        return;
    // Nothing the user does may re-enter the save while it runs: the boxes
    // of the save are modal, and the input window holds back other input
    // while it writes. The main window stays enabled, as disabling it
    // enables the menus of the input state again and takes the focus from
    // the input window.
    saving_ = true;
    const auto restore = qScopeGuard([this] {
        saving_ = false;
        // An input not saved stays in front, with its focus.
        if (input_)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(input_->window()->parentWidget()))
                mdiArea_->setActiveSubWindow(sub);
    });
    vb::Guard g(title, product::errorPrefix());
    g.silent({380, vb::errCancel});
    const QString label = input_->label();
    int32_t aktId = 0;
    bool go = true;
    // All or nothing: the old row's deletion, the window's writes and the
    // selection change commit together.
    std::unique_ptr<db::Transaction> tx;
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX()); });
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [E1] WHERE [KEN]=") + db::quote(label), *cnnX());
        if (!rs.isEOF()) {
            const QString text = SPRACHE() == 1 ? QStringLiteral("Do you want to overwrite the file") + label + QStringLiteral("?")
                                               : QStringLiteral("Soll der vorhandene Datensatz ") + label +
                                                     QStringLiteral(" überschrieben werden?");
            if (ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion, title) == ui::vbYes) {
                aktId = rs.field(QStringLiteral("ID")).toLong();
                rs.Delete();
            } else {
                go = false;
            }
            rs.close();
            return;
        }
        rs.close();
        rs.open(QStringLiteral("SELECT * FROM [E1] ORDER BY [ID] Desc"), *cnnX());
        aktId = rs.isEOF() ? 1 : rs.field(QStringLiteral("ID")).toLong() + 1;
        rs.close();
    });
    if (!go || g.failed() || !tx)
        return;
    bool ok = false;
    {
        WaitCursor wait;
        ok = input_->OK(aktId);
    }
    if (!ok)
        return; // rolled back; the window has said why and stays open
    g([&] {
        cnnX()->execute(QStringLiteral("UPDATE [E1] SET [AKT]=false WHERE [AKT]=true AND [ID]<>") + QString::number(aktId));
    });
    g([&] { tx->commit(); });
    if (g.failed())
        return;
    tx.reset();
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
    WaitCursor wait;
    endInput();
}

void frmMAIN::closePages()
{
    WaitCursor wait;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (sub == startWindow_ || sub->objectName() == QLatin1String("mdiAUTOSTART"))
            continue;
        if (input_ && sub->widget() == input_->window())
            continue;
        sub->close();
    }
    for (int i = 10; i <= 15; ++i)
        stbMAIN->Panels(i)->hide();
    menuItem(QStringLiteral("mnuDATEI"))->setEnabled(true);
    menuItem(QStringLiteral("mnuEXTRAS"))->setEnabled(true);
}

void frmMAIN::mnuNEU_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuNEU")), product::errorPrefix());
    bool shown = false;
    g([&] { shown = showInputWindow(); });
    if (!shown)
        return;
    g([&] {
        stbMAIN->Panels(6)->setText(QStringLiteral("-"));
        stbMAIN->Panels(6)->setToolTipText(QString());
    });
    g([&] {
        stbMAIN->Panels(8)->show();
        stbMAIN->Panels(9)->show();
    });
    g([&] { setRecordMenus(false); });
}

void frmMAIN::mnuOEFFNEN_Click()
{
    const QString title = caption(QStringLiteral("mnuOEFFNEN"));
    vb::Guard g(title, product::errorPrefix());
    int32_t aktId = 0;
    for (;;) {
        Tag = QStringLiteral("O");
        {
            frmAUSWAHL dlg(this);
            dlg.Form_Load();
            ui::showModal(dlg);
        }
        if (Tag != QLatin1String("OK"))
            return;
        int count = 0;
        g([&] {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true and [ID]>0 ORDER BY [KEN]"), *cnnX());
            count = rs.RecordCount();
            if (count == 1)
                aktId = rs.field(QStringLiteral("ID")).toLong();
            rs.close();
        });
        if (g.cancelled())
            return;
        if (count == 1)
            break;
        const QString text = count == 0 ? (SPRACHE() == 1 ? QStringLiteral("There is no selected file!")
                                                         : QStringLiteral("Es gibt keinen aktuellen Datensatz!"))
                                        : (SPRACHE() == 1 ? QStringLiteral("Only one file can be opened!")
                                                         : QStringLiteral("Es kann nur ein aktueller Datensatz geöffnet werden!"));
        if (ui::MsgBox(text, ui::vbOKCancel | ui::vbExclamation, title) != ui::vbOK)
            return;
    }
    WaitCursor wait;
    bool shown = false;
    g([&] { shown = showInputWindow(); });
    if (!shown)
        return;
    g([&] { sys::doEvents(); });
    g([&] { DATENSATZANZEIGE(); });
    g([&] { input_->OEFFNEN(aktId); });
    g([&] { sys::doEvents(); });
    g([&] {
        stbMAIN->Panels(8)->show();
        stbMAIN->Panels(9)->show();
        setRecordMenus(false);
    });
}

void frmMAIN::mnuAUSWAHL_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuAUSWAHL")), product::errorPrefix());
    Tag = QStringLiteral("A");
    {
        frmAUSWAHL dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
    }
    if (Tag != QLatin1String("OK"))
        return;
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
}

void frmMAIN::mnuLOESCHEN_Click()
{
    const QString title = caption(QStringLiteral("mnuLOESCHEN"));
    vb::Guard g(title, product::errorPrefix());
    Tag = QStringLiteral("L");
    {
        frmAUSWAHL dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
    }
    if (Tag != QLatin1String("OK"))
        return;
    g([&] {
        QList<QPair<int, QString>> chosen;
        {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX());
            for (; !rs.isEOF(); rs.MoveNext())
                chosen.append({int(rs.field(QStringLiteral("ID")).toLong()), rs.field(QStringLiteral("KEN")).toString()});
            rs.close();
        }
        for (const auto& [id, ken] : chosen) {
            const QString text = SPRACHE() == 1 ? QStringLiteral("File ") + ken + QStringLiteral(" will be deleted!")
                                               : QStringLiteral("Datensatz ") + ken + QStringLiteral(" wird gelöscht!");
            if (ui::MsgBox(text, ui::vbOKCancel | ui::vbExclamation, title) != ui::vbOK)
                continue;
            // The whole record goes, so that a new record taking this ID
            // never inherits its rows.
            db::Transaction tx(*cnnX());
            for (const QString& table : data::recordTables())
                cnnX()->execute(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE [ID]=") + QString::number(id));
            tx.commit();
        }
    });
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
}

void frmMAIN::mnuEXPIMP_Click()
{
    setRecordMenus(false);
    Tag = QString();
    {
        frmEXPIMP dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
        dlg.Form_Unload();
    }
    if (Tag == QLatin1String("OK"))
        lauf_.setBOGEAENDERT(true);
    setRecordMenus(true);
}

// ---- evaluation commands -----------------------------------------------------

void frmMAIN::mnuAUSWERTEN_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuAUSWERTEN")), product::errorPrefix());
    WaitCursor wait;
    int n = 0;
    int32_t id = 0;
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX());
        if (!rs.isEOF()) {
            rs.MoveLast();
            n = rs.RecordCount();
            if (n == 1)
                id = rs.field(QStringLiteral("ID")).toLong();
        }
        rs.close();
    });
    if (g.cancelled())
        return;
    auto enable = [this](const char* name, bool on) { menuItem(QString::fromLatin1(name))->setEnabled(on); };
    if (n != 1) {
        for (const char* m : {"mnuEINGABEGRAFIK", "mnuBERECHNEN", "mnuFBERECHNEN", "mnuNEUBERECHNEN"})
            enable(m, false);
        if (n == 0)
            enable("mnuMBERECHNEN", false);
        return;
    }
    enable("mnuEINGABEGRAFIK", true);
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[BONEU] FROM [A1] WHERE [ID]=") + QString::number(id), *cnnX());
        if (rs.isEOF()) {
            rs.AddNew();
            rs.setField(QStringLiteral("ID"), id);
            rs.setField(QStringLiteral("BONEU"), true);
            rs.Update();
        }
        const bool pending = rs.field(QStringLiteral("BONEU")).toBool();
        enable("mnuBERECHNEN", !pending);
        if (pending)
            enable("mnuFBERECHNEN", false);
        rs.close();
        enable("mnuMBERECHNEN", false);
        enable("mnuNEUBERECHNEN", true);
    });
}

QMdiSubWindow* frmMAIN::loadPage(const QString& name)
{
    // a page that is loaded already is not loaded again
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (shell::windowName(sub) == name)
            return sub;
    const auto it = pageLoaders().constFind(name);
    if (it == pageLoaders().constEnd() || !*it)
        vb::raise(vb::errObjectNotSet);
    return (*it)(*this);
}

void frmMAIN::showPage(QMdiSubWindow* page)
{
    if (!page)
        return;
    page->showMaximized();
    mdiArea_->setActiveSubWindow(page);
}

void frmMAIN::showPagePanels()
{
    for (int i = 10; i <= 15; ++i) {
        stbMAIN->Panels(i)->show();
        stbMAIN->Panels(i)->setBevel(ui::StatusPanel::sbrRaised);
    }
}

void frmMAIN::progress(bool visible, float value)
{
    if (!startScreen_ || !startScreen_->pgbBERECHNEN)
        return;
    startScreen_->pgbBERECHNEN->setValue(value);
    startScreen_->pgbBERECHNEN->setVisible(visible);
}

void frmMAIN::mnuEINGABEGRAFIK_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuEINGABEGRAFIK")), product::errorPrefix());
    WaitCursor wait;
    QMdiSubWindow* page = nullptr;
    g([&] { progress(true); });
    g([&] { page = loadPage(QStringLiteral("mdiESEITE1")); });
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
    });
    g([&] { progress(false, 0); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    if (g.cancelled() || !page)
        return;
    lauf_.setBOGEAENDERT(true);
    menuItem(QStringLiteral("mnuDATEI"))->setEnabled(false);
}

void frmMAIN::mnuBERECHNEN_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuBERECHNEN")), product::errorPrefix());
    WaitCursor wait;
    QMdiSubWindow* page = nullptr;
    g([&] {
        progress(true);
        sys::doEvents();
    });
    g([&] { page = loadPage(QStringLiteral("mdiSEITE1")); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
        progress(false, 0);
    });
    if (g.cancelled() || !page)
        return;
    lauf_.setBOGEAENDERT(true);
    menuItem(QStringLiteral("mnuDATEI"))->setEnabled(false);
}

void frmMAIN::mnuNEUBERECHNEN_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuNEUBERECHNEN")), product::errorPrefix());
    int32_t id = 0;
    g([&] { progress(true); });
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX());
        if (!rs.isEOF())
            id = rs.field(QStringLiteral("ID")).toLong();
        rs.close();
    });
    if (g.cancelled())
        return;
    // The new evaluation state, the evaluation and the pages' first drawing
    // reach the working copy together, or not at all.
    std::unique_ptr<db::Transaction> tx;
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX()); });
    g([&] {
        cnnX()->execute(QStringLiteral("DELETE FROM [A1] WHERE [ID]=") + QString::number(id));
        cnnX()->execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (%1,true)").arg(id));
    });
    if (g.cancelled() || !tx)
        return;
    g([&] { sys::doEvents(); });
    WaitCursor wait;
    bool ok = false;
    g([&] { ok = evaluation() && evaluation()(*this); });
    if (!ok || g.failed()) {
        tx.reset(); // rolled back; the evaluation has said why
        progress(false);
        return;
    }
    QMdiSubWindow* page = nullptr;
    g([&] { sys::doEvents(); });
    g([&] { page = loadPage(QStringLiteral("mdiSEITE1")); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    g([&] {
        cnnX()->execute(QStringLiteral("UPDATE [A1] SET [BONEU]=false WHERE [ID]=") + QString::number(id));
        tx->commit();
    });
    if (g.cancelled() || !page || (tx && tx->active()))
        return;
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
        progress(false, 0);
    });
    lauf_.setBOGEAENDERT(true);
    menuItem(QStringLiteral("mnuDATEI"))->setEnabled(false);
}

// ---- page output -------------------------------------------------------------

void frmMAIN::printPages()
{
    const QList<QMdiSubWindow*> pages = shell::pageList(mdiArea_);
    const int active = shell::activePageNumber(pages, mdiArea_);
    cdlDRUCKEN->CancelError = true;
    cdlDRUCKEN->Flags = ui::cdlPDNoSelection | ui::cdlPDCollate | ui::cdlPDDisablePrintToFile;
    cdlDRUCKEN->Min = 1;
    cdlDRUCKEN->Max = int(pages.size());
    cdlDRUCKEN->FromPage = cdlDRUCKEN->ToPage = active;
    cdlDRUCKEN->ShowPrinter();
    WaitCursor wait;
    // The range the dialog returns, not one guessed from its flags.
    int from = 1, to = int(pages.size());
    if (cdlDRUCKEN->Flags & ui::cdlPDPageNums) {
        from = std::max(1, cdlDRUCKEN->FromPage);
        to = std::min(int(pages.size()), cdlDRUCKEN->ToPage);
    }
    ui::PrintRun run(ui::printer());
    for (int k = from; k <= to; ++k)
        if (auto* page = dynamic_cast<clsSEITE*>(pages.at(k - 1)->widget()))
            page->DRUCKEN();
}

void frmMAIN::saveScreenshot()
{
    const QString folder = joinPath(joinPath(PROJEKTSPFAD(), stbMAIN->Panels(2)->text()), QStringLiteral("JPG"));
    if (!sys::folderExists(folder))
        QDir().mkpath(folder);
    const QString preset = stbMAIN->Panels(6)->text() + QStringLiteral("-1");
    QString name = ui::InputBox(QStringLiteral("Bitte bestätigen oder ändern Sie den Dateinamen. Vorgabe: ") +
                                    QDir::toNativeSeparators(joinPath(folder, preset + QStringLiteral(".bmp"))),
                                QStringLiteral("KOPIE"), preset);
    if (name.isEmpty())
        return;
    // A name, not a path: the file stays in the screenshot folder.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    bool bad = name == QLatin1String(".") || name.contains(QLatin1String("..")) || name.trimmed().isEmpty();
    for (QChar c : name)
        bad = bad || forbidden.contains(c) || c.unicode() < 32;
    if (bad) {
        ui::MsgBox(SPRACHE() == 1 ? QStringLiteral("The file name must not contain a folder or any of / \\ : * ? \" < > |")
                                 : QStringLiteral("Der Dateiname darf keinen Ordner und keines der Zeichen / \\ : * ? \" < > | enthalten."),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("KOPIE"));
        return;
    }
    const QString file = joinPath(folder, name + QStringLiteral(".bmp"));
    if (sys::fileExists(file) &&
        ui::MsgBox(SPRACHE() == 1 ? QStringLiteral("The file ") + name + QStringLiteral(".bmp exists. Replace it?")
                                 : QStringLiteral("Die Datei ") + name + QStringLiteral(".bmp existiert bereits. Ersetzen?"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("KOPIE")) != ui::vbYes)
        return;
    WaitCursor wait;
    sys::doEvents();
    // What the Print Screen key copied: the main window with menus and status bar.
    const QImage shot = grab().toImage();
    if (!shot.save(file, "BMP"))
        vb::raise(75, QDir::toNativeSeparators(file));
    sys::doEvents();
}

void frmMAIN::sendToDocument()
{
    WaitCursor wait;
    office::Application word;
    word.Documents_Add();
    word.Visible = true;
    word.WindowState = 1;
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (active && active->widget()) {
        for (ui::PictureBox* pic : active->widget()->findChildren<ui::PictureBox*>()) {
            if (!pic->isVisible())
                continue;
            office::Selection* sel = word.getSelection();
            sel->TypeText(pic->objectName());
            sel->TypeParagraph();
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setImage(pic->renderToImage());
            sel->Paste();
            sel->TypeParagraph();
        }
    }
    // What the release does, done here so that a document no program took
    // is not lost without a word.
    const QString path = word.writeDocument();
    if (!word.documentOpened())
        ui::MsgBox(SPRACHE() == 1 ? QStringLiteral("No program opened the document. It was saved as\n") +
                                       QDir::toNativeSeparators(path)
                                 : QStringLiteral("Kein Programm hat das Dokument geöffnet. Es wurde gespeichert als\n") +
                                       QDir::toNativeSeparators(path),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("Word"));
}
