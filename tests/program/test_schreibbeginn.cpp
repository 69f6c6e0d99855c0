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

#include "input/mdiEINGABE.h"
#include "plan/frmKONTEXT11.h"
#include "plan/mdiSEITE1.h"
#include "sections/frmKONTEXT21.h"
#include "sections/mdiSEITE2.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextBox.h"
#include "program/EingabeFenster.h"
#include "shell/frmAUSWAHL.h"
#include "shell/frmEXPIMP.h"
#include "tools/frmTEXT.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

class Schreibbeginn : public ProgramTest {
public:
    using ProgramTest::chooseFromTheMenu;
    using ProgramTest::exchange;
    using ProgramTest::L;
    using ProgramTest::main;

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
        main.reset();
        data::runState() = {};
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        start();
        const QString db = b.vorher(*this);
        const QStringList vorher = tablerows::everyRow(db);

        AdminShell admin(db);
        ASSERT_TRUE(admin.run("BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x); INSERT INTO [SHELL] VALUES (1);"));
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
                        losgelassen = admin.run("ROLLBACK;");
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
            EXPECT_TRUE(admin.run("ROLLBACK;"));
        }
        EXPECT_TRUE(admin.quit());
        EXPECT_EQ(tablerows::lines(tablerows::everyRow(db)), tablerows::lines(vorher));
        b.wieVorher(*this);
    }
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
