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

// File sizes as the program shows them: megabytes of 1,000,000 bytes,
// one decimal, halves to even, single precision.
float megabytes(qint64 bytes) { return float(vb::roundTo(double(bytes) / 1e6, 1)); }

QString numberText(float v) { return vb::Variant(v).toString(); }

QString joinPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

} // namespace

// ---------------------------------------------------------------------------

frmMAIN::frmMAIN(QWidget* parent) : QMainWindow(parent)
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

    cnnARCHIV_ = std::make_unique<db::Connection>();
    cnnX_V_ = std::make_unique<db::Connection>();
    cnnX_ = std::make_unique<db::Connection>();

    // At a session end the close asks nothing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endSession(); });
}

frmMAIN::~frmMAIN()
{
    if (runLock_)
        sys::onTerminationRequest({});
    data::RunState& rs = data::runState();
    if (rs.cnnX == cnnX_.get()) {
        rs.mnuBEENDEN_Click = nullptr;
        rs.stbMAIN_PanelClick = nullptr;
    }
    if (rs.cnnX == cnnX_.get())
        rs.cnnX = nullptr;
    if (rs.cnnX_V == cnnX_V_.get())
        rs.cnnX_V = nullptr;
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

// ---- run state --------------------------------------------------------------

QString frmMAIN::BENUTZER() const { return sys::userName(); }

QString frmMAIN::DATENBANKPFAD() const
{
    return sys::getSetting(product::kFrameProgram, QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"));
}

void frmMAIN::setDATENBANKPFAD(const QString& path)
{
    sys::saveSetting(product::kFrameProgram, QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"), path);
}

QString frmMAIN::programFolder()
{
    const QString f = data::runState().programFolder;
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

bool frmMAIN::isDeveloperRun() { return data::isDeveloperRun(); }

QString frmMAIN::XMDBPFAD() const
{
    const QString users = joinPath(sys::parentFolder(programFolder()), QStringLiteral("BENUTZER"));
    const QString mine = joinPath(users, BENUTZER());
    for (const QString& folder : {users, mine})
        if (!sys::folderExists(folder))
            sys::createFolder(folder);
    return joinPath(mine, product::kProgramTitle + QStringLiteral(".mdb"));
}

QString frmMAIN::compactionTemporary() const
{
    const QString copy = XMDBPFAD();
    const int at = copy.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
    return (at < 0 ? copy : copy.left(at)) + QStringLiteral("TEMP.mdb");
}

QString frmMAIN::projectDatabase() const
{
    return joinPath(joinPath(projektspfad_, projekt_), product::kProgramTitle + QStringLiteral(".mdb"));
}

QString frmMAIN::templateDatabase() { return joinPath(programFolder(), product::kProgramTitle + QStringLiteral(".mdb")); }

QString frmMAIN::frameProgram() { return joinPath(sys::parentFolder(programFolder()), product::kFrameProgram); }

// ---- start-up ---------------------------------------------------------------

bool frmMAIN::Form_Load()
{
    const QString title = product::kProgramTitle;
    vb::Guard g(title, product::errorPrefix());

    // The system beep is left alone: there is no switch to turn off here.
    g([&] {
        sprache_ = sys::localeLanguage() == QLatin1String("en") ? 1 : 3;
        // the layers' own texts, the boxes' buttons and Qt's dialogs follow the run
        vb::setEnglish(sprache_ == 1);
        sys::loadQtTranslations(sprache_ == 1);
    });
    g([&] {
        dezimalpunkt_ = QString(sys::decimalSeparator());
        vb::setDecimalSeparator(sys::decimalSeparator());
    });
    g([&] {
        if (sprache_ == 1)
            setEnglishCaptions();
    });

    // One run per user: the working copy is the user's, whatever the project.
    bool locked = false;
    g([&] {
        runLock_ = std::make_unique<sys::RunLock>();
        const QString copy = XMDBPFAD();
        locked = runLock_->tryAcquire(copy.left(copy.size() - 4) + QStringLiteral(".lock"));
    });
    if (g.cancelled())
        return false;
    if (!locked) {
        runLock_.reset();
        fatal(sprache_ == 1 ? QStringLiteral("The project is already open in program ") + title +
                                  QStringLiteral(" for user ") + BENUTZER() +
                                  QStringLiteral("!\nThis start of the program ends.")
                            : QStringLiteral("Das Projekt ist im Programm ") + title + QStringLiteral(" für Benutzer ") +
                                  BENUTZER() + QStringLiteral(" bereits geöffnet!\nDieser Programmstart wird beendet."));
        return false;
    }
    g([&] { sys::onTerminationRequest([this] { endSession(); }); });

    const bool developer = isDeveloperRun();
    if (developer) {
        g([&] { projektspfad_ = sys::parentFolder(programFolder()); });
        g([&] { projekt_ = QStringLiteral("TE0000.00"); });
        g([&] { bearbeiter_ = BENUTZER(); });
    } else {
        g([&] { cnnARCHIV_->open(joinPath(DATENBANKPFAD(), QStringLiteral("ARCHIV.mdb"))); });
        g([&] { cnnX_V_->open(joinPath(DATENBANKPFAD(), QStringLiteral("VORGABE.mdb"))); });
        db::Recordset admin;
        bool found = false;
        g([&] { found = findHandOffRow(admin); });
        if (g.cancelled()) {
            showMaximized();
            return true;
        }
        if (!found) {
            fatal(sprache_ == 1 ? QStringLiteral("Program ") + title + QStringLiteral(" can used only via the frame program!")
                                : QStringLiteral("Programm ") + title +
                                      QStringLiteral(" kann nur über das Rahmenprogramm ausgeführt werden!"));
            return false;
        }
        // A write that fails (a read-only frame database) is answered in its
        // box; the row is there, so the run goes on with OK.
        g([&] {
            admin.MoveFirst();
            admin.setField(QStringLiteral("PROG"), title);
            admin.Update();
            handedOff_ = true;
        });
        g([&] {
            projektspfad_ = admin.field(QStringLiteral("PROJEKTSPFAD")).toString();
            projekt_ = admin.field(QStringLiteral("PROJEKT")).toString();
            bearbeiter_ = admin.field(QStringLiteral("BEARBEITER")).toString();
        });
        g([&] { admin.close(); });
        if (g.cancelled()) {
            showMaximized();
            return true;
        }
        bool folderOk = true, templateOk = true;
        g([&] { folderOk = sys::folderExists(joinPath(projektspfad_, projekt_)); });
        if (!folderOk) {
            fatal(sprache_ == 1 ? QStringLiteral("Project directory ") + projekt_ + QStringLiteral(" dosn't exist!")
                                : QStringLiteral("Projektsverzeichnis ") + projekt_ + QStringLiteral(" existiert nicht!"));
            return false;
        }
        g([&] { templateOk = sys::fileExists(templateDatabase()); });
        if (!templateOk) {
            fatal(sprache_ == 1 ? QStringLiteral("The empty database ") + title +
                                      QStringLiteral(".mdb dosn't exist!\nKestrova has to be installed again!")
                                : QStringLiteral("Die leere Datenbank ") + title +
                                      QStringLiteral(".mdb existiert nicht!\nKestrova muß neu installiert werden!"));
            return false;
        }
    }

    g([&] {
        stbMAIN->Panels(1)->setText(shell::shortenedProjectPath(projektspfad_) + QLatin1Char('/'));
        stbMAIN->Panels(1)->setToolTipText(projektspfad_);
        stbMAIN->Panels(2)->setText(projekt_);
        stbMAIN->Panels(2)->setToolTipText(bearbeiter_);
        stbMAIN->Panels(4)->setText(title);
        stbMAIN->Panels(4)->setToolTipText(product::productName());
    });

    // A compaction that did not end leaves its file beside the working copy;
    // the working copy itself is still the one from before it.
    g([&] {
        const QString temporary = compactionTemporary();
        if (sys::fileExists(temporary))
            sys::deleteFile(temporary);
        db::removeJournals(temporary);
        const QFileInfo t(temporary);
        for (const QString& name :
             t.dir().entryList({QLatin1Char('.') + t.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
            sys::deleteFile(t.dir().filePath(name));
    });

    bool freshCopy = false, damagedKept = false;
    g([&] {
        const QString source = projectDatabase();
        const QString copy = XMDBPFAD();
        if (sys::fileExists(copy)) {
            const QString question =
                sprache_ == 1
                    ? QStringLiteral("Program was interuped during the execution!\n"
                                     "Do you want to save the changes till the interuption?")
                    : QStringLiteral("Programm wurde während der Ausführung unterbrochen!\n"
                                     "Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?");
            if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, title) == ui::vbYes) {
                // The kept copy holds work not yet in the project: it must be
                // saved or discarded before the run may delete it.
                bogeaendert_ = true;
                workingCopyReady_ = true;
                return;
            }
        }
        bogeaendert_ = false;
        db::copyOverDatabase(source, copy);
        workingCopyReady_ = true;
        freshCopy = true;
    });
    // The project as this run took it: what the first save may overwrite
    // without asking. A kept copy's run took it earlier; now is the nearest.
    g([&] { projectSeen_ = sys::fileDigest(freshCopy ? XMDBPFAD() : projectDatabase()); });

    // integrity_check, not quick_check: a journal played into the wrong file
    // leaves tables and their indexes apart, which only the full check sees.
    const auto openWorkingCopy = [&] {
        try {
            cnnX_->open(XMDBPFAD());
            cnnX_->checkIntegrity();
        } catch (const vb::RuntimeError& e) {
            cnnX_->close();
            if (e.number() != db::errDbNotDatabase)
                throw;
            // A fresh copy is damaged because the project database is: the
            // user knows that file, not the copy.
            damagedCopy_ = freshCopy ? db::damagedDatabase(projectDatabase()).text : e.description();
            if (freshCopy)
                vb::raise(e.number(), damagedCopy_);
            damagedKept = true;
            vb::raise(e.number(), e.description() + QLatin1Char('\n') +
                                      (sprache_ == 1 ? QStringLiteral("OK loads the last saved state of project ")
                                                     : QStringLiteral("Mit OK wird der zuletzt gespeicherte Stand von Projekt ")) +
                                      projekt_ + (sprache_ == 1 ? QStringLiteral(".") : QStringLiteral(" geladen.")));
        }
        damagedCopy_.clear();
        cnnX_->setScratchDurability(true);
    };
    g(openWorkingCopy);
    // Damaged work of the interrupted run is never saved into the project:
    // the run goes on as after No.
    g([&] {
        if (!damagedKept)
            return;
        bogeaendert_ = false;
        db::copyOverDatabase(projectDatabase(), XMDBPFAD());
        freshCopy = true;
        projectSeen_ = sys::fileDigest(XMDBPFAD());
        openWorkingCopy();
    });
    g([&] {
        data::RunState& rs = data::runState();
        rs.cnnX = cnnX_.get();
        rs.cnnX_V = developer ? nullptr : cnnX_V_.get();
        rs.PROJEKTSPFAD = projektspfad_;
        rs.PROJEKT = projekt_;
        rs.SPRACHE = sprache_;
        rs.DEZIMALPUNKT = dezimalpunkt_;
        // child windows reach these two commands without knowing the main window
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

bool frmMAIN::findHandOffRow(db::Recordset& rs)
{
    if (!cnnARCHIV_->isOpen())
        return false;
    rs.open(QStringLiteral("SELECT * FROM [ADMIN] WHERE [BENUTZER]=") + db::quote(BENUTZER()), *cnnARCHIV_);
    if (rs.isEOF()) {
        rs.close();
        return false;
    }
    return true;
}

void frmMAIN::fatal(const QString& text)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, product::kProgramTitle);
    // The frame program must not be left thinking this program still runs.
    if (handedOff_) {
        vb::Guard g(product::kProgramTitle, product::errorPrefix());
        g([&] { handBack(); });
    }
    cnnARCHIV_->close();
    cnnX_V_->close();
    if (runLock_) {
        sys::onTerminationRequest({});
        runLock_.reset();
    }
    endProgram(1);
}

void frmMAIN::handBack()
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [PROG] FROM [ADMIN] WHERE [BENUTZER]=") + db::quote(BENUTZER()), *cnnARCHIV_);
    rs.MoveFirst();
    rs.setField(QStringLiteral("PROG"), product::kFrameProgram);
    rs.Update();
    rs.close();
    handedOff_ = false;
}

void frmMAIN::endProgram(int code)
{
    ended_ = true;
    exitCode_ = code;
    // Only a running loop is told to stop: exit() without one would make
    // every later event loop of the process return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}

// ---- panel 6 ----------------------------------------------------------------

void frmMAIN::DATENSATZANZEIGE()
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX_);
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

void frmMAIN::mnuSPEICHERN_Click()
{
    const QString title = caption(QStringLiteral("mnuSPEICHERN"));
    vb::Guard g(title, product::errorPrefix());
    float size = 0;
    g([&] { size = megabytes(sys::fileSize(XMDBPFAD())); });
    g([&] {
        if (size <= 10)
            return;
        const QString text = sprache_ == 1
                                 ? QStringLiteral("Database reaches ") + numberText(size) +
                                       QStringLiteral(" MB! \nDo you want to compact the file?")
                                 : QStringLiteral("Datenbank hat ") + numberText(size) +
                                       QStringLiteral(" MB erreicht! \nSoll die Datei komprimiert werden?");
        const int answer = ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion | ui::vbMsgBoxHelpButton, title,
                                      joinPath(programFolder(), product::kProgramTitle + QStringLiteral(".hlp")), 34);
        if (answer == ui::vbYes)
            mnuKOMPRIMIEREN_Click();
    });
    // Another run may have saved the project since this one took or saved it:
    // its work is not overwritten unasked.
    bool overwrite = true;
    g([&] {
        // A project database that is gone is reported by the copy below.
        const QByteArray now = sys::fileDigest(projectDatabase());
        if (!now.isEmpty() && now != projectSeen_)
            overwrite = ui::MsgBox(changedProjectText(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                                   title) == ui::vbYes;
    });
    WaitCursor wait;
    bool copied = false;
    g([&] {
        if (!overwrite)
            return;
        // A working copy that failed the start-up's check never reaches the project.
        if (!damagedCopy_.isEmpty())
            vb::raise(db::errDbNotDatabase, damagedCopy_);
        db::replaceFileAtomically(projectDatabase(), XMDBPFAD());
        copied = true;
        projectSeen_ = sys::fileDigest(projectDatabase());
    });
    // A copy that failed leaves the changes unsaved, whatever the box's answer.
    g([&] {
        if (copied)
            bogeaendert_ = false;
    });
}

QString frmMAIN::changedProjectText() const
{
    // Runs of other users on this project hold its name in their ADMIN row
    // while they run.
    QStringList others;
    try {
        if (cnnARCHIV_->isOpen()) {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [BENUTZER],[PROJEKTSPFAD] FROM [ADMIN] WHERE [PROG]=") +
                        db::quote(product::kProgramTitle) + QStringLiteral(" AND [PROJEKT]=") + db::quote(projekt_) +
                        QStringLiteral(" ORDER BY [BENUTZER]"),
                    *cnnARCHIV_);
            for (; !rs.isEOF(); rs.MoveNext()) {
                const QString user = rs.field(0).isNull() ? QString() : rs.field(0).toString();
                const QString folder = rs.field(1).isNull() ? QString() : rs.field(1).toString();
                if (user.compare(BENUTZER(), Qt::CaseInsensitive) != 0 &&
                    QDir::cleanPath(folder) == QDir::cleanPath(projektspfad_))
                    others << user;
            }
        }
    } catch (const vb::RuntimeError&) {
        // the question is asked all the same, without names
    }
    if (sprache_ == 1)
        return QStringLiteral("The database of project ") + projekt_ +
               QStringLiteral(" was changed since it was loaded or last saved!\n") +
               (others.isEmpty() ? QStringLiteral("No other user has the project open at present.")
                                 : QStringLiteral("The project is also open by: ") + others.join(QStringLiteral(", "))) +
               QStringLiteral("\nDo you want to overwrite these changes?");
    return QStringLiteral("Die Datenbank von Projekt ") + projekt_ +
           QStringLiteral(" wurde seit dem Laden bzw. letzten Speichern geändert!\n") +
           (others.isEmpty() ? QStringLiteral("Zur Zeit hat kein anderer Benutzer das Projekt geöffnet.")
                             : QStringLiteral("Das Projekt ist auch geöffnet von: ") + others.join(QStringLiteral(", "))) +
           QStringLiteral("\nSollen diese Änderungen überschrieben werden?");
}

void frmMAIN::mnuSCHLIESSEN_Click()
{
    borahmen_ = true;
    closeReason_ = 1;
    close();
    closeReason_ = 0;
}

void frmMAIN::mnuBEENDEN_Click()
{
    borahmen_ = false;
    closeReason_ = 1;
    close();
    closeReason_ = 0;
}

void frmMAIN::closeEvent(QCloseEvent* e)
{
    if (unloaded_) {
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

void frmMAIN::endSession()
{
    if (unloaded_ || unloading_ || sessionEnding_)
        return;
    sessionEnding_ = true;
    finishSessionEnd();
}

void frmMAIN::finishSessionEnd()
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
        QTimer::singleShot(50, this, &frmMAIN::finishSessionEnd);
        return;
    }
    closeReason_ = 2;
    close();
    closeReason_ = 0;
}

void frmMAIN::Form_QueryUnload(int& cancel, int reason)
{
    vb::Guard g(product::kProgramTitle, product::errorPrefix());
    discarded_ = false;
    startFrame_ = false;
    bool stop = false;
    g([&] {
        if ((reason == 0 || reason == 1) && bogeaendert_) {
            const QString text = sprache_ == 1
                                     ? QStringLiteral("Do you want to save changes to project ") + projekt_ + QStringLiteral("?")
                                     : QStringLiteral("Sollen die Änderungen in Projekt ") + projekt_ +
                                           QStringLiteral(" gespeichert werden?");
            switch (ui::MsgBox(text, ui::vbYesNoCancel | ui::vbQuestion, caption(QStringLiteral("mnuBEENDEN")))) {
            case ui::vbYes:
                mnuSPEICHERN_Click();
                cancel = 0;
                break;
            case ui::vbNo:
                discarded_ = true;
                cancel = 0;
                break;
            default:
                cancel = 1;
                stop = true;
                break;
            }
        } else {
            cancel = 0;
        }
    });
    if (stop || g.cancelled())
        return;
    // Started by the unload, once the frame program has its row back.
    startFrame_ = reason == 0 || borahmen_;
}

void frmMAIN::Form_Unload()
{
    unloading_ = true;
    vb::Guard g(product::kProgramTitle, product::errorPrefix());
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
    if (!isDeveloperRun() && handedOff_) {
        g([&] { handBack(); });
        g([&] {
            cnnARCHIV_->close();
            cnnX_V_->close();
        });
    }
    // The frame program starts whether or not the steps above went through.
    if (startFrame_ && sys::fileExists(frameProgram()))
        sys::startProgram(frameProgram());
    if (!g.cancelled()) {
        g([&] {
            data::RunState& rs = data::runState();
            if (rs.cnnX == cnnX_.get()) {
                rs.cnnX = nullptr;
                rs.mnuBEENDEN_Click = nullptr;
                rs.stbMAIN_PanelClick = nullptr;
            }
            if (rs.cnnX_V == cnnX_V_.get())
                rs.cnnX_V = nullptr;
            cnnX_->close();
        });
        // Work the user has neither saved nor discarded stays for the next start.
        g([&] {
            if (workingCopyReady_ && (!bogeaendert_ || discarded_)) {
                const QString copy = XMDBPFAD();
                if (sys::fileExists(copy))
                    sys::deleteFile(copy);
            }
        });
    }
    unloaded_ = true;
    unloading_ = false;
    // Only now may another run take the user's working copy.
    if (runLock_) {
        sys::onTerminationRequest({});
        runLock_.reset();
    }
    endProgram(0);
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

void frmMAIN::mnuKOMPRIMIEREN_Click()
{
    const QString title = caption(QStringLiteral("mnuKOMPRIMIEREN"));
    vb::Guard g(title, product::errorPrefix());
    WaitCursor wait;
    QString source, temporary;
    qint64 before = 0;
    bool compacted = false, replaced = false;
    g([&] {
        source = XMDBPFAD();
        temporary = compactionTemporary();
    });
    g([&] { before = sys::fileSize(source); });
    // The connection object stays the same, so that everything holding it
    // goes on working on the compacted file once it is reopened below.
    g([&] { cnnX_->close(); });
    g([&] {
        db::compactInto(source, temporary);
        compacted = true;
    });
    g([&] {
        if (!compacted)
            return;
        // rename() replaces the working copy in one step; its journal goes first.
        db::removeJournals(source);
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(source).constData()) != 0) {
            const QString why = db::osErrorText(errno);
            sys::deleteFile(temporary);
            vb::raise(db::errDbFileOp, QDir::toNativeSeparators(source) + QStringLiteral(": ") + why);
        }
        replaced = true;
    });
    g([&] {
        if (!replaced)
            return;
        const qint64 after = sys::fileSize(source);
        const float percent = before > 0 ? float(vb::roundTo(double(before - after) * 100.0 / double(before), 1)) : 0.0f;
        const float afterMb = megabytes(after);
        const QString text = sprache_ == 1
                                 ? QStringLiteral("Database was compact about ") + numberText(percent) +
                                       QStringLiteral(" % to ") + numberText(afterMb) + QStringLiteral(" MB!")
                                 : QStringLiteral("Datenbank wurde um ") + numberText(percent) + QStringLiteral(" % auf ") +
                                       numberText(afterMb) + QStringLiteral(" MB komprimiert !");
        ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, title);
    });
    // Reopened also after a Cancel above.
    vb::Guard reopen(title, product::errorPrefix());
    reopen([&] {
        if (!cnnX_->isOpen()) {
            cnnX_->open(source.isEmpty() ? XMDBPFAD() : source);
            cnnX_->setScratchDurability(true);
        }
    });
}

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
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX_); });
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [E1] WHERE [KEN]=") + db::quote(label), *cnnX_);
        if (!rs.isEOF()) {
            const QString text = sprache_ == 1 ? QStringLiteral("Do you want to overwrite the file") + label + QStringLiteral("?")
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
        rs.open(QStringLiteral("SELECT * FROM [E1] ORDER BY [ID] Desc"), *cnnX_);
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
        cnnX_->execute(QStringLiteral("UPDATE [E1] SET [AKT]=false WHERE [AKT]=true AND [ID]<>") + QString::number(aktId));
    });
    g([&] { tx->commit(); });
    if (g.failed())
        return;
    tx.reset();
    g([&] { DATENSATZANZEIGE(); });
    bogeaendert_ = true;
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
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true and [ID]>0 ORDER BY [KEN]"), *cnnX_);
            count = rs.RecordCount();
            if (count == 1)
                aktId = rs.field(QStringLiteral("ID")).toLong();
            rs.close();
        });
        if (g.cancelled())
            return;
        if (count == 1)
            break;
        const QString text = count == 0 ? (sprache_ == 1 ? QStringLiteral("There is no selected file!")
                                                         : QStringLiteral("Es gibt keinen aktuellen Datensatz!"))
                                        : (sprache_ == 1 ? QStringLiteral("Only one file can be opened!")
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
    bogeaendert_ = true;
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
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX_);
            for (; !rs.isEOF(); rs.MoveNext())
                chosen.append({int(rs.field(QStringLiteral("ID")).toLong()), rs.field(QStringLiteral("KEN")).toString()});
            rs.close();
        }
        for (const auto& [id, ken] : chosen) {
            const QString text = sprache_ == 1 ? QStringLiteral("File ") + ken + QStringLiteral(" will be deleted!")
                                               : QStringLiteral("Datensatz ") + ken + QStringLiteral(" wird gelöscht!");
            if (ui::MsgBox(text, ui::vbOKCancel | ui::vbExclamation, title) != ui::vbOK)
                continue;
            // The whole record goes, so that a new record taking this ID
            // never inherits its rows.
            db::Transaction tx(*cnnX_);
            for (const QString& table : data::recordTables())
                cnnX_->execute(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE [ID]=") + QString::number(id));
            tx.commit();
        }
    });
    g([&] { DATENSATZANZEIGE(); });
    bogeaendert_ = true;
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
        bogeaendert_ = true;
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
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX_);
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
        rs.open(QStringLiteral("SELECT [ID],[BONEU] FROM [A1] WHERE [ID]=") + QString::number(id), *cnnX_);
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
    bogeaendert_ = true;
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
    bogeaendert_ = true;
    menuItem(QStringLiteral("mnuDATEI"))->setEnabled(false);
}

void frmMAIN::mnuNEUBERECHNEN_Click()
{
    vb::Guard g(caption(QStringLiteral("mnuNEUBERECHNEN")), product::errorPrefix());
    int32_t id = 0;
    g([&] { progress(true); });
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX_);
        if (!rs.isEOF())
            id = rs.field(QStringLiteral("ID")).toLong();
        rs.close();
    });
    if (g.cancelled())
        return;
    // The new evaluation state, the evaluation and the pages' first drawing
    // reach the working copy together, or not at all.
    std::unique_ptr<db::Transaction> tx;
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX_); });
    g([&] {
        cnnX_->execute(QStringLiteral("DELETE FROM [A1] WHERE [ID]=") + QString::number(id));
        cnnX_->execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (%1,true)").arg(id));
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
        cnnX_->execute(QStringLiteral("UPDATE [A1] SET [BONEU]=false WHERE [ID]=") + QString::number(id));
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
    bogeaendert_ = true;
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
    const QString folder = joinPath(joinPath(projektspfad_, stbMAIN->Panels(2)->text()), QStringLiteral("JPG"));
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
        ui::MsgBox(sprache_ == 1 ? QStringLiteral("The file name must not contain a folder or any of / \\ : * ? \" < > |")
                                 : QStringLiteral("Der Dateiname darf keinen Ordner und keines der Zeichen / \\ : * ? \" < > | enthalten."),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("KOPIE"));
        return;
    }
    const QString file = joinPath(folder, name + QStringLiteral(".bmp"));
    if (sys::fileExists(file) &&
        ui::MsgBox(sprache_ == 1 ? QStringLiteral("The file ") + name + QStringLiteral(".bmp exists. Replace it?")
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
        ui::MsgBox(sprache_ == 1 ? QStringLiteral("No program opened the document. It was saved as\n") +
                                       QDir::toNativeSeparators(path)
                                 : QStringLiteral("Kein Programm hat das Dokument geöffnet. Es wurde gespeichert als\n") +
                                       QDir::toNativeSeparators(path),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("Word"));
}
