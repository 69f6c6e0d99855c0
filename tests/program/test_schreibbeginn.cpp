// A command whose write transaction cannot begin writes nothing, whatever
// the box's answer. An administrator's sqlite3 shell holds the database with
// BEGIN IMMEDIATE and a change of its own not yet committed; the user stops
// the wait with Abbrechen and answers the box with OK. Where a later step
// of the command wrote anyway, it would wait again: the shell then lets go,
// so that such a write lands and shows. The file's tables are compared
// before and after, and the window stays as it was.

#include "ProgramFixture.h"
#include "common/AtWaitNotice.h"
#include "common/RealBoxes.h"
#include "common/TableRows.h"
#include "common/WindowInput.h"
#include "shell/AdminShell.h"

#include "digitiser/mdiEGRAFIK.h"
#include "input/mdiEINGABE.h"
#include "plan/mdiESEITE1.h"
#include "plan/frmKONTEXT11.h"
#include "plan/mdiSEITE1.h"
#include "sections/frmKONTEXT21.h"
#include "sections/mdiSEITE2.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextBox.h"
#include "program/EingabeFenster.h"
#include "shell/frmAUSWAHL.h"
#include "shell/frmEXPIMP.h"
#include "tools/frmTEXT.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

class Schreibbeginn : public ProgramTest {
public:
    using ProgramTest::chooseFromTheMenu;
    using ProgramTest::exchange;
    using ProgramTest::L;
    using ProgramTest::main;
    using ShellTest::adminProg;

    mdiEINGABE* eingabe() const
    {
        auto* in = dynamic_cast<EingabeFenster*>(main->recordInput());
        return in ? in->eingabe() : nullptr;
    }
    void gesamtOeffnen()
    {
        ui::setModalHook([](QDialog& d) { click(static_cast<frmAUSWAHL&>(d).cmdOK); });
        main->mnuOEFFNEN_Click();
        ui::setModalHook({});
        ASSERT_NE(eingabe(), nullptr);
        ASSERT_EQ(eingabe()->txtKEN->text(), "GESAMT");
        QApplication::processEvents();
    }
    static void click(QWidget* w) { clickWindowAt(w, w->rect().center()); }

    // Auswerten/Berechnen chosen by keys with G0's scales at 0, while an
    // administrator's sqlite3 holds the working copy with held (BEGIN
    // IMMEDIATE and a change of its own) and commits once the wait's window
    // shows: the wait came, no box came, the shell committed and the site
    // plan is drawn.
    void berechnenWhileAShellHolds(AdminShell& admin, const char* held)
    {
        main->cnnX()->execute("UPDATE [G0] SET [MX]=0,[MY]=0 WHERE [ID]=1 AND [IDOBJEKT]=11");
        ASSERT_TRUE(admin.run(QByteArray("BEGIN IMMEDIATE; ") + held));
        bool committed = false;
        {
            RealBoxes keine({});
            AtWaitNotice notice([&](QDialog&) { committed = committed || admin.run("COMMIT;"); });
            chooseFromTheMenu(Qt::Key_A, "mnuBERECHNEN");
            QApplication::processEvents();
            EXPECT_TRUE(notice.ran()) << "no wait shown";
            QStringList text;
            for (const RealBoxes::Seen& b : keine.seen())
                text << b.title + ": " + b.text;
            EXPECT_TRUE(text.isEmpty()) << text.join("\n").toStdString();
        }
        EXPECT_TRUE(committed);
        EXPECT_FALSE(AtWaitNotice::anyShown());
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* seite = sub ? qobject_cast<mdiSEITE1*>(sub->widget()) : nullptr;
        ASSERT_NE(seite, nullptr);
        EXPECT_FALSE(seite->picBILD11->primitives().empty());
        EXPECT_TRUE(admin.quit());
    }

    // A second project beside this one, its records renamed (GESAMT2, ...),
    // so that every record can go either way.
    QString anderesProjekt() { return otherProject("UPDATE [E1] SET [KEN]=[KEN] || '2'"); }
    static void waehlen(ui::ListBox* l, const QStringList& labels)
    {
        for (int i = 0; i < l->ListCount(); ++i)
            for (const QString& label : labels)
                if (l->List(i).startsWith(label + " ("))
                    l->setSelected(i, true);
    }
    // The site plan by Neuberechnen, in front.
    mdiSEITE1* lageplan()
    {
        chooseFromTheMenu(Qt::Key_A, "mnuNEUBERECHNEN");
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<mdiSEITE1*>(sub->widget()) : nullptr;
    }
    QStringList seiten() const { return pages(); }

    // A run afresh, made ready as vorher says; the database it names held by
    // an administrator's shell (BEGIN IMMEDIATE, a change not committed).
    // Every row of it as it was.
    QStringList gehalten(const std::function<QString(Schreibbeginn&)>& vorher, QString& db,
                         std::optional<AdminShell>& admin)
    {
        main.reset();
        data::runState() = {};
        EXPECT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        start();
        db = vorher(*this);
        const QStringList zeilen = tablerows::everyRow(db);
        admin.emplace(db);
        EXPECT_TRUE(admin->run("BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x); INSERT INTO [SHELL] VALUES (1);"));
        return zeilen;
    }

    // The text tool over the site plan, a text placed and typed.
    frmTEXT* textWerkzeug()
    {
        plan = lageplan();
        if (!plan)
            return nullptr;
        const QPoint p = plan->picBILD11->mapTo(main.get(), plan->picBILD11->rect().center());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, p);
        main->menuItem(shell::Menuepunkt::mnuTEXT)->trigger();
        QApplication::processEvents();
        auto* t = dynamic_cast<frmTEXT*>(programm.werkzeugkasten().geladen(tools::Art::TEXT));
        if (!t)
            return nullptr;
        // the position, by a drag on the picture
        QTest::mousePress(main->windowHandle(), Qt::LeftButton, {}, p - QPoint(10, 10));
        QTest::mouseMove(main->windowHandle(), p);
        QTest::mouseRelease(main->windowHandle(), Qt::LeftButton, {}, p);
        QTest::mouseClick(t->txtTXT, Qt::LeftButton);
        QTest::keyClicks(t->txtTXT, "Schurf S9");
        QApplication::processEvents();
        return t;
    }

    // A page's settings dialog, OK clicked: it stays open, with what the user set.
    template <class Dialog, class Seite>
    static void einstellungenOk(Seite* seite)
    {
        if (!seite)
            return;
        ui::setModalHook([](QDialog& d) {
            click(static_cast<Dialog&>(d).cmdOK);
            EXPECT_NE(d.result(), QDialog::Accepted);
            d.reject();
        });
        Dialog::ZEIGEN(*seite);
        ui::setModalHook({});
    }

    // A click on a control, near its left end (where an option's circle is).
    static void klick(QWidget* w) { clickWindowAt(w, QPoint(8, w->height() / 2)); }

    // The digitiser over a scan of the project's picture folder, chosen in
    // its list; with zweiteEcke the first reference corner clicked as well.
    mdiEGRAFIK* digitiser(bool zweiteEcke)
    {
        QImage scan(400, 300, QImage::Format_RGB32);
        scan.fill(Qt::white);
        EXPECT_TRUE(QDir().mkpath(QDir(L.projectDir).filePath("GRAFIK")) &&
                    scan.save(QDir(L.projectDir).filePath("GRAFIK/scan.png")));
        main->resize(1500, 1000);
        main->show();
        chooseFromTheMenu(Qt::Key_A, "mnuEINGABEGRAFIK");
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        auto* seite = sub ? qobject_cast<mdiESEITE1*>(sub->widget()) : nullptr;
        if (!seite)
            return nullptr;
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {},
                           seite->picBILD11->mapTo(main.get(), seite->picBILD11->rect().center()));
        QApplication::processEvents();
        sub = main->mdiArea()->activeSubWindow();
        auto* f = sub ? qobject_cast<mdiEGRAFIK*>(sub->widget()) : nullptr;
        if (!f)
            return nullptr;
        klick(f->optEIN[1]);
        f->cboGRAFIK->setFocus();
        chooseInList(main->windowHandle(), f->cboGRAFIK, "scan.png");
        QApplication::processEvents();
        EXPECT_FALSE(f->picEGRAFIK->Picture().isNull());
        const auto ecke = [&](int option, double x, double y) {
            klick(f->optAUSWAHL[option]);
            clickWindowAt(f->picEGRAFIK, QPoint(int(f->picEGRAFIK->width() * x), int(f->picEGRAFIK->height() * y)));
            QApplication::processEvents();
        };
        ecke(0, 0.8, 0.8);
        if (zweiteEcke)
            ecke(1, 0.1, 0.1);
        return f;
    }
    QPointer<mdiEGRAFIK> egrafik;

    QString anderes; // the other project's database
    QPointer<mdiSEITE1> plan;
    QPointer<mdiSEITE2> schnitt;
    QPointer<frmTEXT> text;
    int lfdnr = 0;
};

struct Befehl {
    const char* was;
    // Made ready as the user would; the database that the shell is to hold.
    std::function<QString(Schreibbeginn&)> vorher;
    // The command as the user gives it.
    std::function<void(Schreibbeginn&)> ausfuehren;
    // The window as it was before.
    std::function<void(Schreibbeginn&)> wieVorher;
    const char* titel; // the box's title
};

} // namespace

TEST_F(Schreibbeginn, ACommandWhoseTransactionCannotBeginWritesNothingWhateverTheAnswer)
{
    const Befehl befehle[] = {
        {"a record's OK",
         [](Schreibbeginn& t) {
             t.gesamtOeffnen();
             t.eingabe()->txtKOM->setText("geändert");
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) { t.click(t.main->stbMAIN->Panels(8)); },
         [](Schreibbeginn& t) {
             ASSERT_NE(t.eingabe(), nullptr);
             EXPECT_EQ(t.eingabe()->txtKEN->text(), "GESAMT");
             EXPECT_EQ(t.eingabe()->txtKOM->text(), "geändert");
             EXPECT_TRUE(t.eingabe()->isVisible());
             EXPECT_FALSE(t.main->stbMAIN->Panels(8)->isHidden());
         },
         "OK"},
        {"Neuberechnen", [](Schreibbeginn& t) { return t.L.workingCopy; },
         [](Schreibbeginn& t) { t.chooseFromTheMenu(Qt::Key_A, "mnuNEUBERECHNEN"); },
         [](Schreibbeginn& t) {
             EXPECT_EQ(t.seiten(), QStringList()) << "a page came";
             EXPECT_TRUE(t.main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
         },
         "&Neuberechnen"},
        {"Berechnen", [](Schreibbeginn& t) { return t.L.workingCopy; },
         [](Schreibbeginn& t) { t.chooseFromTheMenu(Qt::Key_A, "mnuBERECHNEN"); },
         [](Schreibbeginn& t) {
             EXPECT_EQ(t.seiten(), QStringList()) << "a page came";
             EXPECT_TRUE(t.main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
         },
         "&Berechnen"},
        {"the plan's settings",
         [](Schreibbeginn& t) {
             t.plan = t.lageplan();
             EXPECT_NE(t.plan, nullptr);
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) { t.einstellungenOk<frmKONTEXT11>(t.plan.data()); },
         [](Schreibbeginn&) {}, "frmKONTEXT11"},
        {"the section's settings",
         [](Schreibbeginn& t) {
             // the record draws its section page too
             t.main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
             t.lageplan();
             for (QMdiSubWindow* w : t.main->mdiArea()->subWindowList())
                 if (auto* s2 = qobject_cast<mdiSEITE2*>(w->widget()))
                     t.schnitt = s2;
             EXPECT_NE(t.schnitt, nullptr);
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) { t.einstellungenOk<frmKONTEXT21>(t.schnitt.data()); },
         [](Schreibbeginn&) {}, "frmKONTEXT21"},
        {"a tool's annotation",
         [](Schreibbeginn& t) {
             t.text = t.textWerkzeug();
             EXPECT_NE(t.text, nullptr);
             EXPECT_FALSE(t.text && t.text->txtXP->Text().isEmpty());
             t.lfdnr = t.text ? t.text->LFDNR() : -1;
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) {
             if (t.text)
                 click(t.text->cmdUEBERNEHMEN);
         },
         [](Schreibbeginn& t) {
             ASSERT_NE(t.text, nullptr);
             EXPECT_TRUE(t.text->isVisible());
             EXPECT_EQ(t.text->txtTXT->Text(), "Schurf S9");
             EXPECT_EQ(t.text->LFDNR(), t.lfdnr);
         },
         "frmTEXT"},
        {"the export of two records",
         [](Schreibbeginn& t) {
             t.anderes = t.anderesProjekt();
             return t.anderes;
         },
         [](Schreibbeginn& t) {
             t.exchange(QFileInfo(t.anderes).path(), [](frmEXPIMP& d) {
                 waehlen(d.lstIMP, {"LAGEPLAN", "NORD"});
                 click(d.cmdEXP);
             });
         },
         [](Schreibbeginn&) {}, "Export/Import"},
        {"the import of two records",
         [](Schreibbeginn& t) {
             t.anderes = t.anderesProjekt();
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) {
             t.exchange(QFileInfo(t.anderes).path(), [](frmEXPIMP& d) {
                 waehlen(d.lstEXP, {"LAGEPLAN2", "NORD2"});
                 click(d.cmdIMP);
             });
         },
         [](Schreibbeginn&) {}, "Export/Import"},
    };
    const QString gesperrt = "ist von einem anderen Benutzer gesperrt.";
    for (const Befehl& b : befehle) {
        SCOPED_TRACE(b.was);
        QString db;
        std::optional<AdminShell> admin;
        const QStringList vorher = gehalten(b.vorher, db, admin);
        int wartet = 0;
        QStringList worauf; // what each wait waited for
        bool losgelassen = false;
        QStringList boxenText;
        {
            // the first wait stopped with a click on Abbrechen; a second one
            // (a write after the failed begin) let through
            AtWaitNotice notice(
                [&](QDialog& d) {
                    worauf << AtWaitNotice::textOf(d);
                    if (++wartet == 1)
                        click(AtWaitNotice::cancelOf(d));
                    else if (!losgelassen)
                        losgelassen = admin->run("ROLLBACK;");
                },
                true);
            // the overwrite question answered Ja, every other box OK (Return)
            const RealBoxes::Action antwort = [](QWidget* box) {
                auto* m = qobject_cast<QMessageBox*>(box);
                if (m && m->text().contains("überschrieben"))
                    RealBoxes::click("Ja")(box);
                else
                    RealBoxes::key(Qt::Key_Return)(box);
            };
            RealBoxes boxen({antwort, antwort, antwort, antwort, antwort, antwort});
            b.ausfuehren(*this);
            QApplication::processEvents();
            QStringList fehler;
            for (const RealBoxes::Seen& s : boxen.seen())
                boxenText << s.title + ": " + s.text;
            for (const RealBoxes::Seen& s : boxen.seen())
                if (!s.text.contains("überschrieben"))
                    fehler << s.title + ": " + s.text;
            ASSERT_EQ(fehler.size(), 1) << fehler.join("\n").toStdString();
            EXPECT_TRUE(fehler[0].startsWith(QString(b.titel) + ": ")) << fehler[0].toStdString();
            EXPECT_TRUE(fehler[0].contains(gesperrt)) << fehler[0].toStdString();
        }
        EXPECT_EQ(wartet, 1) << "a step after the failed begin waited to write: " << worauf.join("\n").toStdString() << " BOXES " << boxenText.join("\n").toStdString();
        EXPECT_FALSE(AtWaitNotice::anyShown());
        if (!losgelassen) {
            EXPECT_TRUE(admin->run("ROLLBACK;"));
        }
        EXPECT_TRUE(admin->quit());
        EXPECT_EQ(tablerows::lines(tablerows::everyRow(db)), tablerows::lines(vorher));
        b.wieVorher(*this);
    }
}

// Berechnen's picture set-up writes the scales it works out as every write
// does: under an administrator's sqlite3 holding the working copy, the
// wait's window comes; the shell's commit lets the write through, the plan
// is drawn with the scales stored, and the shell's change is kept.
TEST_F(Schreibbeginn, BerechnensScalesWaitForAnotherProgramsWriteAndLandAfterIt)
{
    AdminShell admin(L.workingCopy);
    ASSERT_NO_FATAL_FAILURE(berechnenWhileAShellHolds(admin, "CREATE TABLE [SHELL] (x); INSERT INTO [SHELL] VALUES (1);"));
    db::Connection c;
    c.open(L.workingCopy, db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open("SELECT [MX] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11", c);
    ASSERT_FALSE(rs.isEOF());
    EXPECT_NE(rs.field(0).toDouble(), 0.0) << "the scale not stored";
    rs.open("SELECT count(*) FROM [SHELL]", c);
    EXPECT_EQ(rs.field(0).toLong(), 1) << "the shell's change lost";
}

// What Berechnen's drawing reads is what it stores on: the scales an
// administrator's sqlite3 commits while Berechnen waits for the working
// copy's lock (held by the shell, the scales its change) are the ones the
// plan is drawn at and kept: none worked out from the values before them is
// written over them.
TEST_F(Schreibbeginn, BerechnenDrawsAndKeepsTheScalesAnotherProgramCommittedWhileItWaited)
{
    AdminShell admin(L.workingCopy);
    ASSERT_NO_FATAL_FAILURE(berechnenWhileAShellHolds(admin, "UPDATE [G0] SET [MX]=2,[MY]=2 WHERE [ID]=1 AND [IDOBJEKT]=11;"));
    db::Connection c;
    c.open(L.workingCopy, db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open("SELECT [MX],[MY] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11", c);
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.field(0).toDouble(), 2.0);
    EXPECT_EQ(rs.field(1).toDouble(), 2.0);
}

// Record OK asks whether to overwrite before it takes SQLite's write lock:
// another program's write goes through while the question is open, and the
// record is saved after it.
TEST_F(Schreibbeginn, TheOverwriteQuestionComesBeforeTheWriteLock)
{
    gesamtOeffnen();
    eingabe()->txtKOM->setText("geändert");
    AdminShell admin(L.workingCopy);
    bool frei = false;
    {
        RealBoxes boxen({[&](QWidget* box) {
            // the shell does not wait: under the lock its write fails at once
            frei = admin.run("BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x); COMMIT;");
            RealBoxes::click("Ja")(box);
        }});
        click(main->stbMAIN->Panels(8));
        ASSERT_EQ(boxen.seen().size(), 1);
        EXPECT_TRUE(boxen.seen()[0].text.contains("Soll der vorhandene Datensatz GESAMT überschrieben werden?"));
    }
    EXPECT_TRUE(frei) << "another program could not write while the question was open";
    EXPECT_EQ(main->recordInput(), nullptr);
    db::Recordset rs;
    rs.open("SELECT [KOM] FROM [E1] WHERE [KEN]='GESAMT'", *main->cnnX());
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.field(0).toString(), "geändert");
    rs.close();
    rs.open("SELECT count(*) FROM sqlite_master WHERE [name]='SHELL'", *main->cnnX());
    EXPECT_EQ(rs.field(0).toLong(), frei ? 1 : 0);
}

// What record OK looked up before its lock is looked up again under it:
// another program that wrote a record while the save waited for the lock
// keeps it, and the new record takes the next free ID.
TEST_F(Schreibbeginn, RecordOkLooksAgainUnderTheLock)
{
    main->mnuNEU_Click();
    ASSERT_NE(eingabe(), nullptr);
    eingabe()->txtKEN->setText("SUED");
    AdminShell admin(L.workingCopy);
    ASSERT_TRUE(admin.run("BEGIN IMMEDIATE;"));
    bool geschrieben = false;
    {
        AtWaitNotice notice([&](QDialog&) {
            geschrieben = admin.run("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (4,'FREMD',0); COMMIT;");
        });
        click(main->stbMAIN->Panels(8));
        EXPECT_TRUE(notice.ran());
    }
    EXPECT_TRUE(geschrieben);
    EXPECT_EQ(main->recordInput(), nullptr);
    db::Recordset rs;
    rs.open("SELECT [ID],[KEN] FROM [E1] WHERE [ID]>3 ORDER BY [ID]", *main->cnnX());
    QStringList e1;
    for (; !rs.isEOF(); rs.MoveNext())
        e1 << rs.field(0).toString() + "|" + rs.field(1).toString();
    EXPECT_EQ(e1.join(", ").toStdString(), "4|FREMD, 5|SUED");
}

namespace {

// A write made outside a transaction, the command that gives it and what the
// user does in each modal window that comes, in turn (the wait's notice
// aside): the command's own windows and the box of the write.
struct Schreiben {
    const char* was;
    // Made ready as the user would; the database that the shell is to hold.
    std::function<QString(Schreibbeginn&)> vorher;
    std::function<void(Schreibbeginn&)> befehl;
    std::function<std::deque<RealBoxes::Action>(Schreibbeginn&)> fenster;
    // What the command left; whether the run still goes on.
    std::function<void(Schreibbeginn&)> danach;
    const char* titel; // the write's box
    // Where the write's transfer shows boxes of its own: each one's title
    // and a part of its text, in order (else one box titled titel, naming
    // the lock).
    std::vector<std::pair<QString, QString>> boxen = {};
    // The command marks the run changed whatever it wrote (a page opened).
    bool oeffnetSeite = false;
    // The waits shown, each stopped by Escape (one for each picture whose
    // set-up writes); a wait after them is let through.
    int warten = 1;
};

// In the record chooser: Down to the record, Return for its OK.
RealBoxes::Action imWaehler(const QString& ken)
{
    return [ken](QWidget* w) {
        auto* d = qobject_cast<frmAUSWAHL*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        for (int i = 0; i < 10 && d->lstKEN->Text() != ken; ++i)
            QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        ASSERT_EQ(d->lstKEN->Text(), ken);
        // once this action is over: the boxes OK brings are the next ones
        QTimer::singleShot(0, w, [w] { QTest::keyClick(w->windowHandle(), Qt::Key_Return); });
    };
}

// The chooser still open with the user's choice; Escape for its Abbrechen.
RealBoxes::Action nochOffen(const QString& ken, bool* gesehen)
{
    return [ken, gesehen](QWidget* w) {
        auto* d = qobject_cast<frmAUSWAHL*>(w);
        *gesehen = d && d->isVisible() && d->lstKEN->Text() == ken;
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    };
}

} // namespace

// A write outside a transaction that cannot be made (another program holds
// the file: Escape in the wait, OK in the box) ends its command whatever the
// box's answer: a chooser whose choice did not land stays open with it, and
// no later step acts on what the write was to set. The file's tables are
// compared before and after, and a run that wrote nothing asks nothing at
// its end.
TEST_F(Schreibbeginn, AWriteOutsideATransactionThatCannotBeMadeEndsItsCommand)
{
    bool offen = false;
    const auto waehler = [&](const char* menuepunkt, const char* titel, std::function<void(Schreibbeginn&)> danach) {
        return Schreiben{menuepunkt,
                         [](Schreibbeginn& t) { return t.L.workingCopy; },
                         [menuepunkt](Schreibbeginn& t) { t.chooseFromTheMenu(Qt::Key_D, menuepunkt); },
                         [&](Schreibbeginn&) {
                             offen = false;
                             return std::deque<RealBoxes::Action>{imWaehler("NORD"), RealBoxes::key(Qt::Key_Return),
                                                                  nochOffen("NORD", &offen)};
                         },
                         [&, danach](Schreibbeginn& t) {
                             EXPECT_TRUE(offen) << "the chooser did not stay open with NORD";
                             EXPECT_EQ(t.main->stbMAIN->Panels(6)->Text(), "GESAMT");
                             danach(t);
                         },
                         titel};
    };
    const Schreiben faelle[] = {
        waehler("mnuAUSWAHL", "Datei/Auswahl", [](Schreibbeginn&) {}),
        waehler("mnuOEFFNEN", "Datei/Öffnen", [](Schreibbeginn& t) { EXPECT_EQ(t.main->recordInput(), nullptr); }),
        waehler("mnuLOESCHEN", "Datei/Löschen", [](Schreibbeginn&) {}),
        {"the evaluation state the Auswerten menu writes for a record without one",
         [](Schreibbeginn& t) {
             t.main->cnnX()->execute("DELETE FROM [A1] WHERE [ID]=1");
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) {
             t.main->activateWindow();
             QApplication::processEvents();
             QTest::keyClick(t.main->windowHandle(), Qt::Key_A, Qt::AltModifier);
             ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
             // the menu as it shows, then closed
             EXPECT_FALSE(t.main->menuItem(shell::Menuepunkt::mnuBERECHNEN)->isEnabled());
             EXPECT_TRUE(t.main->menuItem(shell::Menuepunkt::mnuNEUBERECHNEN)->isEnabled());
             EXPECT_TRUE(t.main->menuItem(shell::Menuepunkt::mnuEINGABEGRAFIK)->isEnabled());
             QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
             QTest::keyClick(t.main->windowHandle(), Qt::Key_Escape);
         },
         [](Schreibbeginn&) { return std::deque<RealBoxes::Action>{RealBoxes::key(Qt::Key_Return)}; },
         [](Schreibbeginn&) {}, "&Auswerten"},
        {"the digitiser's calibration (nine values of its picture record, then the drawing over the scan)",
         [](Schreibbeginn& t) {
             t.egrafik = t.digitiser(true);
             EXPECT_TRUE(t.egrafik && t.egrafik->optAUSWAHL[4]->isEnabled());
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) {
             if (t.egrafik)
                 klick(t.egrafik->optAUSWAHL[4]);
         },
         [](Schreibbeginn&) { return std::deque<RealBoxes::Action>{RealBoxes::key(Qt::Key_Return)}; },
         [](Schreibbeginn& t) {
             ASSERT_TRUE(t.egrafik);
             // no drawing with the calibration before: back to the choice of a corner
             EXPECT_EQ(t.egrafik->aktuelleFlaeche(), nullptr);
             EXPECT_FALSE(t.egrafik->optAUSWAHL[4]->Value());
         },
         "Eingabe"},
        {"a reference corner of the digitiser's scan", [](Schreibbeginn& t) {
             t.egrafik = t.digitiser(false);
             EXPECT_TRUE(t.egrafik && t.egrafik->BOREF1);
             if (t.egrafik)
                 klick(t.egrafik->optAUSWAHL[1]);
             return t.L.workingCopy;
         },
         [](Schreibbeginn& t) {
             if (t.egrafik)
                 clickWindowAt(t.egrafik->picEGRAFIK, QPoint(20, 15));
         },
         [](Schreibbeginn&) { return std::deque<RealBoxes::Action>{RealBoxes::key(Qt::Key_Return)}; },
         [](Schreibbeginn& t) {
             ASSERT_TRUE(t.egrafik);
             // the corner not taken: the calibration's options stay off
             EXPECT_FALSE(t.egrafik->BOREF2);
             EXPECT_FALSE(t.egrafik->optAUSWAHL[4]->isEnabled());
         },
         "Eingabe"},
        {"the hand-back of the user's row at Beenden", [](Schreibbeginn& t) { return t.L.archivDb; },
         [](Schreibbeginn& t) { t.chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN"); },
         [](Schreibbeginn&) { return std::deque<RealBoxes::Action>{RealBoxes::key(Qt::Key_Return)}; },
         [](Schreibbeginn& t) {
             // the run ends all the same, as a killed run's: its row is
             // taken over by the next start, and nothing is kept
             EXPECT_TRUE(t.main->ended());
             EXPECT_FALSE(sys::fileExists(t.L.workingCopy));
             EXPECT_EQ(t.adminProg(t.L.user), "VELDRANO");
         },
         "VELDRANO"},
    };
    const QString gesperrt = "ist von einem anderen Benutzer gesperrt.";
    for (const Schreiben& f : faelle) {
        SCOPED_TRACE(f.was);
        QString db;
        std::optional<AdminShell> admin;
        const QStringList vorher = gehalten(f.vorher, db, admin);
        // what the run wrote while made ready
        const bool geaendert = main->BOGEAENDERT();
        int wartet = 0;
        bool losgelassen = false;
        QList<RealBoxes::Seen> gesehen;
        {
            // the first wait (each picture's) stopped by Escape; one after
            // them (a write after the refused one) let through, so that it
            // lands and shows
            AtWaitNotice notice(
                [&](QDialog& d) {
                    if (++wartet <= std::max(f.warten, 1))
                        QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
                    else if (!losgelassen)
                        losgelassen = admin->run("ROLLBACK;");
                },
                true);
            RealBoxes boxen(f.fenster(*this));
            f.befehl(*this);
            QApplication::processEvents();
            gesehen = boxen.seen();
            EXPECT_TRUE(boxen.allUsed());
        }
        QStringList text;
        for (const RealBoxes::Seen& s : gesehen)
            text << s.title + ": " + s.text;
        const QString titel = f.titel;
        // the write's box, and no other but the chooser's windows
        int boxenDesSchreibens = 0;
        for (const RealBoxes::Seen& s : gesehen) {
            if (s.text.isEmpty() && s.title == titel)
                continue; // the chooser
            if (!f.boxen.empty()) {
                ASSERT_LT(boxenDesSchreibens, int(f.boxen.size())) << text.join("\n").toStdString();
                const auto& [erwartet, teil] = f.boxen[size_t(boxenDesSchreibens)];
                EXPECT_EQ(s.title, erwartet) << text.join("\n").toStdString();
                EXPECT_TRUE(s.text.contains(teil)) << text.join("\n").toStdString();
            } else {
                EXPECT_EQ(s.title, titel) << text.join("\n").toStdString();
                EXPECT_TRUE(s.text.contains(gesperrt)) << text.join("\n").toStdString();
            }
            ++boxenDesSchreibens;
        }
        if (!f.boxen.empty()) {
            EXPECT_EQ(boxenDesSchreibens, int(f.boxen.size())) << text.join("\n").toStdString();
        }
        if (f.boxen.empty()) {
            EXPECT_EQ(boxenDesSchreibens, 1) << text.join("\n").toStdString();
        }
        EXPECT_EQ(wartet, f.warten) << "a step after the refused write waited to write; " << text.join("\n").toStdString();
        EXPECT_FALSE(AtWaitNotice::anyShown());
        if (!losgelassen) {
            EXPECT_TRUE(admin->run("ROLLBACK;"));
        }
        EXPECT_TRUE(admin->quit());
        EXPECT_EQ(tablerows::lines(tablerows::everyRow(db)), tablerows::lines(vorher));
        f.danach(*this);
        if (main->ended() || geaendert || f.oeffnetSeite)
            continue;
        // nothing written: the end asks nothing (any box fails the test)
        EXPECT_FALSE(main->BOGEAENDERT());
        RealBoxes keine({});
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        EXPECT_TRUE(main->ended());
        EXPECT_TRUE(keine.seen().isEmpty());
    }
}
