#include "AtTheCall.h"
#include "ShellFixture.h"
#include "common/DbDamage.h"
#include "common/FileModeMask.h"
#include "common/PlantedFiles.h"
#include "common/ProcessorTime.h"
#include "common/RealBoxes.h"
#include "common/TimeLimit.h"
#include "platform/db/FileLayer.h"

#include "data/Datenbankpruefung.h"

#include "platform/ui/StatusBar.h"
#include "shell/Stand.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <csignal>

#include <functional>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

TEST_F(ShellTest, StartUpTakesTheHandOffAndMakesTheWorkingCopy)
{
    build();
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    sys::setBeepEnabled(true);
    frmMAIN& w = start();
    EXPECT_TRUE(sys::beepEnabled()); // a setting of the user's system, not ours to switch off
    EXPECT_EQ(w.PROJEKT(), L.project);
    EXPECT_EQ(w.PROJEKTSPFAD(), L.projectsDir);
    EXPECT_EQ(w.BEARBEITER(), L.editor);
    EXPECT_EQ(w.XMDBPFAD(), L.workingCopy);
    EXPECT_TRUE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg(L.user), "VELDRANO");
    EXPECT_EQ(adminProg("HUBER"), "KELSTOR");
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(w.cnnX()->isOpen());
    EXPECT_EQ(data::runState().cnnX, w.cnnX());
    EXPECT_EQ(data::runState().cnnX_V, w.cnnX_V());
    EXPECT_EQ(w.stbMAIN->Panels(2)->Text(), L.project);
    EXPECT_EQ(w.stbMAIN->Panels(4)->Text(), "VELDRANO");
    EXPECT_EQ(w.stbMAIN->Panels(6)->Text(), "GESAMT");
}

namespace {

struct Caption {
    shell::Menuepunkt item;
    const char* name; // its object name
    const char* german;
    const char* english;
    bool enabled;
};

const Caption kCaptions[] = {
    {shell::Menuepunkt::mnuDATEI, "mnuDATEI", "&Datei", "&File", true},
    {shell::Menuepunkt::mnuNEU, "mnuNEU", "&Neu", "&New", true},
    {shell::Menuepunkt::mnuOEFFNEN, "mnuOEFFNEN", "&Öffnen", "&Open", true},
    {shell::Menuepunkt::mnuAUSWAHL, "mnuAUSWAHL", "&Auswahl", "&Select", true},
    {shell::Menuepunkt::mnuEXPIMP, "mnuEXPIMP", "&Export-Import", "&Export-Import", true},
    {shell::Menuepunkt::mnuEXPINF, "mnuEXPINF", "Export-&Inf.system", "Export-&Inf.system", false},
    {shell::Menuepunkt::mnuLOESCHEN, "mnuLOESCHEN", "&Löschen", "&Delete", true},
    {shell::Menuepunkt::mnuSCHLIESSEN, "mnuSCHLIESSEN", "&Schließen", "&Done", true},
    {shell::Menuepunkt::mnuSPEICHERN, "mnuSPEICHERN", "&Speichern", "&Save", true},
    {shell::Menuepunkt::mnuBEENDEN, "mnuBEENDEN", "&Beenden", "&Quit", true},
    {shell::Menuepunkt::mnuAUSWERTEN, "mnuAUSWERTEN", "&Auswerten", "&Evaluate", true},
    {shell::Menuepunkt::mnuEINGABEGRAFIK, "mnuEINGABEGRAFIK", "&Eingabegrafik", "&Graphics of Input Data", false},
    {shell::Menuepunkt::mnuBERECHNEN, "mnuBERECHNEN", "&Berechnen", "&Calculate", true},
    {shell::Menuepunkt::mnuMBERECHNEN, "mnuMBERECHNEN", "&MBerechnen", "Calculate &Multiple", false},
    {shell::Menuepunkt::mnuFBERECHNEN, "mnuFBERECHNEN", "&FBerechnen", "Calculate &Next", false},
    {shell::Menuepunkt::mnuNEUBERECHNEN, "mnuNEUBERECHNEN", "&Neuberechnen", "Calculate &First", true},
    {shell::Menuepunkt::mnuEXTRAS, "mnuEXTRAS", "E&xtras", "Tools", true},
    {shell::Menuepunkt::mnuVVORGABEN, "mnuVVORGABEN", "&Vorgaben", "Preset Data", false},
    {shell::Menuepunkt::mnuVEVORGABEN, "mnuVEVORGABEN", "&Elektronikvorgaben", "Preset Electronic Data", false},
    {shell::Menuepunkt::mnuWERKZEUGE, "mnuWERKZEUGE", "&Werkzeuge", "Grafic Tools", false},
    {shell::Menuepunkt::mnuTEXT, "mnuTEXT", "&Text", "Text", true},
    {shell::Menuepunkt::mnuPOLYGON, "mnuPOLYGON", "&Polygon", "Polygon", true},
    {shell::Menuepunkt::mnuKREIS, "mnuKREIS", "&Kreisbogen", "Circle", true},
    {shell::Menuepunkt::mnuKOMPRIMIEREN, "mnuKOMPRIMIEREN", "&Komprimieren", "Compact Database", true},
    {shell::Menuepunkt::mnuFRAGEZEICHEN, "mnuFRAGEZEICHEN", "&?", "&?", true},
    {shell::Menuepunkt::mnuHILFE, "mnuHILFE", "&Hilfe", "Help", true},
    {shell::Menuepunkt::mnuREADME, "mnuREADME", "&ReadMe", "&ReadMe", true},
    {shell::Menuepunkt::mnuHINWEISE, "mnuHINWEISE", "Hin&weise", "Hin&weise", true},
    {shell::Menuepunkt::mnuINFO, "mnuINFO", "&Info", "&Info", true},
};

const char* kPanelTexts[][4] = {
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

TEST_F(ShellTest, CaptionsFollowTheLocaleLanguage)
{
    build();
    for (const char* lang : {"en", "de", "fr", "EN"}) {
        SCOPED_TRACE(lang);
        sys::setLocaleOverride(QString::fromLatin1(lang), QLatin1Char('.'));
        const bool english = QString::fromLatin1(lang) == "en"; // the comparison is case-sensitive
        frmMAIN& w = start();
        EXPECT_EQ(w.SPRACHE(), english ? 1 : 3);
        EXPECT_EQ(w.DEZIMALPUNKT(), ".");
        EXPECT_EQ(w.windowTitle(), "Kestrova");
        for (const Caption& c : kCaptions) {
            QAction* a = w.menuItem(c.item);
            ASSERT_NE(a, nullptr) << c.name;
            EXPECT_EQ(a->objectName(), c.name);
            EXPECT_EQ(a->text(), QString::fromUtf8(english ? c.english : c.german)) << c.name;
            EXPECT_EQ(a->isEnabled(), c.enabled) << c.name;
        }
        for (int i = 8; i <= 15; ++i) {
            const ui::StatusPanel* p = w.stbMAIN->Panels(i);
            EXPECT_EQ(p->Text(), QString::fromUtf8(kPanelTexts[i - 8][english ? 2 : 0])) << i;
            EXPECT_EQ(p->ToolTipText(), QString::fromUtf8(kPanelTexts[i - 8][english ? 3 : 1])) << i;
            EXPECT_FALSE(p->Visible()) << i;
        }
        for (int i = 1; i <= 7; ++i)
            EXPECT_TRUE(w.stbMAIN->Panels(i)->Visible()) << i;
        w.mnuBEENDEN_Click();
        main.reset();
    }
}

// Qt's own dialogs speak the run's language, not Qt's English.
TEST_F(ShellTest, QtDialogsFollowTheRunsLanguage)
{
    build();
    for (const char* lang : {"de", "en", "fr"}) {
        SCOPED_TRACE(lang);
        sys::setLocaleOverride(QString::fromLatin1(lang), QLatin1Char('.'));
        const bool english = QString::fromLatin1(lang) == "en";
        frmMAIN& w = start();
        QPrinter printer;
        QPrintDialog print(&printer);
        EXPECT_EQ(print.windowTitle(), english ? QStringLiteral("Print") : QStringLiteral("Drucken"));
        QFileDialog files;
        files.setAcceptMode(QFileDialog::AcceptSave);
        EXPECT_EQ(files.labelText(QFileDialog::FileType),
                  english ? QStringLiteral("Files of type:") : QStringLiteral("Dateien des Typs:"));
        w.mnuBEENDEN_Click();
        main.reset();
    }
}

TEST_F(ShellTest, StatusPanelsAfterStartUp)
{
    build();
    frmMAIN& w = start();
    EXPECT_EQ(w.stbMAIN->Panels(1)->ToolTipText(), L.projectsDir);
    EXPECT_TRUE(w.stbMAIN->Panels(1)->Text().startsWith(" ... "));
    EXPECT_TRUE(w.stbMAIN->Panels(1)->Text().endsWith("/PROJEKTE/"));
    EXPECT_EQ(w.stbMAIN->Panels(2)->ToolTipText(), L.editor);
    EXPECT_EQ(w.stbMAIN->Panels(3)->Text(), "/");
    EXPECT_EQ(w.stbMAIN->Panels(4)->ToolTipText(), "Veldrano");
    EXPECT_EQ(w.stbMAIN->Panels(5)->Text(), "/");
}

TEST_F(ShellTest, NoAdminRowEndsTheRun)
{
    fixtures::SampleOptions o;
    o.withAdminRow = false;
    build(o);
    Responder::get().wholeMessage("VELDRANO", "Programm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_NE(w.exitCode(), 0);
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg("HUBER"), "KELSTOR");
}

namespace {

// scripts/user.sh as an administrator runs it, with HOME as the user's home
// folder; its exit code, and what it said on failure.
std::pair<int, QString> userScript(const QStringList& args, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("VELDRANO_SETTINGS"));
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELDRANO_BIN_DIR "/.."));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VELDRANO_SOURCE_DIR "/scripts/user.sh")} + args);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("did not end")};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The login name of this process, as the script is given it.
QString loginName() { return QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name); }

} // namespace

// The administrator's command prepares a user's start as the frame program
// does: the program started afterwards finds the frame folder in the user's
// settings file and its project in the user's ADMIN row, names with
// apostrophes, quotes and backslashes included, and the command run again
// points the same row anew; the row's editor stays unless one is given (a new
// row's is the user's name).
TEST_F(ShellTest, TheUserCommandPreparesTheStartAsTheFrameProgramDoes)
{
    ASSERT_TRUE(tmp.isValid());
    fixtures::SampleOptions o;
    o.withAdminRow = false;
    o.project = QStringLiteral("D'ARTAGNAN");
    L = fixtures::buildSample(tmp.filePath(QStringLiteral("Prüf 'A' \\ \"B\"")), o);
    sys::setUserNameOverride({});
    const QString login = loginName();
    data::runState().programFolder = L.programDir;

    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString ini = home + QStringLiteral("/.config/KELSTOR/KELSTOR.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nfarbe=1\n\n[KELSTOR]\nExtras\\Datenbankpfad=/alt\nExtras\\Sprache=3\n");
    }
    const QStringList args = {login, L.frameDir, L.projectsDir, L.project};
    // BEARBEITER and PROJEKT of the user's row.
    const auto row = [&] {
        db::Connection c;
        c.open(L.archivDb, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [BEARBEITER],[PROJEKT] FROM [ADMIN] WHERE [BENUTZER]=") +
                    db::quote(login.toUpper()),
                c);
        return (rs.isEOF() ? QStringLiteral("<no row>") : rs.field(0).toString() + " | " + rs.field(1).toString())
            .toStdString();
    };
    auto [code, err] = userScript(args, home);
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(row(), (login.toUpper() + " | " + L.project).toStdString());
    std::tie(code, err) = userScript(args + QStringList{QStringLiteral("Dr. D'Souza \"DS\"")}, home);
    ASSERT_EQ(code, 0) << err.toStdString();
    const QString other = QStringLiteral("ZWEITES");
    ASSERT_TRUE(QDir(L.projectsDir).mkdir(other));
    std::tie(code, err) = userScript({login, L.frameDir, L.projectsDir, other}, home);
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(row(), "Dr. D'Souza \"DS\" | " + other.toStdString());
    std::tie(code, err) = userScript(args, home);
    ASSERT_EQ(code, 0) << err.toStdString();

    sys::setSettingsFile(ini);
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Sprache"), QStringLiteral("3"));
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("farbe").toString(), QStringLiteral("1"));
    EXPECT_EQ(adminProg(sys::userName()), "KELSTOR");
    frmMAIN& w = start();
    EXPECT_EQ(w.PROJEKTSPFAD(), L.projectsDir);
    EXPECT_EQ(w.PROJEKT(), L.project);
    EXPECT_EQ(w.BEARBEITER(), QStringLiteral("Dr. D'Souza \"DS\""));
    EXPECT_EQ(adminProg(sys::userName()), "VELDRANO");
    EXPECT_EQ(adminProg("HUBER"), "KELSTOR"); // the other user's row as it was
    w.mnuBEENDEN_Click();
    EXPECT_EQ(adminProg(sys::userName()), "KELSTOR");
}

// What the command cannot make a start of, it refuses, writing nothing.
TEST_F(ShellTest, TheUserCommandRefusesWhatNoStartCouldUse)
{
    fixtures::SampleOptions o;
    o.withAdminRow = false;
    build(o);
    const QString login = loginName();
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString noFrame = tmp.filePath(QStringLiteral("leer"));
    ASSERT_TRUE(QDir().mkpath(noFrame));
    const struct {
        QStringList args;
        const char* said;
    } cases[] = {
        {{login, L.frameDir, L.projectsDir, QStringLiteral("FEHLT")}, "no project folder"},
        {{login, QStringLiteral("KELSTOR"), L.projectsDir, L.project}, "named in full"},
        {{login, noFrame, L.projectsDir, L.project}, "ARCHIV.mdb"},
        {{login, L.frameDir, L.projectsDir, L.project + QStringLiteral("\n")}, "control character"},
        {{QStringLiteral("kein-solcher-benutzer"), L.frameDir, L.projectsDir, L.project}, "no user"},
    };
    for (const auto& c : cases) {
        const auto [code, err] = userScript(c.args, home);
        EXPECT_EQ(code, 1) << c.said;
        EXPECT_TRUE(err.contains(QLatin1String(c.said))) << err.toStdString();
    }
    EXPECT_EQ(adminProg(login.toUpper()), "<no row>");
    EXPECT_FALSE(QFileInfo::exists(home));
}

TEST_F(ShellTest, NoAdminRowInEnglish)
{
    fixtures::SampleOptions o;
    o.withAdminRow = false;
    build(o);
    sys::setLocaleOverride("en", '.');
    Responder::get().wholeMessage("VELDRANO", "Program VELDRANO can used only via the frame program!", ui::vbOK);
    start(false);
}

TEST_F(ShellTest, MissingProjectFolderHandsBackBeforeTheEnd)
{
    build();
    ASSERT_TRUE(QDir(L.projectDir).removeRecursively());
    Responder::get().wholeMessage("VELDRANO", "Projektsverzeichnis MUSTERSTADT existiert nicht!", ui::vbOK,
                                  ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
}

TEST_F(ShellTest, MissingTemplateHandsBackBeforeTheEnd)
{
    build();
    sys::setLocaleOverride("en", '.');
    ASSERT_TRUE(QFile::remove(L.templatePath));
    Responder::get().wholeMessage("VELDRANO",
                                  "The empty database VELDRANO.mdb dosn't exist!\nKestrova has to be installed again!",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_TRUE(sys::fileExists(L.projectDb));
}

TEST_F(ShellTest, FatalChecksInTheOtherLanguage)
{
    build();
    sys::setLocaleOverride("en", '.');
    ASSERT_TRUE(QDir().rename(L.projectDir, L.projectDir + "_weg"));
    Responder::get().wholeMessage("VELDRANO", "Project directory MUSTERSTADT dosn't exist!", ui::vbOK,
                                  ui::vbOKOnly | ui::vbExclamation);
    start(false);
    main.reset();
    ASSERT_TRUE(QDir().rename(L.projectDir + "_weg", L.projectDir));

    sys::setLocaleOverride("de", ',');
    ASSERT_TRUE(QFile::remove(L.templatePath));
    Responder::get().wholeMessage(
        "VELDRANO", "Die leere Datenbank VELDRANO.mdb existiert nicht!\nKestrova muß neu installiert werden!", ui::vbOK,
        ui::vbOKOnly | ui::vbExclamation);
    start(false);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

namespace {

// A small file system mounted over a folder for the length of a test.
class Mount {
public:
    Mount(const QString& folder, const char* options, unsigned long flags = 0) : folder_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", flags, options) == 0;
    }
    ~Mount()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// Writes into folder until the disk is full.
void fillUp(const QString& folder)
{
    QFile f(folder + "/voll");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'v');
    while (f.write(block) == block.size() && f.flush()) {}
}

// Runs one statement on a database file.
bool execute(const QString& path, const char* sql)
{
    db::Connection c;
    c.open(path);
    c.execute(QString::fromLatin1(sql));
    return true;
}

struct NoWorkingCopy {
    const char* name;
    // spoils the start; false: the machine does not allow it
    std::function<bool(const fixtures::SampleLayout&, std::unique_ptr<Mount>&)> spoil;
    QStringList box; // parts of the one box's text; "%project", "%folder" stand for the paths
};

const NoWorkingCopy kNoWorkingCopy[] = {
    {"MissingProjectDatabase",
     [](const fixtures::SampleLayout& L, auto&) { return QFile::remove(L.projectDb); },
     {"Die Datenbank von Projekt MUSTERSTADT existiert nicht:\n%project\n"}},
    {"GarbageProjectDatabase",
     [](const fixtures::SampleLayout& L, auto&) {
         QFile f(L.projectDb);
         return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray(4096, 'x')) == 4096;
     },
     {"Die Datei '%project' ist keine Datenbank oder ist beschädigt.\n"}},
    {"TruncatedProjectDatabase",
     [](const fixtures::SampleLayout& L, auto&) { return QFile::resize(L.projectDb, sys::fileSize(L.projectDb) / 2); },
     {"Die Datei '%project' ist keine Datenbank oder ist beschädigt.\n"}},
    {"EmptyProjectDatabase",
     [](const fixtures::SampleLayout& L, auto&) { return QFile::resize(L.projectDb, 0); },
     {"Die Datei '%project' ist keine Datenbank oder ist beschädigt.\n"}},
    // damage only the full check sees
    {"ProjectDatabaseWithAnIndexApartFromItsTable",
     [](const fixtures::SampleLayout& L, auto&) {
         dbdamage::detachIndexRows(L.projectDb, "E1", "[ID]=1");
         return !::testing::Test::HasFatalFailure() && dbdamage::integrity(L.projectDb) != "ok";
     },
     {"Die Datei '%project' ist keine Datenbank oder ist beschädigt.\n"}},
    {"ProjectDatabaseWithoutATable",
     [](const fixtures::SampleLayout& L, auto&) { return execute(L.projectDb, "DROP TABLE [E4]"); },
     {"In der Datenbank '%project' fehlt die Tabelle E4.\n"}},
    {"ProjectDatabaseWithoutAColumn",
     [](const fixtures::SampleLayout& L, auto&) {
         return execute(L.projectDb, "ALTER TABLE [E2] DROP COLUMN [BOINC]");
     },
     {"In der Datenbank '%project' fehlt die Spalte BOINC der Tabelle E2.\n"}},
    {"FileWhereTheUsersFolderBelongs",
     [](const fixtures::SampleLayout& L, auto&) {
         QDir().mkpath(sys::parentFolder(sys::parentFolder(L.workingCopy)));
         QFile f(sys::parentFolder(L.workingCopy));
         return f.open(QIODevice::WriteOnly) && f.write("kein Ordner") > 0;
     },
     {"Die Arbeitskopie kann im Ordner %folder nicht angelegt werden:\nDatei existiert bereits: %folder\n"}},
    {"FullDisk",
     [](const fixtures::SampleLayout& L, auto& mount) {
         const QString folder = sys::parentFolder(L.workingCopy);
         QDir().mkpath(folder);
         mount = std::make_unique<Mount>(folder, "size=256k");
         if (!mount->mounted())
             return false;
         fillUp(folder);
         return true;
     },
     {"Die Arbeitskopie kann im Ordner %folder nicht angelegt werden:\nDatenträger voll: %folder/VELDRANO.mdb\n"}},
    {"ReadOnlyDisk",
     [](const fixtures::SampleLayout& L, auto& mount) {
         const QString folder = sys::parentFolder(L.workingCopy);
         QDir().mkpath(folder);
         mount = std::make_unique<Mount>(folder, "size=256k", MS_RDONLY);
         return mount->mounted();
     },
     {"Die Arbeitskopie kann im Ordner %folder nicht angelegt werden:\nDatenträger ist schreibgeschützt: "
      "%folder/VELDRANO.lock\n"}},
};

} // namespace

// Without a working copy the run has nothing to work on: one box says why,
// then the run ends as at the other fatal checks, the project as it was.
TEST_F(ShellTest, AWorkingCopyThatCannotBeMadeEndsTheStartWithOneBox)
{
    QStringList leftOut;
    for (const NoWorkingCopy& c : kNoWorkingCopy) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        std::unique_ptr<Mount> mount;
        if (!c.spoil(L, mount)) {
            if (mount && !mount->mounted())
                leftOut << c.name;
            else
                ADD_FAILURE() << "could not be laid out";
            continue;
        }
        const QByteArray project = fileBytes(L.projectDb);
        const QString folder = QDir::toNativeSeparators(sys::parentFolder(L.workingCopy));
        QString text = c.box.join(QString());
        text.replace("%project", QDir::toNativeSeparators(L.projectDb)).replace("%folder", folder);
        Responder::get().wholeMessage("VELDRANO", text + "Dieser Programmstart wird beendet.", ui::vbOK,
                                      ui::vbOKOnly | ui::vbExclamation);
        startEndsWithOneBox(project);
    }
    if (!leftOut.isEmpty())
        GTEST_SKIP() << "no mount allowed here: " << leftOut.join(", ").toStdString() << " left out";
}

// The run's lock beside the working copy and the project's beside the
// project database lie in folders others may write. Whatever stands at their
// names and is no file ends the start with one box naming it, and nothing is
// written or made through it.
TEST_F(ShellTest, ALockFileThatIsNoFileEndsTheStartWithOneBox)
{
    int round = 0;
    for (const bool runLock : {true, false})
        for (const PlantCase& c : kPlants) {
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(runLock ? "run lock, " : "project lock, ") + c.name);
            ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
            build();
            sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
            const QString folder = sys::parentFolder(L.workingCopy);
            ASSERT_TRUE(QDir().mkpath(folder));
            QTemporaryDir elsewhere;
            Planted planted(c, runLock ? folder + "/VELDRANO.lock" : shell::projektsperrDatei(L.projectDb),
                            elsewhere.path());
            ASSERT_TRUE(planted.planted());
            const QByteArray project = fileBytes(L.projectDb);
            const QString where = QDir::toNativeSeparators(folder);
            Responder::get().wholeMessage(
                "VELDRANO",
                (english ? "The working copy cannot be made in the folder " + where + ":\n"
                         : "Die Arbeitskopie kann im Ordner " + where + " nicht angelegt werden:\n") +
                    planted.lockText(english) +
                    (english ? "\nThis start of the program ends." : "\nDieser Programmstart wird beendet."),
                ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
            startEndsWithOneBox(project);
            planted.expectUntouched();
        }
}

// Others may write BENUTZER: the user's folder that one of them made there
// first, or a link to a folder elsewhere, ends the start with one box, and
// nothing is made in it or through it.
TEST_F(ShellTest, AUsersFolderNotTheirOwnEndsTheStartWithOneBox)
{
    const bool root = ::geteuid() == 0;
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link to a folder elsewhere" : "folder of another user");
        if (!link && !root)
            continue;
        const bool english = !link;
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
        const QString folder = sys::parentFolder(L.workingCopy);
        QTemporaryDir elsewhere;
        if (link) {
            ASSERT_TRUE(QDir().mkpath(sys::parentFolder(folder)));
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(folder).constData()),
                      0);
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        const QByteArray project = fileBytes(L.projectDb);
        const QString where = QDir::toNativeSeparators(folder);
        Responder::get().wholeMessage(
            "VELDRANO",
            english ? "The working copy cannot be made in the folder " + where + ":\nThe folder " + where +
                          " belongs to the user nobody.\nThis start of the program ends."
                    : "Die Arbeitskopie kann im Ordner " + where + " nicht angelegt werden:\nDer Ordner " + where +
                          " ist eine symbolische Verknüpfung.\nDieser Programmstart wird beendet.",
            ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        startEndsWithOneBox(project);
        EXPECT_TRUE(QDir(link ? elsewhere.path() : folder).isEmpty());
    }
    if (!root)
        GTEST_SKIP() << "not root: the folder of another user left out";
}

// The user's folder holds the working copy, and SQLite plays a journal it
// finds beside it into it: whatever the file mode mask, nobody else may put
// a file there. A folder the start makes is the user's alone; one of the
// user's own that is there loses group's and others' write rights.
TEST_F(ShellTest, NobodyElseCanPutAFileInTheUsersFolder)
{
    const struct {
        const char* name;
        int before; // -1: not there
        mode_t after;
    } cases[] = {{"made by the start", -1, 0700},
                 {"there, 0775", 0775, 0755},
                 {"there, 0777", 0777, 0755},
                 {"there, 0730", 0730, 0710},
                 {"there, 0700", 0700, 0700}};
    const mode_t mask = ::umask(002);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        const QByteArray folder = QFile::encodeName(sys::parentFolder(L.workingCopy));
        if (c.before >= 0) {
            ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
            ASSERT_EQ(::chmod(folder.constData(), mode_t(c.before)), 0);
        }
        frmMAIN& w = start();
        EXPECT_TRUE(w.cnnX()->isOpen());
        struct stat st {};
        ASSERT_EQ(::lstat(folder.constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.after);
        main.reset();
        data::runState() = {};
    }
    ::umask(mask);
}

// The project database of a group's project folder is one the group
// writes. Whatever the file mode mask, what the run makes in the user's
// folder from it (the working copy, its journal, the lock file, the
// compaction's file in the working copy's place) is the user's alone to
// write, also after an administrator's chmod -R g+rwX while it runs; the
// project database keeps its group's rights at a save.
TEST_F(ShellTest, WhatTheRunMakesInTheUsersFolderOnlyTheUserWrites)
{
    for (const mode_t mask : kFileModeMasks) {
        SCOPED_TRACE(mask);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        ASSERT_EQ(::chmod(QFile::encodeName(L.projectDb).constData(), 0664), 0);
        const FileModeMask masked(mask);
        const QString lockFile = sys::parentFolder(L.workingCopy) + "/VELDRANO.lock";
        const QString journal = L.workingCopy + "-journal";
        frmMAIN& w = start();
        EXPECT_EQ(fileMode(L.workingCopy), 0644) << std::oct << fileMode(L.workingCopy);
        EXPECT_EQ(fileMode(lockFile), 0644) << std::oct << fileMode(lockFile);
        changeWorkingCopy();
        EXPECT_EQ(fileMode(journal), 0644) << std::oct << fileMode(journal);
        for (const QString& file : {L.workingCopy, journal})
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK);
        w.mnuKOMPRIMIEREN_Click();
        EXPECT_EQ(fileMode(L.workingCopy), 0644) << std::oct << fileMode(L.workingCopy);
        changeWorkingCopy("NEU2");
        EXPECT_EQ(fileMode(journal), 0644) << std::oct << fileMode(journal);
        w.mnuSPEICHERN_Click();
        EXPECT_TRUE(labels(L.projectDb).contains("NEU2"));
        EXPECT_EQ(fileMode(L.projectDb), 0664) << std::oct << fileMode(L.projectDb);
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
        data::runState() = {};
    }
}

// An interrupted run's work is kept when a fresh copy cannot take its place.
TEST_F(ShellTest, AFullDiskKeepsTheInterruptedRunsCopy)
{
    build();
    const QString folder = sys::parentFolder(L.workingCopy);
    QDir().mkpath(folder);
    Mount mount(folder, "size=1m");
    if (!mount.mounted())
        GTEST_SKIP() << "no mount allowed here";
    ASSERT_TRUE(QFile::copy(L.projectDb, L.workingCopy));
    const QByteArray kept = fileBytes(L.workingCopy);
    fillUp(folder);
    sys::setLocaleOverride("en", '.');
    Responder::get().message("VELDRANO", "Program was interuped", ui::vbNo);
    const QString where = QDir::toNativeSeparators(folder);
    Responder::get().wholeMessage("VELDRANO",
                                  "The working copy cannot be made in the folder " + where + ":\nDisk full: " + where +
                                      "/VELDRANO.mdb\nThis start of the program ends.",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_TRUE(Responder::get().shown().last().text.endsWith("\nThis start of the program ends."));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_EQ(fileBytes(L.workingCopy), kept);
}

namespace {

struct WrongFramePath {
    const char* name;
    // the setting's value; "%root" stands for the sample's folder
    const char* value;
    std::function<void(const fixtures::SampleLayout&)> spoil;
    const char* cause; // the box's first line; "%value" stands for the value as set
};

const WrongFramePath kWrongFramePaths[] = {
    {"MissingFolder",
     "%root/nirgends",
     {},
     "Der Datenbankpfad des Rahmenprogramms '%value' ist kein vorhandener Ordner."},
    {"AFile",
     "%root/KELSTOR/ARCHIV.mdb",
     {},
     "Der Datenbankpfad des Rahmenprogramms '%value' ist eine Datei, kein Ordner."},
    {"Empty", "", {}, "Der Datenbankpfad des Rahmenprogramms ist nicht eingestellt."},
    {"Blank", "  ", {}, "Der Datenbankpfad des Rahmenprogramms ist nicht eingestellt."},
    {"Junk", "\x01\x02::nowhere", {}, "Der Datenbankpfad des Rahmenprogramms '%value' ist kein vorhandener Ordner."},
    {"NoArchiv", "%root/KELSTOR", [](const auto& L) { QFile::remove(L.archivDb); },
     "Die Datei '%value/ARCHIV.mdb' wurde nicht gefunden."},
    {"GarbageArchiv", "%root/KELSTOR",
     [](const auto& L) {
         QFile f(L.archivDb);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(4096, 'x'));
     },
     "Die Datei '%value/ARCHIV.mdb' ist keine Datenbank oder ist beschädigt."},
    {"ArchivWithoutADMIN", "%root/KELSTOR", [](const auto& L) { execute(L.archivDb, "DROP TABLE [ADMIN]"); },
     "In der Datenbank '%value/ARCHIV.mdb' fehlt die Tabelle ADMIN."},
    {"NoVorgabe", "%root/KELSTOR", [](const auto& L) { QFile::remove(L.vorgabeDb); },
     "Die Datei '%value/VORGABE.mdb' wurde nicht gefunden."},
};

} // namespace

// A frame database path that leads nowhere: one box says what is wrong with
// it, with the hand-off message, and the start ends before anything is taken
// over (a working copy left by an earlier run stays as it is).
TEST_F(ShellTest, AWrongFrameDatabasePathEndsTheStartWithOneBox)
{
    for (const WrongFramePath& c : kWrongFramePaths) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        QDir().mkpath(sys::parentFolder(L.workingCopy));
        ASSERT_TRUE(QFile::copy(L.projectDb, L.workingCopy));
        const QByteArray copy = fileBytes(L.workingCopy), project = fileBytes(L.projectDb);
        if (c.spoil)
            c.spoil(L);
        const QByteArray archiv = fileBytes(L.archivDb); // nothing taken over: ADMIN as it was
        const QString value = QString::fromUtf8(c.value).replace("%root", L.root);
        sys::saveSetting("KELSTOR", "Extras", "Datenbankpfad", value);
        Responder::get().wholeMessage("VELDRANO",
                                      QString::fromUtf8(c.cause).replace("%value", value) +
                                          "\nProgramm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!",
                                      ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        frmMAIN& w = start(false);
        EXPECT_TRUE(w.ended());
        EXPECT_NE(w.exitCode(), 0);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(Responder::get().shown().size(), 1);
        EXPECT_EQ(fileBytes(L.archivDb), archiv);
        EXPECT_EQ(fileBytes(L.workingCopy), copy);
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_FALSE(QFile::exists("/ARCHIV.mdb"));
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }
}

// The frame program's databases and the project's lie in folders others may
// write. Whatever stands at their names and is no regular file ends the start
// with one box naming it, without waiting on it, and nothing is opened,
// written or made through it.
TEST_F(ShellTest, ADatabaseThatIsNoFileEndsTheStartWithOneBox)
{
    // The working copy's own name: nothing is asked of what stands there, and
    // no copy replaces it.
    enum Which { Archiv, Vorgabe, Projekt, Arbeitskopie };
    int round = 0;
    for (const Which which : {Archiv, Vorgabe, Projekt, Arbeitskopie})
        for (const PlantCase& c : kPlants) {
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(which == Archiv    ? "ARCHIV, "
                                     : which == Vorgabe ? "VORGABE, "
                                     : which == Projekt ? "project, "
                                                        : "working copy, ") +
                         c.name);
            ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
            build();
            sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
            const QString path = which == Archiv    ? L.archivDb
                                 : which == Vorgabe ? L.vorgabeDb
                                 : which == Projekt ? L.projectDb
                                                    : L.workingCopy;
            const QByteArray project = fileBytes(L.projectDb);
            const QByteArray database = which == Arbeitskopie ? project : fileBytes(path);
            if (which == Arbeitskopie)
                ASSERT_TRUE(QDir().mkpath(sys::parentFolder(path)));
            else
                ASSERT_TRUE(QFile::remove(path));
            // a link leads to the database itself: followed, the start would go on
            QTemporaryDir elsewhere;
            Planted planted(c, path, elsewhere.path(), database);
            ASSERT_TRUE(planted.planted());
            // The project database's box names that file, not the working
            // copy's folder.
            const QString text =
                which == Projekt || which == Arbeitskopie
                    ? planted.databaseText(english) +
                          (english ? "\nThis start of the program ends." : "\nDieser Programmstart wird beendet.")
                    : planted.databaseText(english) +
                          (english ? "\nProgram VELDRANO can used only via the frame program!"
                                   : "\nProgramm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!");
            Responder::get().wholeMessage("VELDRANO", text, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
            QElapsedTimer took;
            took.start();
            frmMAIN& w = start(false);
            EXPECT_LT(took.elapsed(), 5000);
            EXPECT_TRUE(w.ended());
            EXPECT_NE(w.exitCode(), 0);
            EXPECT_EQ(Responder::get().shown().size(), 1);
            if (which != Arbeitskopie) {
                EXPECT_FALSE(sys::fileExists(L.workingCopy));
            }
            if (which != Projekt) {
                EXPECT_EQ(fileBytes(L.projectDb), project);
            }
            main.reset();
            Responder::get().verify();
            Responder::get().reset();
            planted.expectUntouched();
            if (which != Archiv) {
                EXPECT_EQ(adminProg(L.user), QStringLiteral("KELSTOR"));
            }
        }
}

namespace {

// The start ended with one box, and without a working copy.
void expectTheStartEnded(frmMAIN& w, const QString& workingCopy)
{
    EXPECT_TRUE(w.ended());
    EXPECT_NE(w.exitCode(), 0);
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_FALSE(sys::fileExists(workingCopy));
}

} // namespace

// Nor at the names beside them, where SQLite looks for a journal or a
// write-ahead log: the one box names that name and what stands there, not
// the database, and nothing is opened, written or made through it.
TEST_F(ShellTest, WhatStandsAtADatabasesJournalNameEndsTheStartWithOneBox)
{
    enum Which { Archiv, Vorgabe, Projekt };
    int round = 0;
    for (const Which which : {Archiv, Vorgabe, Projekt})
        for (const char* suffix : {"-journal", "-wal"})
            for (const PlantCase& c : kPlants) {
                const bool english = ++round % 2 == 0;
                SCOPED_TRACE(std::string(which == Archiv    ? "ARCHIV"
                                         : which == Vorgabe ? "VORGABE"
                                                            : "project") +
                             suffix + ", " + c.name);
                ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
                build();
                sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
                const QString database = which == Archiv ? L.archivDb : which == Vorgabe ? L.vorgabeDb : L.projectDb;
                const QString journal = database + QLatin1String(suffix);
                const QByteArray project = fileBytes(L.projectDb), bytes = fileBytes(database);
                QTemporaryDir elsewhere;
                Planted planted(c, journal, elsewhere.path());
                ASSERT_TRUE(planted.planted());
                const QString text =
                    QString(english ? "The journal '%1' of the database '%2' %3."
                                    : "Das Journal '%1' der Datenbank '%2' %3.")
                        .arg(journal, database, QString::fromUtf8(english ? c.english : c.german)) +
                    (which == Projekt
                         ? (english ? "\nThis start of the program ends." : "\nDieser Programmstart wird beendet.")
                         : (english ? "\nProgram VELDRANO can used only via the frame program!"
                                    : "\nProgramm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!"));
                Responder::get().wholeMessage("VELDRANO", text, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
                expectTheStartEnded(start(false), L.workingCopy);
                EXPECT_EQ(fileBytes(L.projectDb), project);
                EXPECT_EQ(fileBytes(database), bytes);
                main.reset();
                Responder::get().verify();
                Responder::get().reset();
                planted.expectUntouched();
            }
}

// A hot journal of a transaction over several databases beside a frame
// database or the project's, as SQLite leaves it when such a transaction is
// cut off, its super-journal record made by a member to name a file of the
// user's: the start plays nothing back, ends with one box that names the
// journal, and the file named, the journal and the database stay as they are.
TEST_F(ShellTest, AJournalThatNamesASuperJournalEndsTheStartWithOneBoxAndDeletesNothing)
{
    enum Which { Archiv, Vorgabe, Projekt };
    for (const Which which : {Archiv, Vorgabe, Projekt}) {
        SCOPED_TRACE(which == Archiv ? "ARCHIV" : which == Vorgabe ? "VORGABE" : "project");
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        const bool english = which == Vorgabe;
        sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
        const QString database = which == Archiv ? L.archivDb : which == Vorgabe ? L.vorgabeDb : L.projectDb;
        const QString journal = database + QStringLiteral("-journal");
        QTemporaryDir member;
        QString superJournal;
        ASSERT_NO_FATAL_FAILURE(dbdamage::leaveSuperJournalJournal(database, member.path(), &superJournal));
        const QString keep = tmp.filePath(QStringLiteral("keep.txt"));
        {
            QFile f(keep);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("meine Arbeit\n") == 13);
        }
        ASSERT_NO_FATAL_FAILURE(dbdamage::nameInSuperJournalRecord(journal, QFile::encodeName(keep)));
        const QByteArray project = fileBytes(L.projectDb), bytes = fileBytes(database),
                         journalBytes = fileBytes(journal);
        const QString text =
            (english ? QString("The journal '%1' of the database '%2' names a super-journal: it comes from a "
                               "transaction over several databases, which this program never writes, and is not "
                               "played back.\nProgram VELDRANO can used only via the frame program!")
                     : QString("Das Journal '%1' der Datenbank '%2' nennt ein Super-Journal: es stammt von einer "
                               "Transaktion über mehrere Datenbanken, wie sie dieses Programm nie schreibt, und wird "
                               "nicht zurückgespielt.") +
                           (which == Projekt
                                ? "\nDieser Programmstart wird beendet."
                                : "\nProgramm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!"))
                .arg(journal, database);
        Responder::get().wholeMessage("VELDRANO", text, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        expectTheStartEnded(start(false), L.workingCopy);
        EXPECT_EQ(fileBytes(keep), QByteArray("meine Arbeit\n"));
        EXPECT_EQ(fileBytes(journal), journalBytes);
        EXPECT_EQ(fileBytes(database), bytes);
        EXPECT_EQ(fileBytes(L.projectDb), project);
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }
}

TEST_F(ShellTest, UserNameWithApostrophe)
{
    fixtures::SampleOptions o;
    o.user = "O'BRIEN";
    build(o);
    frmMAIN& w = start();
    EXPECT_EQ(w.BENUTZER(), "O'BRIEN");
    EXPECT_EQ(adminProg("O'BRIEN"), "VELDRANO");
    EXPECT_TRUE(w.XMDBPFAD().endsWith("/BENUTZER/O'BRIEN/VELDRANO.mdb"));
    w.mnuBEENDEN_Click();
    EXPECT_EQ(adminProg("O'BRIEN"), "KELSTOR");
}

TEST_F(ShellTest, WorkingCopyFoldersAreCreated)
{
    build();
    const QString users = sys::parentFolder(L.programDir) + "/BENUTZER";
    QDir(users).removeRecursively();
    frmMAIN& w = start();
    EXPECT_TRUE(sys::folderExists(users + "/MUELLER"));
    EXPECT_EQ(w.XMDBPFAD(), users + "/MUELLER/VELDRANO.mdb");
}

// A working copy left by a run that did not end normally: started, its
// window gone without its end, its work in the working copy only.
class InterruptedRun : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        build();
        start();
        main.reset();
        db::Connection c;
        c.open(L.workingCopy);
        c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (77,'RETTUNG',false)");
        restartedByTheFrame();
    }
    // The frame program hands the project over again.
    void restartedByTheFrame()
    {
        db::Connection archiv;
        archiv.open(L.archivDb);
        archiv.execute(QStringLiteral("UPDATE [ADMIN] SET [PROG]='KELSTOR' WHERE [BENUTZER]=") + db::quote(L.user));
    }
    // A project of the frame folder beside MUSTERSTADT, a copy of it with
    // a comment of its own; its database.
    QString anotherProject(const QString& name)
    {
        const QString dir = L.projectsDir + "/" + name;
        EXPECT_TRUE(QDir().mkdir(dir));
        for (const QString& f : QDir(L.projectDir).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(L.projectDir + "/" + f, dir + "/" + f));
        db::Connection c;
        c.open(dir + "/VELDRANO.mdb");
        c.execute("UPDATE [E1] SET [KOM]=" + db::quote("von " + name) + " WHERE [ID]=1");
        return dir + "/VELDRANO.mdb";
    }
    // The frame program hands the user's next start this project.
    void handOff(const QString& project)
    {
        db::Connection archiv;
        archiv.open(L.archivDb);
        archiv.execute("UPDATE [ADMIN] SET [PROJEKT]=" + db::quote(project) + " WHERE [BENUTZER]=" + db::quote(L.user));
    }
    QString userFolder() const { return sys::parentFolder(L.workingCopy); }
    QString standFile() const { return userFolder() + "/VELDRANO.stand"; }
    // What lies put aside in the user's folder.
    QStringList asideFiles() const { return QDir(userFolder()).entryList({"VELDRANO-*"}, QDir::Files); }
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void expectQuestion(int answer)
    {
        Responder::get().wholeMessage("VELDRANO",
                                      "Programm wurde während der Ausführung unterbrochen!\n"
                                      "Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?",
                                      answer, ui::vbYesNo | ui::vbQuestion);
    }
};

// The question about an interrupted run's work answers only to its buttons,
// by the keys as on the desktop: Escape and a close from the window's frame
// leave it open; J takes the work up, N throws it away for a fresh copy.
TEST_F(InterruptedRun, TheQuestionAnswersOnlyToJOrN)
{
    const auto escapeCloseThen = [](Qt::Key answer, bool* stayed) -> RealBoxes::Action {
        return [answer, stayed](QWidget* box) {
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            QCloseEvent close;
            QCoreApplication::sendEvent(box->windowHandle(), &close);
            QCoreApplication::processEvents();
            *stayed = box->isVisible();
            if (*stayed)
                QTest::keyClick(box->windowHandle(), answer);
        };
    };
    const QByteArray project = fileBytes(L.projectDb);
    for (const Qt::Key answer : {Qt::Key_J, Qt::Key_N}) {
        SCOPED_TRACE(QKeySequence(answer).toString().toStdString());
        bool stayed = false;
        RealBoxes boxes({escapeCloseThen(answer, &stayed)});
        frmMAIN& w = start();
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_TRUE(boxes.seen()[0].text.startsWith("Programm wurde während der Ausführung unterbrochen!\nSoll"));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(labels(L.workingCopy).contains("RETTUNG"), answer == Qt::Key_J);
        EXPECT_EQ(w.BOGEAENDERT(), answer == Qt::Key_J);
        EXPECT_EQ(fileBytes(L.projectDb), project);
        // killed once more, with the work kept or thrown away
        main.reset();
        restartedByTheFrame();
    }
}

// The session's end (SIGTERM at log-out) comes while the start reads the
// frame database, before the question about the interrupted run's work and
// before the signal's handler has had its turn in the event loop: the
// question goes unanswered (no box), the start ends as at any session end,
// and the work stays for the next start, which asks again.
TEST_F(InterruptedRun, ASessionEndBeforeItsHandlerRanDiscardsNothing)
{
    const QByteArray copy = fileBytes(L.workingCopy), project = fileBytes(L.projectDb);
    bool sent = false;
    db::setBeforeOpenForTests([&](const QString& path) {
        if (!sent && path.endsWith("ARCHIV.mdb")) {
            sent = true;
            ::kill(::getpid(), SIGTERM);
        }
    });
    frmMAIN& w = start(false);
    db::setBeforeOpenForTests({});
    ASSERT_TRUE(sent);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_EQ(fileBytes(L.workingCopy), copy);
    EXPECT_EQ(fileBytes(L.projectDb), project);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    main.reset();
    // the signal's turn in the event loop, with no run left to end
    QCoreApplication::processEvents();

    restartedByTheFrame();
    expectQuestion(ui::vbYes);
    frmMAIN& next = start();
    EXPECT_FALSE(next.ended());
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
}

// The working copy's name is the user's, whatever the project: a start on
// another project of the frame folder puts the kept copy aside with its note,
// says where, and goes on; never over one put aside before. A start on its own
// project offers it as an interrupted run's: Ja takes it up and its first save
// knows the project as the interrupted run took it, Nein discards it.
TEST_F(InterruptedRun, AKeptCopyOfAnotherProjectIsPutAsideAndOfferedToItsOwn)
{
    const QString zweiDb = anotherProject("ZWEI");
    const QByteArray zwei = fileBytes(zweiDb), muster = fileBytes(L.projectDb), copy = fileBytes(L.workingCopy);
    const QByteArray note = fileBytes(standFile());
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "German");
        if (english) {
            sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
            // killed once more with the same work
            writeBytes(L.workingCopy, copy);
            writeBytes(standFile(), note);
        }
        const QString aside = userFolder() + (english ? "/VELDRANO-MUSTERSTADT-2.mdb" : "/VELDRANO-MUSTERSTADT.mdb");
        handOff("ZWEI");
        Responder::get().wholeMessage(
            "VELDRANO",
            english ? "Program was interrupted during the execution!\nThe working copy of project MUSTERSTADT (" +
                          L.projectDb + ") was put aside:\n" + aside +
                          "\nIt is offered at the next start on project MUSTERSTADT."
                    : "Programm wurde während der Ausführung unterbrochen!\nDie Arbeitskopie von Projekt "
                      "MUSTERSTADT (" +
                          L.projectDb + ") wurde beiseitegelegt:\n" + aside +
                          "\nSie wird beim nächsten Programmstart für Projekt MUSTERSTADT angeboten.",
            ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        frmMAIN& w = start();
        Responder::get().verify();
        EXPECT_FALSE(w.ended());
        EXPECT_EQ(w.PROJEKT(), "ZWEI");
        EXPECT_FALSE(w.BOGEAENDERT());
        EXPECT_EQ(fileBytes(L.workingCopy), zwei);
        EXPECT_EQ(fileBytes(aside), copy);
        EXPECT_EQ(fileBytes(aside.chopped(4) + ".stand"), note);
        EXPECT_EQ(fileBytes(zweiDb), zwei);
        EXPECT_EQ(fileBytes(L.projectDb), muster);
        w.mnuBEENDEN_Click();
        EXPECT_TRUE(w.ended());
        main.reset();
        restartedByTheFrame();
    }
    // the first put aside is as it was
    EXPECT_EQ(fileBytes(userFolder() + "/VELDRANO-MUSTERSTADT.mdb"), copy);
    EXPECT_EQ(fileBytes(userFolder() + "/VELDRANO-MUSTERSTADT.stand"), note);

    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    handOff("MUSTERSTADT");
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    EXPECT_TRUE(w.BOGEAENDERT());
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
    EXPECT_FALSE(labels(zweiDb).contains("RETTUNG"));
    EXPECT_EQ(fileBytes(zweiDb), zwei);
    w.mnuBEENDEN_Click();
    main.reset();
    restartedByTheFrame();
    // the other one, taken up by nobody, goes with Nein
    expectQuestion(ui::vbNo);
    start();
    Responder::get().verify();
    EXPECT_EQ(asideFiles(), QStringList());
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG")); // the saved project's
}

// A start on another project puts the kept copy aside; its note stays
// beside the working copy's name while it keeps landings of saves. Where
// the fresh copy's start cannot rewrite it to name its own project, the
// start ends and takes its copy back: a note left naming the first project
// beside a copy of the second would offer that copy as the first one's work.
TEST_F(InterruptedRun, AStartThatCannotRewriteTheNoteOfAnotherProjectEnds)
{
    const QString zweiDb = anotherProject("ZWEI");
    const QByteArray copy = fileBytes(L.workingCopy);
    // the landing of a save killed after its exchange
    const auto digest = [](const char* of) { return QCryptographicHash::hash(of, QCryptographicHash::Sha256).toHex(); };
    ASSERT_NO_FATAL_FAILURE(
        writeBytes(standFile(), fileBytes(standFile()) + "landet " + digest("neu") + ' ' + digest("alt") + '\n'));
    const QByteArray note = fileBytes(standFile());
    handOff("ZWEI");
    Responder::get().message("VELDRANO", ") wurde beiseitegelegt:", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    Responder::get().wholeMessage("VELDRANO",
                                  "Die Arbeitskopie kann im Ordner " + QDir::toNativeSeparators(userFolder()) +
                                      " nicht angelegt werden:\n" + sys::osErrorText(EIO) + ": " +
                                      QDir::toNativeSeparators(standFile()) + "\nDieser Programmstart wird beendet.",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    {
        const AtTheCall failing([](const NameCall& call) {
            return call.to && QByteArray(call.to).endsWith("VELDRANO.stand") ? EIO : 0;
        });
        EXPECT_TRUE(start(false).ended());
    }
    Responder::get().verify();
    main.reset();
    EXPECT_FALSE(QFileInfo::exists(L.workingCopy));
    EXPECT_EQ(fileBytes(standFile()), note);
    EXPECT_EQ(fileBytes(userFolder() + "/VELDRANO-MUSTERSTADT.mdb"), copy);

    // the copy put aside is its own project's, and offered there alone
    restartedByTheFrame();
    frmMAIN& zwei = start();
    Responder::get().verify();
    EXPECT_FALSE(zwei.ended());
    EXPECT_EQ(fileBytes(L.workingCopy), fileBytes(zweiDb));
    zwei.mnuBEENDEN_Click();
    main.reset();
    restartedByTheFrame();
    handOff("MUSTERSTADT");
    expectQuestion(ui::vbYes);
    frmMAIN& muster = start();
    Responder::get().verify();
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_TRUE(muster.BOGEAENDERT());
}

// A note far past what saves write (a fault, a hand's edit), holding the
// landings of saves on another project up to what is read: each read of it
// takes time that grows with its size, not with its square. The start on
// the project, the save the full note refuses and the end each take a few
// seconds at most, and the landings stay with the user; the next start on
// their project clears them all.
TEST_F(InterruptedRun, ANoteUpToWhatIsReadIsReadAndRewrittenInTimeThatGrowsWithItsSize)
{
    const QString zweiDb = anotherProject("ZWEI");
    const QByteArray zwei = zweiDb.toUtf8().toPercentEncoding();
    QByteArray note = fileBytes(standFile());
    ASSERT_FALSE(note.isEmpty());
    int landings = 0;
    for (;; ++landings) {
        const auto digest = [&](const char* of) {
            return QCryptographicHash::hash(of + QByteArray::number(landings), QCryptographicHash::Sha256).toHex();
        };
        const QByteArray line = "landet " + digest("neu") + ' ' + digest("alt") + ' ' + zwei + '\n';
        if (note.size() + line.size() > shell::Stand::kLeseGrenze - 4096)
            break;
        note += line;
    }
    ASSERT_NO_FATAL_FAILURE(writeBytes(standFile(), note));
    ASSERT_GT(note.size(), shell::Stand::kLeseGrenze - 8192);
    const auto noted = [&] {
        const QList<QByteArray> lines = fileBytes(standFile()).split('\n');
        return std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith("landet "); });
    };
    const double limitMs = 5000.0 * timeLimitFactor();
    const auto within = [&](const char* step, const std::function<void()>& f) {
        const ProcessorTimer t;
        f();
        EXPECT_LT(t.elapsedMs(), limitMs) << step;
    };

    expectQuestion(ui::vbYes);
    within("the start", [&] { EXPECT_FALSE(start().ended()); });
    Responder::get().verify();
    EXPECT_TRUE(main->BOGEAENDERT());
    Responder::get().message("&Speichern", "Das Speichern wurde nicht begonnen", ui::vbOK,
                             ui::vbOKOnly | ui::vbExclamation);
    within("the save", [&] { saveFromTheMenu(); });
    Responder::get().verify();
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
    within("the end", [&] { chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN"); });
    Responder::get().verify();
    EXPECT_TRUE(main->ended());
    main.reset();
    EXPECT_EQ(noted(), landings);

    restartedByTheFrame();
    handOff("ZWEI");
    within("the start on their project", [&] { EXPECT_FALSE(start().ended()); });
    Responder::get().verify();
    EXPECT_EQ(noted(), 0);
    EXPECT_EQ(fileBytes(L.workingCopy), fileBytes(zweiDb));
}

// Copies of two projects put aside, each by a start on another project, go
// back each to its own project's start and save.
TEST_F(InterruptedRun, CopiesOfTwoProjectsPutAsideGoBackEachToItsOwn)
{
    const QString zweiDb = anotherProject("ZWEI");
    anotherProject("DREI");
    handOff("ZWEI");
    Responder::get().message("VELDRANO", "Die Arbeitskopie von Projekt MUSTERSTADT (", ui::vbOK);
    start();
    // the run on ZWEI is cut off with work of its own
    changeWorkingCopy("ZWEIARBEIT");
    main.reset();
    restartedByTheFrame();
    handOff("DREI");
    Responder::get().message("VELDRANO", "Die Arbeitskopie von Projekt ZWEI (" + zweiDb + ") wurde beiseitegelegt",
                             ui::vbOK);
    start().mnuBEENDEN_Click();
    main.reset();
    Responder::get().verify();
    EXPECT_EQ(asideFiles(), QStringList({"VELDRANO-MUSTERSTADT.mdb", "VELDRANO-MUSTERSTADT.stand", "VELDRANO-ZWEI.mdb",
                                         "VELDRANO-ZWEI.stand"}));

    for (const char* projekt : {"ZWEI", "MUSTERSTADT"}) {
        SCOPED_TRACE(projekt);
        restartedByTheFrame();
        handOff(projekt);
        expectQuestion(ui::vbYes);
        frmMAIN& w = start();
        saveFromTheMenu();
        Responder::get().verify();
        w.mnuBEENDEN_Click();
        main.reset();
    }
    EXPECT_TRUE(labels(zweiDb).contains("ZWEIARBEIT"));
    EXPECT_FALSE(labels(zweiDb).contains("RETTUNG"));
    EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
    EXPECT_FALSE(labels(L.projectDb).contains("ZWEIARBEIT"));
    EXPECT_EQ(asideFiles(), QStringList());
}

// The note names the project by what its path leads to: a link to the
// project's folder is the project (its copy is offered, and the first save
// knows what the interrupted run took); once the link leads to another
// project's folder, the copy is that project's and is put aside.
TEST_F(InterruptedRun, TheNotesProjectIsWhatItsPathLeadsTo)
{
    const QString link = L.projectsDir + "/VERWEIS";
    ASSERT_TRUE(QFile::link(L.projectDir, link));
    const QString stand = standFile();
    QByteArray note = fileBytes(stand);
    note = (link + "/VELDRANO.mdb").toUtf8().toPercentEncoding() + note.mid(note.indexOf('\n'));
    writeBytes(stand, note);
    const QByteArray copy = fileBytes(L.workingCopy);

    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    ASSERT_FALSE(w.ended());
    saveFromTheMenu(); // no question: the project is as the interrupted run took it
    Responder::get().verify();
    EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
    EXPECT_FALSE(w.BOGEAENDERT());
    main.reset(); // cut off again, nothing unsaved
    restartedByTheFrame();

    const QString zweiDir = sys::parentFolder(anotherProject("ZWEI"));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(zweiDir, link));
    writeBytes(L.workingCopy, copy);
    writeBytes(stand, note);
    Responder::get().message("VELDRANO", "Die Arbeitskopie von Projekt VERWEIS (" + link + "/VELDRANO.mdb)", ui::vbOK);
    start();
    Responder::get().verify();
    EXPECT_EQ(fileBytes(userFolder() + "/VELDRANO-VERWEIS.mdb"), copy);
}

// The kept copy is opened as it is, with what stands beside it: a link, a
// FIFO, a folder or a socket at its journal's or its log's name is said of
// that name, and the copy and the thing stay as they are.
TEST_F(InterruptedRun, WhatStandsAtTheKeptCopysJournalNameIsSaidOfThatName)
{
    const QByteArray copy = fileBytes(L.workingCopy);
    for (const char* suffix : {"-journal", "-wal"})
        for (const PlantCase& c : kPlants) {
            SCOPED_TRACE(std::string(suffix) + ", " + c.name);
            const QString journal = L.workingCopy + QLatin1String(suffix);
            QTemporaryDir elsewhere;
            {
                Planted planted(c, journal, elsewhere.path());
                ASSERT_TRUE(planted.planted());
                expectQuestion(ui::vbYes);
                Responder::get().wholeMessage("VELDRANO",
                                              QString("Das Journal '%1' der Datenbank '%2' %3.\nDieser Programmstart "
                                                      "wird beendet.")
                                                  .arg(journal, L.workingCopy, QString::fromUtf8(c.german)),
                                              ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
                frmMAIN& w = start(false);
                EXPECT_TRUE(w.ended());
                EXPECT_EQ(Responder::get().shown().size(), 2);
                main.reset();
                Responder::get().verify();
                Responder::get().reset();
                planted.expectUntouched();
                EXPECT_EQ(fileBytes(L.workingCopy), copy);
            }
            ASSERT_TRUE(c.plant == Plant::Folder ? QDir().rmdir(journal) : QFile::remove(journal));
            restartedByTheFrame();
        }
}

TEST_F(InterruptedRun, YesKeepsTheWorkAndCountsItAsUnsaved)
{
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_TRUE(w.BOGEAENDERT());
    // The full check of the kept copy gave back the cache it read through.
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(w.cnnX()->handle(), "PRAGMA cache_size", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), -2000); // SQLite's own
    sqlite3_finalize(st);
    // Closing without a further change still asks, so the recovered work is not lost.
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbYes);
    w.close();
    EXPECT_TRUE(w.ended());
    EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
}

// What the project was when the interrupted run took or last saved it
// outlives that run: the recovered run's first save asks before it overwrites
// a save made since, and asks with no more than it knows where that state is
// lost (a copy kept by an earlier version). The project nobody changed is
// saved without a question (YesKeepsTheWorkAndCountsItAsUnsaved).
TEST_F(InterruptedRun, TheFirstSaveAsksWhereTheProjectMayHaveChangedSince)
{
    const QString stand = sys::parentFolder(L.workingCopy) + "/VELDRANO.stand";
    ASSERT_TRUE(QFileInfo(stand).isFile());
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        QString question;
    } cases[] = {
        {"another run saved since",
         [&] {
             db::Connection c;
             c.open(L.projectDb);
             c.execute("UPDATE [E1] SET [KOM]='gespeichert von BOB' WHERE [ID]=1");
         },
         "Die Datenbank von Projekt " + L.project +
             " wurde seit dem Laden bzw. letzten Speichern geändert!\n"
             "Zur Zeit hat kein anderer Benutzer das Projekt geöffnet.\n"
             "Sollen diese Änderungen überschrieben werden?"},
        {"its state lost", [&] { ASSERT_TRUE(QFile::remove(stand)); },
         "Es ist nicht bekannt, welchen Stand der Datenbank von Projekt " + L.project +
             " der unterbrochene Programmlauf geladen bzw. zuletzt gespeichert hat: sie kann seitdem geändert "
             "worden sein.\nSoll sie überschrieben werden?\nMit Nein bleiben die Änderungen in der Arbeitskopie."},
    };
    const QString workingCopy = tmp.path() + "/rettung.mdb";
    ASSERT_TRUE(QFile::copy(L.workingCopy, workingCopy));
    const QString standKept = tmp.path() + "/rettung.stand";
    ASSERT_TRUE(QFile::copy(stand, standKept));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.meanwhile();
        const QByteArray project = fileBytes(L.projectDb);
        expectQuestion(ui::vbYes);
        frmMAIN& w = start();
        // No keeps the project as it is now, and the work for later
        Responder::get().wholeMessage("&Speichern", c.question, ui::vbNo,
                                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        saveFromTheMenu();
        Responder::get().verify();
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_TRUE(w.BOGEAENDERT());
        // Yes saves it, and the next save has nothing to ask
        Responder::get().wholeMessage("&Speichern", c.question, ui::vbYes);
        saveFromTheMenu();
        Responder::get().verify();
        EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
        EXPECT_FALSE(w.BOGEAENDERT());
        changeWorkingCopy();
        saveFromTheMenu();
        EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
        Responder::get().verify();
        Responder::get().reset();
        // the next case starts from the same interrupted run
        main.reset();
        restartedByTheFrame();
        ASSERT_TRUE(QFile::remove(L.workingCopy));
        ASSERT_TRUE(QFile::copy(workingCopy, L.workingCopy));
        QFile::remove(stand);
        ASSERT_TRUE(QFile::copy(standKept, stand));
    }
}

// A run killed after it saved knows the project as it saved it: its recovered
// work is saved without a question while nobody else saved since.
TEST_F(InterruptedRun, ARunKilledAfterItsSaveComparesWithWhatItSaved)
{
    expectQuestion(ui::vbYes);
    start();
    saveFromTheMenu();
    EXPECT_TRUE(labels(L.projectDb).contains("RETTUNG"));
    changeWorkingCopy();
    main.reset(); // killed with NEU1 unsaved
    restartedByTheFrame();
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    EXPECT_TRUE(w.BOGEAENDERT());
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

TEST_F(InterruptedRun, NoStartsAfresh)
{
    expectQuestion(ui::vbNo);
    frmMAIN& w = start();
    EXPECT_FALSE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_FALSE(w.BOGEAENDERT());
    w.close();
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_FALSE(labels(L.projectDb).contains("RETTUNG"));
}

TEST_F(InterruptedRun, EnglishQuestion)
{
    sys::setLocaleOverride("en", '.');
    Responder::get().wholeMessage("VELDRANO",
                                  "Program was interuped during the execution!\n"
                                  "Do you want to save the changes till the interuption?",
                                  ui::vbNo);
    start();
}

// A record save killed in the middle: the working copy holds saved work the
// project does not have, and a hot journal of the save that never committed.
class KilledSave : public InterruptedRun {
protected:
    void SetUp() override
    {
        InterruptedRun::SetUp();
        {
            db::Connection c;
            c.open(L.workingCopy);
            c.setScratchDurability(true);
            for (int i = 0; i < 1500; ++i)
                c.execute(
                    QStringLiteral("INSERT INTO [E10] ([ID],[I1],[KEN],[RW]) VALUES (77,%1,'PM',4512398.5)").arg(i));
        }
        dbdamage::leaveHotJournal(L.workingCopy, QStringLiteral("UPDATE [E10] SET [I1]=[I1]+2000"));
    }
    static QString count(const QString& path, const QString& sql)
    {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(sql, c);
        return rs.field(0).toString();
    }
};

TEST_F(KilledSave, NoStartsFromTheProjectWithoutTheStaleJournal)
{
    expectQuestion(ui::vbNo);
    frmMAIN& w = start();
    ASSERT_TRUE(w.cnnX()->isOpen());
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_EQ(labels(L.workingCopy), labels(L.projectDb));
    EXPECT_EQ(count(L.workingCopy, "SELECT COUNT(*) FROM [E10]"), count(L.projectDb, "SELECT COUNT(*) FROM [E10]"));
    // and Speichern carries nothing broken into the project
    changeWorkingCopy();
    w.mnuSPEICHERN_Click();
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

TEST_F(KilledSave, YesKeepsTheWorkUpToItsLastCommit)
{
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    ASSERT_TRUE(w.cnnX()->isOpen());
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_EQ(count(L.workingCopy, "SELECT COUNT(*) FROM [E10] WHERE [ID]=77 AND [I1]<2000"), "1500");
    w.mnuSPEICHERN_Click();
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_EQ(count(L.projectDb, "SELECT COUNT(*) FROM [E10] WHERE [ID]=77"), "1500");
}

// A run killed in a save under the mask 002 by an earlier version left its
// working copy and its hot journal writable by the group (as an
// administrator's chmod -R g+rwX leaves them): the start takes those rights
// back and asks as after every interrupted run; Yes keeps the work up to its
// last commit, and the journal the run writes is the user's alone.
class KilledSaveUnderMask : public KilledSave, public ::testing::WithParamInterface<mode_t> {
protected:
    void SetUp() override
    {
        mask_ = std::make_unique<FileModeMask>(GetParam());
        KilledSave::SetUp();
    }
    void TearDown() override
    {
        KilledSave::TearDown();
        mask_.reset();
    }
    std::unique_ptr<FileModeMask> mask_;
};

TEST_P(KilledSaveUnderMask, YesKeepsTheWorkAndTakesBackOthersWriteRights)
{
    for (const QString& file : {L.workingCopy, L.workingCopy + "-journal"})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    ASSERT_TRUE(w.cnnX()->isOpen());
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_EQ(fileMode(L.workingCopy), 0644) << std::oct << fileMode(L.workingCopy);
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_EQ(count(L.workingCopy, "SELECT COUNT(*) FROM [E10] WHERE [ID]=77 AND [I1]<2000"), "1500");
    changeWorkingCopy();
    EXPECT_EQ(fileMode(L.workingCopy + "-journal"), 0644) << std::oct << fileMode(L.workingCopy + "-journal");
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

INSTANTIATE_TEST_SUITE_P(Masks, KilledSaveUnderMask, ::testing::ValuesIn(kFileModeMasks));

// A kept copy whose index no longer matches its table (which the quick check
// does not see) is reported and never saved: the run takes the project's state.
TEST_F(InterruptedRun, YesOnADamagedCopyLoadsTheProjectsSavedState)
{
    {
        db::Connection c;
        c.open(L.workingCopy);
        for (int i = 0; i < 20; ++i)
            c.execute(QStringLiteral("INSERT INTO [E10] ([ID],[I1],[KEN],[RW]) VALUES (77,%1,'PM',4512398.5)").arg(i));
    }
    dbdamage::detachIndexRows(L.workingCopy, "E10", "[ID]=77 AND [I1]<10");
    const QByteArray project = fileBytes(L.projectDb);
    expectQuestion(ui::vbYes);
    Responder::get().wholeErrorBox("VELDRANO", "Laufzeitfehler: 3343\nDie Datei '" +
                                                   QDir::toNativeSeparators(L.workingCopy) +
                                                   "' ist keine Datenbank oder ist beschädigt.\nMit OK wird der "
                                                   "zuletzt gespeicherte Stand von Projekt " +
                                                   L.project + " geladen.");
    frmMAIN& w = start();
    ASSERT_TRUE(w.cnnX()->isOpen());
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_FALSE(labels(L.workingCopy).contains("RETTUNG"));
    w.close(); // nothing to save: no question
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(fileBytes(L.projectDb), project);
}

// Cancel at the box of a damaged copy: no window comes up without a working
// copy; the copy stays for the next start, the project as it was.
TEST_F(InterruptedRun, CancelAtADamagedCopyEndsTheStartAndKeepsIt)
{
    dbdamage::detachIndexRows(L.workingCopy, "E1", "[ID]=77");
    const QByteArray copy = fileBytes(L.workingCopy), project = fileBytes(L.projectDb);
    expectQuestion(ui::vbYes);
    Responder::get().errorBox("VELDRANO", "ist keine Datenbank oder ist beschädigt", false);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Responder::get().shown().size(), 2);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_EQ(fileBytes(L.projectDb), project);
    EXPECT_EQ(fileBytes(L.workingCopy), copy); // offered again at the next start
}

// A link at the working copy's name, where an interrupted run's copy would
// be: kept, the run says what it is and ends, and nothing is written
// through it into the database it points to.
TEST_F(InterruptedRun, ALinkAtTheWorkingCopysNameIsNotWrittenThrough)
{
    const QByteArray database = fileBytes(L.workingCopy);
    ASSERT_TRUE(QFile::remove(L.workingCopy));
    QTemporaryDir elsewhere;
    Planted planted(kPlants[0], L.workingCopy, elsewhere.path(), database);
    ASSERT_TRUE(planted.planted());
    const QByteArray project = fileBytes(L.projectDb);
    // nothing is asked of it: it is no interrupted run's copy
    Responder::get().wholeMessage("VELDRANO",
                                  "Die Datenbank '" + QDir::toNativeSeparators(L.workingCopy) +
                                      "' ist eine symbolische Verknüpfung.\nDieser Programmstart wird beendet.",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_EQ(fileBytes(L.projectDb), project);
    main.reset();
    planted.expectUntouched();
}

// A project database cut to nothing is no database: answered No, the fresh
// copy of it does not take the interrupted run's copy's place, and the
// start ends with one box naming the project's database.
TEST_F(InterruptedRun, AnEmptyProjectDatabaseReplacesNotTheInterruptedRunsCopy)
{
    const QByteArray copy = fileBytes(L.workingCopy);
    ASSERT_EQ(::truncate(QFile::encodeName(L.projectDb).constData(), 0), 0);
    expectQuestion(ui::vbNo);
    Responder::get().wholeMessage("VELDRANO",
                                  "Die Datei '" + QDir::toNativeSeparators(L.projectDb) +
                                      "' ist keine Datenbank oder ist beschädigt.\nDieser Programmstart wird beendet.",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    main.reset();
    EXPECT_EQ(fileBytes(L.workingCopy), copy);
    // the interrupted run's copy with what its run took of the project
    EXPECT_EQ(QDir(sys::parentFolder(L.workingCopy)).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"VELDRANO.lock", "VELDRANO.mdb", "VELDRANO.stand"}));
}

// In the user's folder, whatever stands at the name of the lock file, the
// working copy, the compaction's file or their journals that is not the
// user's own (a file, a link, a FIFO, a folder, a socket) is nobody's work:
// the start ends with one box naming it, what it is and its owner, and
// nothing is used, replaced, removed or made there. The user's own file that
// group or others may write (made under the mask 002 by an earlier version,
// or by an administrator's chmod -R g+rwX) loses those rights and keeps its
// content, and the run starts: a kept working copy is offered as every
// interrupted run's is.
TEST_F(ShellTest, AFileInTheUsersFolderNotTheirOwnEndsTheStartAndStaysTheirOwnIsTheirs)
{
    build();
    const QString folder = sys::parentFolder(L.workingCopy);
    const QByteArray project = fileBytes(L.projectDb);
    const auto inFolder = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // Other users' files first: a run that starts keeps the frame program's row
    // taken.
    const bool root = ::geteuid() == 0;
    const uid_t nobody = root ? ::getpwnam("nobody")->pw_uid : uid_t(-1);
    const char* const names[] = {
        "VELDRANO.lock",        "VELDRANO.mdb",     "VELDRANO.mdb-journal",     "VELDRANO.mdb-wal",
        "VELDRANO.mdb-shm",     "VELDRANOTEMP.mdb", "VELDRANOTEMP.mdb-journal", "VELDRANOTEMP.mdb-wal",
        "VELDRANOTEMP.mdb-shm", "VELDRANO.stand"};
    int round = 0;
    for (const char* name : names)
        for (int kind = -1; root && kind < int(std::size(kPlants)); ++kind) {
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(name) + " of nobody, " + (kind < 0 ? "a file" : kPlants[kind].name));
            sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
            const QString path = folder + "/" + name;
            QTemporaryDir elsewhere;
            std::unique_ptr<Planted> planted;
            if (kind < 0) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(project);
            } else {
                planted = std::make_unique<Planted>(kPlants[kind], path, elsewhere.path(), project);
                ASSERT_TRUE(planted->planted());
            }
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), nobody, gid_t(-1)), 0);
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
            const QString what = kind < 0 ? QString()
                                          : QString::fromUtf8(english ? kPlants[kind].english : kPlants[kind].german) +
                                                (english ? " and " : " und ");
            const QString where = QDir::toNativeSeparators(folder), file = QDir::toNativeSeparators(path);
            Responder::get().wholeMessage(
                "VELDRANO",
                english ? "The working copy cannot be made in the folder " + where + ":\nThe file " + file + " " +
                              what + "belongs to the user nobody.\nThis start of the program ends."
                        : "Die Arbeitskopie kann im Ordner " + where + " nicht angelegt werden:\nDie Datei " + file +
                              " " + what + "gehört dem Benutzer nobody.\nDieser Programmstart wird beendet.",
                ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
            frmMAIN& w = start(false);
            EXPECT_TRUE(w.ended());
            EXPECT_EQ(adminProg(L.user), "KELSTOR");
            main.reset();
            Responder::get().verify();
            Responder::get().reset();
            struct stat after {};
            if (::lstat(QFile::encodeName(path).constData(), &after) != 0) {
                ADD_FAILURE() << "removed";
                continue;
            }
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            if (planted)
                planted->expectUntouched();
            else
                EXPECT_EQ(fileBytes(path), project);
            EXPECT_EQ(fileBytes(L.projectDb), project);
            EXPECT_EQ(inFolder(), QStringList{name});
        }
    sys::setLocaleOverride("de", ',');
    const struct {
        const char* name;
        mode_t mode, after;
        bool stays; // a journal goes with the fresh copy, as every journal of the user's own
    } own[] = {
        {"VELDRANO.mdb", 0666, 0644, true},
        {"VELDRANO.mdb", 0620, 0600, true},
        {"VELDRANO.mdb-journal", 0646, 0, false},
        {"VELDRANO.lock", 0664, 0644, true},
    };
    for (const auto& c : own) {
        SCOPED_TRACE(std::string(c.name) + " of the user, " + QString::number(c.mode, 8).toStdString());
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        const QString path = folder + "/" + c.name;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(project);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        const bool kept = path == L.workingCopy;
        if (kept)
            Responder::get().wholeMessage("VELDRANO",
                                          "Programm wurde während der Ausführung unterbrochen!\n"
                                          "Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?",
                                          ui::vbYes, ui::vbYesNo | ui::vbQuestion);
        frmMAIN& w = start();
        EXPECT_TRUE(w.cnnX()->isOpen());
        EXPECT_EQ(w.BOGEAENDERT(), kept);
        EXPECT_EQ(adminProg(L.user), "VELDRANO");
        if (c.stays) {
            EXPECT_EQ(fileMode(path), int(c.after)) << std::oct << fileMode(path);
            EXPECT_EQ(fileBytes(path), project);
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }
    if (!root)
        GTEST_SKIP() << "not root: the files of another user left out";
}

// An interrupted run's copy that lacks a table the program reads is of no
// use: the start says so and takes the project's saved state.
TEST_F(InterruptedRun, YesOnAnIncompleteCopyLoadsTheProjectsSavedState)
{
    {
        db::Connection c;
        c.open(L.workingCopy);
        c.execute("DROP TABLE [E5]");
    }
    expectQuestion(ui::vbYes);
    Responder::get().wholeErrorBox("VELDRANO", "Laufzeitfehler: 3078\nIn der Datenbank '" +
                                                   QDir::toNativeSeparators(L.workingCopy) +
                                                   "' fehlt die Tabelle E5.\nMit OK wird der zuletzt gespeicherte "
                                                   "Stand von Projekt " +
                                                   L.project + " geladen.");
    frmMAIN& w = start();
    ASSERT_TRUE(w.cnnX()->isOpen());
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_FALSE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_EQ(data::schemaMangel(*w.cnnX(), data::DbKind::Project, L.workingCopy).number, 0);
}

// A compaction killed before its file took the working copy's place. A file
// of another user's that merely has the name of a leftover is not this
// run's to remove.
TEST_F(InterruptedRun, LeftoversOfACompactionAreRemoved)
{
    const QString folder = sys::parentFolder(L.workingCopy);
    QStringList others;
    if (::geteuid() == 0)
        for (const char* name :
             {"VELDRANO.mdb.tmp-Nb56Ef", "VELDRANOTEMP.mdb.tmp-Nb12Cd", ".VELDRANOTEMP.mdb.Nb34Zw"}) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("eines anderen");
            f.close();
            ASSERT_EQ(::chown(QFile::encodeName(f.fileName()).constData(), ::getpwnam("nobody")->pw_uid, gid_t(-1)), 0);
            others << name;
        }
    others.sort();
    const auto leave = [&] {
        // with what compactions that copied their file into place left
        for (const char* name : {"VELDRANOTEMP.mdb", "VELDRANOTEMP.mdb-journal", "VELDRANOTEMP.mdb.tmp-Ab12Cd",
                                 ".VELDRANOTEMP.mdb.Xy12Zw"}) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("halb komprimiert");
        }
    };
    leave();
    expectQuestion(ui::vbYes);
    frmMAIN& w = start();
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    const auto left = [&] {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("VELDRANO.mdb");
        names.removeAll("VELDRANO.mdb-journal");
        names.removeAll("VELDRANO.lock");
        names.removeAll("VELDRANO.stand");
        names.sort();
        return names;
    };
    EXPECT_EQ(left(), others);
    // Nor does one that is there keep a compaction from making its file.
    leave();
    Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK);
    w.mnuKOMPRIMIEREN_Click();
    EXPECT_TRUE(labels(L.workingCopy).contains("RETTUNG"));
    EXPECT_EQ(left(), others);
    for (const QString& name : others)
        EXPECT_EQ(fileBytes(folder + "/" + name), "eines anderen");
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
    w.mnuBEENDEN_Click();
}

// A start that cannot write its row ends: no main window comes up without
// a working copy, and nothing is left taken over.
TEST_F(ShellTest, AStartThatCannotWriteItsRowEndsAndTouchesNothing)
{
    build();
    // A working copy from an earlier run is there as well.
    QDir().mkpath(sys::parentFolder(L.workingCopy));
    ASSERT_TRUE(QFile::copy(L.projectDb, L.workingCopy));
    const QByteArray copy = fileBytes(L.workingCopy);
    // a frame database the hand-off cannot write into
    ASSERT_TRUE(QFile::setPermissions(L.archivDb, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Responder::get().message("VELDRANO", "schreibgeschützt", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_EQ(fileBytes(L.workingCopy), copy); // not this run's to delete
}

// A save or a working copy cut off by the end of its process, just before
// its copy took the file's place.
class Leftovers : public ShellTest {
protected:
    // The temporary file the copy to destination leaves, whole, as the
    // killed process would leave it; the destination itself stays as it was.
    static QString interruptedCopy(const QString& source, const QString& destination)
    {
        const QFileInfo d(destination);
        QString left;
        struct Killed {};
        // at the rename, the file has its temporary name
        sys::setBeforeRenameHook([&](int, const QByteArray& temporary) {
            left = d.absolutePath() + '/' + QFile::decodeName(temporary);
            EXPECT_TRUE(QFile::copy(left, left + ".gehalten"));
            throw Killed{};
        });
        try {
            sys::copyFile(source, destination);
        } catch (const Killed&) {
        }
        sys::setBeforeRenameHook({});
        EXPECT_FALSE(left.isEmpty());
        EXPECT_TRUE(QFile::rename(left + ".gehalten", left));
        return left;
    }

    void leaveThem()
    {
        QDir().mkpath(sys::parentFolder(L.workingCopy));
        inProject = interruptedCopy(L.projectDb, L.projectDb);
        inUserFolder = interruptedCopy(L.projectDb, L.workingCopy);
        // the user's own copy beside the project database
        ASSERT_TRUE(QFile::copy(L.projectDb, L.projectDir + "/VELDRANO.mdb.backup"));
        ASSERT_EQ(sys::fileSize(inProject), sys::fileSize(L.projectDb));
    }

    QString inProject, inUserFolder;
};

// In the user's folder they go; beside the project only what the note of
// the user's save shows to be its own goes (a killed save's, tested with
// the save): a file at a copy's name there that no note knows is set aside
// and named, and nothing else is touched.
TEST_F(Leftovers, GoAtTheNextStart)
{
    build();
    leaveThem();
    const QByteArray project = fileBytes(L.projectDb), left = fileBytes(inProject);
    Responder::get().message("VELDRANO",
                             "Neben der Datenbank von Projekt " + L.project + " lag unter dem Namen " +
                                 QDir::toNativeSeparators(inProject) +
                                 " eine Datei, die nicht als Rest eines Speicherns dieses Benutzers gelöscht "
                                 "werden darf. Sie wurde beiseitegelegt:\n" +
                                 QDir::toNativeSeparators(L.projectDb) + ".verdraengt-",
                             ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    start();
    Responder::get().verify();
    EXPECT_FALSE(QFile::exists(inProject));
    EXPECT_FALSE(QFile::exists(inUserFolder));
    EXPECT_TRUE(QFile::exists(L.projectDir + "/VELDRANO.mdb.backup"));
    EXPECT_EQ(fileBytes(L.projectDb), project);
    const QStringList aside = QDir(L.projectDir).entryList({"VELDRANO.mdb.verdraengt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(L.projectDir + "/" + aside[0]), left);
}

TEST_F(Leftovers, InTheProjectStayWhileAnotherRunHasItOpen)
{
    build();
    {
        db::Connection c;
        c.open(L.archivDb);
        c.execute(
            "INSERT INTO [ADMIN] ([BENUTZER],[PROG],[PROJEKTSPFAD],[PROJEKT],[BEARBEITER]) VALUES ('BOB','VELDRANO'," +
            db::quote(L.projectsDir) + "," + db::quote(L.project) + ",'B. Bauer')");
    }
    leaveThem();
    start();
    EXPECT_TRUE(QFile::exists(inProject)); // it may be Bob's save on its way
    EXPECT_FALSE(QFile::exists(inUserFolder));
}
