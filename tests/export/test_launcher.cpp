// A written file handed to the desktop: the CAD export's drawing and the
// Word document, with the desktop's MIME database and launcher of the test's
// own. The box that says where the file went comes when no program takes
// it, however late the launcher says so, and only then.

#include "ExportFixture.h"

#include "common/ChildCases.h"
#include "common/TestDesktop.h"
#include "common/WindowInput.h"

#include <QTest>

#include <functional>

namespace {

// One way of writing a file for another program, as the user starts it.
struct Ausgabe {
    QString typ;   // the file's MIME type
    QString titel; // of the box
    QString text;  // the box's text before the path
    // Writes the file as the user does; name is the file's name where the
    // user chooses it; boxSofort: the box about it is expected at once.
    std::function<void(const QString& name, bool boxSofort)> schreiben;
};

class LauncherTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        seitenZeigen();
        aktivieren("mdiSEITE1");
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // the desktop's own launcher, not the responder's record
        sys::setOpenDocumentHook({});
    }
    void TearDown() override
    {
        for (const QString& f : dokumente)
            QFile::remove(f);
        ExportTest::TearDown();
    }

    Ausgabe zeichnung()
    {
        return {QStringLiteral("image/vnd.dxf"), QStringLiteral("AutoCAD-Export"),
                QStringLiteral("Kein Programm hat die Zeichnung geöffnet. Sie wurde gespeichert als\n"),
                [this](const QString& name, bool boxSofort) {
                    Responder::get().file(QStringLiteral("AutoCAD-Export"), datei(name));
                    if (boxSofort)
                        erwarten(zeichnung());
                    ui::StatusPanel* panel = main->stbMAIN->Panels(14);
                    clickWindowAt(panel, panel->rect().center());
                    frmACAD* f = frmACAD::geladen();
                    ASSERT_NE(f, nullptr);
                    QTest::mouseClick(f->cmdJA, Qt::LeftButton);
                    ASSERT_TRUE(QFileInfo::exists(datei(name)));
                }};
    }
    Ausgabe dokument()
    {
        return {QStringLiteral("application/rtf"), QStringLiteral("Word"),
                QStringLiteral("Kein Programm hat das Dokument geöffnet. Es wurde gespeichert als\n"),
                [this](const QString&, bool boxSofort) {
                    if (boxSofort)
                        erwarten(dokument());
                    ui::StatusPanel* panel = main->stbMAIN->Panels(13);
                    clickWindowAt(panel, panel->rect().center());
                }};
    }
    void erwarten(const Ausgabe& a)
    {
        Responder::get().message(a.titel, a.text, ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    }

    // The message boxes shown so far.
    static QList<Responder::Shown> boxenListe()
    {
        QList<Responder::Shown> out;
        for (const Responder::Shown& s : Responder::get().shown())
            if (s.kind == ui::DialogKind::Message)
                out << s;
        return out;
    }
    static int boxen() { return int(boxenListe().size()); }
    // The path the i-th message box names, or "" when there is no such box.
    static QString pfadDerBox(int i, const Ausgabe& a)
    {
        const QList<Responder::Shown> s = boxenListe();
        if (i >= s.size() || !s.at(i).text.startsWith(a.text))
            return {};
        return s.at(i).text.mid(a.text.size());
    }

    // The cases, the slow one last so that its box comes after the others'.
    void faelleDurchgehen(const Ausgabe& a);
    void vonHandInstalliert();

    QStringList dokumente;
};

void LauncherTest::faelleDurchgehen(const Ausgabe& a)
{
    TestDesktop desk;
    const QString gelingt = desk.launcher(QStringLiteral("gelingt"), "exit 0\n");
    const QString endetNie =
        desk.launcher(QStringLiteral("nie"), "while [ ! -e DIR/weiter ]; do SLEEP 0.1; done\nexit 0\n");
    // as xdg-open on a busy machine: no method found after seconds
    const QString spaet = desk.launcher(QStringLiteral("spaet"), "SLEEP 5\n: > DIR/gescheitert\nexit 3\n");

    struct Fall {
        const char* name;
        QString launcher;
        bool programmFuerTyp;
        bool boxSofort;
    };
    const Fall faelle[] = {
        {"no program for the type", gelingt, false, true},    {"no launcher", desk.noLauncher(), true, true},
        {"the launcher succeeds", gelingt, true, false},      {"the launcher never ends", endetNie, true, false},
        {"the launcher fails after 5 s", spaet, true, false},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.programmFuerTyp)
            desk.application(QStringLiteral("betrachter.desktop"), {a.typ});
        else
            desk.removeApplication(QStringLiteral("betrachter.desktop"));
        TestDesktop::usePath(f.launcher);
        const QStringList vorher = TestDesktop::calls(f.launcher);
        const int boxenVorher = boxen();
        const QString name = QStringLiteral("fall%1.dxf").arg(++n);
        a.schreiben(name, f.boxSofort);
        QCoreApplication::processEvents(); // back in the event loop
        Responder::get().verify();
        if (!f.boxSofort) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return TestDesktop::calls(f.launcher).size() > vorher.size(); }, 10000));
        }
        const QStringList aufrufe = TestDesktop::calls(f.launcher).mid(vorher.size());
        for (const QString& c : aufrufe)
            dokumente << c.section(QLatin1Char(' '), 1);
        if (f.boxSofort) {
            // at once, and no launcher started for it
            EXPECT_TRUE(aufrufe.isEmpty());
            EXPECT_EQ(boxen(), boxenVorher + 1);
            const QString pfad = pfadDerBox(boxenVorher, a);
            EXPECT_TRUE(QFileInfo(pfad).isFile()) << pfad.toStdString();
            dokumente << pfad;
            continue;
        }
        ASSERT_EQ(aufrufe.size(), 1);
        EXPECT_TRUE(QFileInfo(aufrufe[0].section(QLatin1Char(' '), 1)).isFile());
        if (f.launcher == gelingt) {
            // it ended well: no box once the program has seen it end
            EXPECT_TRUE(QTest::qWaitFor([&] { return !TestDesktop::running(aufrufe[0]); }, 10000));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(boxen(), boxenVorher);
    }

    // The slow launcher fails long after the export: the box comes then,
    // naming the file, and not before it has failed.
    const QString spaeterAufruf = TestDesktop::calls(spaet).value(0);
    const int boxenVorher = boxen();
    erwarten(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxen() > boxenVorher; }, 30000));
    ASSERT_EQ(boxen(), boxenVorher + 1);
    EXPECT_TRUE(QFileInfo::exists(spaet + QStringLiteral("/gescheitert")));
    EXPECT_FALSE(TestDesktop::running(spaeterAufruf));
    EXPECT_EQ(pfadDerBox(boxenVorher, a), QDir::toNativeSeparators(spaeterAufruf.section(QLatin1Char(' '), 1)));

    // The one that never ended has not failed: no box for it, also when it
    // ends well at last.
    const QString nieAufruf = TestDesktop::calls(endetNie).value(0);
    EXPECT_TRUE(TestDesktop::running(nieAufruf));
    TestDesktop::write(endetNie + QStringLiteral("/weiter"), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TestDesktop::running(nieAufruf); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxen(), boxenVorher + 1);
}

// A CAD viewer unpacked into the user's folder with a desktop file written
// by hand, which no index lists: xdg-open finds it and opens the drawing
// with it, so the export starts xdg-open. One whose program is missing or
// that takes another type is none: the box comes at once.
void LauncherTest::vonHandInstalliert()
{
    TestDesktop desk;
    const QString betrachter = desk.at(QStringLiteral("betrachter"));
    const QString geoeffnet = desk.at(QStringLiteral("geoeffnet"));
    TestDesktop::write(betrachter, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(geoeffnet) + "\"\n");
    QFile::setPermissions(betrachter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // xdg-open's own way, in the shell alone (PATH holds only its folder):
    // the program of the first desktop file that lists the type
    const QString launcher =
        desk.launcher(QStringLiteral("xdg"), R"(for f in "$XDG_DATA_HOME"/applications/*.desktop; do
  t= e=
  while IFS= read -r l; do
    case $l in MimeType=*image/vnd.dxf\;*) t=1 ;; Exec=*) e=${l#Exec=}; e=${e%% *} ;; esac
  done < "$f"
  [ -n "$t" ] && exec "$e" "$1"
done
exit 3
)");
    TestDesktop::usePath(launcher);
    const QByteArray programm = QFile::encodeName(betrachter);
    struct Fall {
        const char* name;
        QByteArray eintrag;
        bool geoeffnet;
    };
    const Fall faelle[] = {
        {"its program is missing", "Exec=" + programm + "-fehlt %f\nMimeType=image/vnd.dxf;\n", false},
        {"for another type", "Exec=" + programm + " %f\nMimeType=application/pdf;\n", false},
        {"the viewer", "Exec=" + programm + " %f\nMimeType=image/vnd.dxf;\n", true},
    };
    const Ausgabe a = zeichnung();
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        desk.handWrittenDesktopFile(QStringLiteral("data"), QStringLiteral("betrachter.desktop"),
                                    "Type=Application\nName=Betrachter\n" + f.eintrag);
        const int boxenVorher = boxen();
        const QString name = QStringLiteral("hand%1.dxf").arg(++n);
        dokumente << datei(name);
        a.schreiben(name, !f.geoeffnet);
        QCoreApplication::processEvents(); // back in the event loop
        Responder::get().verify();
        if (!f.geoeffnet) {
            EXPECT_TRUE(TestDesktop::calls(launcher).isEmpty());
            EXPECT_EQ(boxen(), boxenVorher + 1);
            continue;
        }
        // the viewer's shell makes the file before it writes the line
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(geoeffnet).size() > 0; }, 10000));
        QFile gelesen(geoeffnet);
        ASSERT_TRUE(gelesen.open(QIODevice::ReadOnly));
        EXPECT_EQ(gelesen.readAll(), QFile::encodeName(datei(name)) + "\n");
        const QStringList aufrufe = TestDesktop::calls(launcher);
        ASSERT_EQ(aufrufe.size(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TestDesktop::running(aufrufe[0]); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(boxen(), boxenVorher);
    }
}

} // namespace

// Each in a process of its own that asks the desktop first with the test's
// own desktop folders (common/ChildCases.h).
TEST_F(LauncherTest, TheDrawingsBoxComesWhenNoProgramTakesItHoweverLate)
{
    childcases::eachInAChild(1, [&](int) { faelleDurchgehen(zeichnung()); });
}

TEST_F(LauncherTest, TheDocumentsBoxComesWhenNoProgramTakesItHoweverLate)
{
    childcases::eachInAChild(1, [&](int) { faelleDurchgehen(dokument()); });
}

TEST_F(LauncherTest, TheDrawingOpensWithAViewerWhoseDesktopFileNoIndexLists)
{
    childcases::eachInAChild(1, [&](int) { vonHandInstalliert(); });
}
