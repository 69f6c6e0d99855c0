/*
 * Drives the shell through its main window and compares what the user would then see: status bar
 * texts, menu states, visible pages, and the start screen and about box. The fixture tests call
 * build() and then start(), which hands back the main window; its click handlers are mostly called
 * directly, without simulated mouse input. Page tests add PageUnderTest forms to the MDI area and
 * work with the sub-windows around them. Closed dialogs and pages are destroyed through deferred
 * deletion, so those events are delivered by hand before a test relies on the object being gone.
 */
#include "PageUnderTest.h"
#include "ShellFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Twips.h"
#include "shell/PageList.h"
#include "shell/frmANZEIGEN.h"
#include "shell/frmINFO.h"
#include "shell/mdiAUTOSTART.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

// A path of up to 20 characters is shown whole. A longer one becomes " ... " plus a tail that
// starts at a boundary, so no folder name is cut in the middle.
TEST(ShortenedProjectPath, CutsAtFolderBoundaries)
{
    // Worked example: the last 20 characters of "C:\\Projekte\\Erdbau2003\\Daten" would start
    // inside "Projekte", so the tail begins at the next backslash and has 17 characters. The last
    // folder stays whole even if it is too long: "\\Baugrunduntersuchung_Neubau" has 28.
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:\\Projekte\\Daten", "C:\\Projekte\\Daten"},
        {"C:\\Projekte\\Daten\\Ab", "C:\\Projekte\\Daten\\Ab"},       // 20 characters
        {"C:\\Projekte\\Daten\\Abc", " ... :\\Projekte\\Daten\\Abc"}, // 21: only the first character goes
        {"C:\\Projekte\\Erdbau2003\\Daten", " ... \\Erdbau2003\\Daten"},
        {"C:\\Projekte\\Baugrunduntersuchung_Neubau", " ... \\Baugrunduntersuchung_Neubau"},
        {"/home/anna/Projekte/Erdbau2003/Daten", " ... /Erdbau2003/Daten"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::shortenedProjectPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown)) << c.path;
}

// The panel is filled from the rows of E1 with AKT set: "-" for none, the KEN of a single row with
// its KOM as tooltip, and for several rows the first name plus ",..." with all names in the
// tooltip.
TEST_F(ShellTest, PanelSixShowsTheSelectedRecords)
{
    build();
    frmMAIN& w = start();
    db::Connection& c = *w.cnnX();
    // The rows run in order on one database and build on each other: the third expects NORD still
    // to be the selected record from the second. The last one renames the records so that the
    // expected order B1, B2, C3 can be told from the order in which the CASE names them.
    struct Case {
        const char* sql;
        const char* text;
        const char* tip;
    } cases[] = {
        {"UPDATE [E1] SET [AKT]=false", "-", ""},
        {"UPDATE [E1] SET [AKT]=([KEN]='NORD'), [KOM]=Null", "NORD", ""},
        {"UPDATE [E1] SET [KOM]='Nordteil' WHERE [KEN]='NORD'", "NORD", "Nordteil"},
        {"UPDATE [E1] SET [AKT]=true, [KEN]=CASE [KEN] WHEN 'NORD' THEN 'B2' WHEN 'GESAMT' THEN 'B1' ELSE 'C3' END",
         "B1,...", "B1, B2, C3"},
    };
    for (const Case& k : cases) {
        c.execute(QString::fromUtf8(k.sql));
        // The SQL goes straight to the database, so the panel has to be refreshed by hand before
        // it is read.
        w.DATENSATZANZEIGE();
        EXPECT_EQ(w.stbMAIN->Panels(6)->Text(), QString::fromUtf8(k.text)) << k.sql;
        EXPECT_EQ(w.stbMAIN->Panels(6)->ToolTipText(), QString::fromUtf8(k.tip)) << k.sql;
    }
}

// Output pages that answer the page protocol, each with a scroll bar beside its picture.
class PagesTest : public ShellTest {
protected:
    // Goes through main, so start() must have run. Returns the sub-window, not the form, because
    // the page list and the visibility checks work on sub-windows.
    QMdiSubWindow* page(graphics::Seitentyp typ)
    {
        auto* form = new PageUnderTest(typ);
        // A line edit is enough here: WerkzeugeFollowsTheActiveControl needs a child that can take
        // the focus and is not a PictureBox.
        auto* scroll = new QLineEdit(form);
        scroll->setObjectName("hscBILD");
        QMdiSubWindow* w = main->mdiArea()->addSubWindow(form);
        w->showMaximized();
        return w;
    }
};

TEST_F(PagesTest, PageListTakesTheInputPageFirstThenThePagesAsLoaded)
{
    using graphics::Seitentyp;
    build();
    frmMAIN& w = start();
    QMdiArea* area = w.mdiArea();
    area->setActiveSubWindow(w.startScreenWindow());
    QMdiSubWindow* section = page(Seitentyp::mdiSEITE2);
    // The start screen is also a sub-window of the area, yet it is not listed.
    EXPECT_EQ(shell::pageList(area), (QList<QMdiSubWindow*>{section}));
    // A window that only bears a page's name is no page.
    auto* named = new QWidget;
    named->setObjectName("mdiSEITE1");
    QMdiSubWindow* impostor = area->addSubWindow(named);
    impostor->show();
    QMdiSubWindow* plan = page(Seitentyp::mdiSEITE1);
    // Loaded last on purpose: the list must still put it first, ahead of section and plan, which
    // keep their loading order.
    QMdiSubWindow* input = page(Seitentyp::mdiESEITE1);
    input->hide(); // hidden pages stay in the list
    const QList<QMdiSubWindow*> pages = shell::pageList(area);
    EXPECT_EQ(pages, (QList<QMdiSubWindow*>{input, section, plan}));
    area->setActiveSubWindow(plan);
    // The number is the 1-based place in the list, so plan, third after input and section, gives
    // 3. A window that is not in the list gives 0.
    EXPECT_EQ(shell::activePageNumber(pages, area), 3);
    area->setActiveSubWindow(impostor);
    EXPECT_EQ(shell::activePageNumber(pages, area), 0);
    area->setActiveSubWindow(w.startScreenWindow());
    EXPECT_EQ(shell::activePageNumber(pages, area), 0);
}

TEST_F(PagesTest, SwitcherShowsTheChosenPageAndHidesTheOthers)
{
    build();
    frmMAIN& w = start();
    QMdiSubWindow* plan = page(graphics::Seitentyp::mdiSEITE1);
    QMdiSubWindow* section = page(graphics::Seitentyp::mdiSEITE2);
    w.mdiArea()->setActiveSubWindow(plan);
    w.stbMAIN_PanelClick(10);
    frmANZEIGEN* s = w.pageSwitcher();
    // The dialog is dereferenced from here on, so a null pointer has to end the test.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "Anzeigen");
    EXPECT_EQ(s->lblSEITEN[1]->text(), "2");
    EXPECT_EQ(s->txtSEITE->text(), "1");
    // Validation of the box.
    for (auto [typed, shown] : {std::pair{"5", "2"}, {"0", "1"}, {"a", "1"}, {"2", "2"}}) {
        // Setting the text does not validate it, hence the explicit call. With two pages, 5 comes
        // down to 2, 0 goes up to 1 and a letter gives 1.
        s->txtSEITE->setText(typed);
        s->txtSEITE_Validate();
        EXPECT_EQ(s->txtSEITE->text(), shown) << typed;
    }
    // The box still holds "2" from the last round of the loop, so OK must bring up section, the
    // second page.
    s->cmdOK_Click();
    EXPECT_TRUE(section->isVisible());
    EXPECT_TRUE(section->isMaximized());
    EXPECT_FALSE(plan->isVisible());
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), section);

    // The hidden site plan is still counted and can be brought back.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.stbMAIN_PanelClick(10);
    s = w.pageSwitcher();
    EXPECT_EQ(s->lblSEITEN[1]->text(), "2");
    // The box starts with the active page, which is now section, where the first opening showed 1
    // for plan.
    EXPECT_EQ(s->txtSEITE->text(), "2");
    s->txtSEITE->setText("1");
    s->cmdOK_Click();
    EXPECT_TRUE(plan->isVisible());
    EXPECT_FALSE(section->isVisible());
}

TEST_F(PagesTest, SwitcherEnterWithANumberNamingNoPageStillShowsAPage)
{
    build();
    frmMAIN& w = start();
    QMdiSubWindow* plan = page(graphics::Seitentyp::mdiSEITE1);
    QMdiSubWindow* section = page(graphics::Seitentyp::mdiSEITE2);
    w.stbMAIN_PanelClick(10);
    // Validation is left out here, so cmdOK_Click receives the raw "9" and has to settle on a page
    // itself: the last one, section.
    w.pageSwitcher()->txtSEITE->setText("9");
    w.pageSwitcher()->cmdOK_Click(); // Enter: the box was not left
    EXPECT_TRUE(section->isVisible());
    EXPECT_FALSE(plan->isVisible());
}

TEST_F(PagesTest, SwitcherInEnglishWithTheStartScreenInFrontAndCancel)
{
    build();
    // Set before start() so that the main window and the dialog opened from it both come up in
    // English.
    sys::setLocaleOverride("en", '.');
    frmMAIN& w = start();
    QMdiSubWindow* plan = page(graphics::Seitentyp::mdiSEITE1);
    // The start screen has no page number, which is why the box is expected to be empty further
    // down.
    w.mdiArea()->setActiveSubWindow(w.startScreenWindow());
    w.stbMAIN_PanelClick(10);
    frmANZEIGEN* s = w.pageSwitcher();
    EXPECT_EQ(s->windowTitle(), "Show");
    EXPECT_EQ(s->lblSEITEN[0]->text(), "Available Pages:");
    EXPECT_EQ(s->lblSEITE->text(), "Show Page Nr.: ");
    EXPECT_EQ(s->cmdABBRECHEN->text(), "Cancel");
    EXPECT_EQ(s->txtSEITE->text(), "");
    // Panel 10 again brings the same dialog to the front.
    w.stbMAIN_PanelClick(10);
    EXPECT_EQ(w.pageSwitcher(), s);
    s->cmdABBRECHEN_Click();
    EXPECT_TRUE(plan->isVisible());
    // Closing merely schedules the dialog's deletion. pageSwitcher() is checked for null after the
    // deletion has been carried out.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.pageSwitcher(), nullptr);

    // Esc likewise.
    w.stbMAIN_PanelClick(10);
    ASSERT_NE(w.pageSwitcher(), nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the test does not depend on which window has the keyboard
    // focus.
    QApplication::sendEvent(w.pageSwitcher(), &esc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.pageSwitcher(), nullptr);
    EXPECT_TRUE(plan->isVisible());
}

TEST_F(PagesTest, SwitcherSurvivesAPageClosedWhileItIsOpen)
{
    build();
    frmMAIN& w = start();
    QMdiSubWindow* plan = page(graphics::Seitentyp::mdiSEITE1);
    QMdiSubWindow* section = page(graphics::Seitentyp::mdiSEITE2);
    w.stbMAIN_PanelClick(10);
    section->close();
    // Really destroys the closed page while the switcher is still open. Page 2 of the list it was
    // opened with no longer exists when OK is clicked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.pageSwitcher()->txtSEITE->setText("2");
    w.pageSwitcher()->cmdOK_Click();
    // The other page is hidden all the same, although number 2 has no window left to show.
    EXPECT_FALSE(plan->isVisible());
}

TEST_F(PagesTest, WerkzeugeFollowsTheActiveControl)
{
    build();
    frmMAIN& w = start();
    QAction* tools = w.menuItem(shell::Menuepunkt::mnuWERKZEUGE);
    w.mdiArea()->setActiveSubWindow(w.startScreenWindow());
    // The item's state is worked out when the Extras menu opens, so this handler must run again
    // after every change of focus or tag.
    w.mnuEXTRAS_Click();
    EXPECT_FALSE(tools->isEnabled()); // start screen: no active control

    QMdiSubWindow* plan = page(graphics::Seitentyp::mdiSEITE1);
    w.mdiArea()->setActiveSubWindow(plan);
    auto* pic = plan->findChild<ui::PictureBox*>("picBILD11");
    pic->setFocus();
    w.mnuEXTRAS_Click();
    EXPECT_TRUE(tools->isEnabled());

    plan->findChild<QLineEdit*>("hscBILD")->setFocus();
    w.mnuEXTRAS_Click();
    EXPECT_FALSE(tools->isEnabled()); // not a picture

    pic->setTag("");
    // The line edit held the focus, so it must go back to the picture; otherwise the item would be
    // disabled for the wrong reason.
    pic->setFocus();
    w.mnuEXTRAS_Click();
    EXPECT_FALSE(tools->isEnabled()); // a picture without a number (the digitiser's)

    // only the pictures that keep annotations: 11 and 21, not the digitiser's 10
    for (const char* tag : {"10", "12", "21.5"}) {
        // The focus stays on the picture throughout, so the tag alone decides. "21.5" shows that a
        // number merely close to 21 does not count.
        pic->setTag(tag);
        w.mnuEXTRAS_Click();
        EXPECT_FALSE(tools->isEnabled()) << tag;
    }
    pic->setTag("21");
    w.mnuEXTRAS_Click();
    EXPECT_TRUE(tools->isEnabled());
}

TEST_F(ShellTest, ToolItemsSetTheDrawingToolTag)
{
    build();
    frmMAIN& w = start();
    using graphics::Werkzeugart;
    // Each opener notes the tool at the moment its window is asked for, which proves that the tool
    // is set before the window opens and not after.
    std::vector<std::pair<shell::Window, std::optional<Werkzeugart>>> shown;
    for (shell::Window window : {shell::Window::frmTEXT, shell::Window::frmPOLYGON, shell::Window::frmKREIS})
        teile.windows[window] = [&shown, window](frmMAIN& m) { shown.emplace_back(window, m.werkzeug()); };
    EXPECT_FALSE(w.werkzeug().has_value());
    w.menuItem(shell::Menuepunkt::mnuTEXT)->trigger();
    w.menuItem(shell::Menuepunkt::mnuPOLYGON)->trigger();
    w.menuItem(shell::Menuepunkt::mnuKREIS)->trigger();
    const decltype(shown) expected = {{shell::Window::frmTEXT, Werkzeugart::TEXT},
                                      {shell::Window::frmPOLYGON, Werkzeugart::POLYGON},
                                      {shell::Window::frmKREIS, Werkzeugart::KREIS}};
    EXPECT_EQ(shown, expected);
    // The tool of the last item stays set after its window has been opened.
    EXPECT_EQ(w.werkzeug(), Werkzeugart::KREIS);
}

TEST_F(ShellTest, HelpItemsFollowTheFilesPresent)
{
    build();
    frmMAIN& w = start();
    // Creates an empty file, since its presence is what counts. A failed ASSERT leaves just this
    // lambda, not the whole test.
    auto touch = [&](const QString& name) {
        QFile f(L.programDir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // The files are looked up each time the menu opens, so the handler is called again after new
    // ones appear. Info needs no file and stays enabled.
    w.mnuFRAGEZEICHEN_Click();
    EXPECT_FALSE(w.menuItem(shell::Menuepunkt::mnuHILFE)->isEnabled());
    EXPECT_FALSE(w.menuItem(shell::Menuepunkt::mnuREADME)->isEnabled());
    EXPECT_FALSE(w.menuItem(shell::Menuepunkt::mnuHINWEISE)->isEnabled());
    EXPECT_TRUE(w.menuItem(shell::Menuepunkt::mnuINFO)->isEnabled());
    touch("VELDRANO.hlp");
    touch("VELDRANO_H.doc");
    w.mnuFRAGEZEICHEN_Click();
    EXPECT_TRUE(w.menuItem(shell::Menuepunkt::mnuHILFE)->isEnabled());
    EXPECT_FALSE(w.menuItem(shell::Menuepunkt::mnuREADME)->isEnabled());
    EXPECT_TRUE(w.menuItem(shell::Menuepunkt::mnuHINWEISE)->isEnabled());
    touch("VELDRANO.doc");
    w.mnuFRAGEZEICHEN_Click();
    EXPECT_TRUE(w.menuItem(shell::Menuepunkt::mnuREADME)->isEnabled());

    w.mnuHILFE_Click();
    w.mnuREADME_Click();
    w.mnuHINWEISE_Click();
    // The documents are expected with their full paths and in the order of the clicks.
    EXPECT_EQ(Responder::get().opened(), (QStringList{L.programDir + "/VELDRANO.hlp", L.programDir + "/VELDRANO.doc",
                                                      L.programDir + "/VELDRANO_H.doc"}));
    EXPECT_EQ(w.cdlHILFE->DialogTitle, "?/Hilfe");
}

TEST_F(ShellTest, DocumentThatCannotBeOpenedGivesTheErrorBox)
{
    build();
    frmMAIN& w = start();
    sys::setOpenDocumentHook([](const QString&) { return false; });
    // The expected box is announced before the click that leads to it.
    Responder::get().errorBox("?/ReadMe", "VELDRANO.doc");
    w.mnuREADME_Click();
    QCoreApplication::processEvents(); // the box comes from the event loop
}

TEST_F(ShellTest, StartScreenLayoutAndTexts)
{
    build();
    frmMAIN& w = start();
    mdiAUTOSTART* s = w.startScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(w.startScreenWindow()->isMaximized());
    EXPECT_EQ(s->lblTITEL->text(), "Veldrano");
    EXPECT_EQ(s->lblUNTERTITEL->text(), "");
    EXPECT_EQ(s->lblVERSION->text(), "Version August 2002");
    EXPECT_TRUE(s->lblKOPF[2]->text().startsWith("Vorsitzender: "));
    EXPECT_TRUE(s->lblKOPF[3]->text().startsWith("Telefon: "));
    EXPECT_FALSE(s->pgbBERECHNEN->isVisible());

    // Fixed sizes in twips make the layout predictable: a width of 11760 at left 120 leaves a
    // margin of 120 on the right of 12000 as well. At 15 twips to the pixel, 200 becomes 13 pixels
    // or 195 twips, and 8000 becomes 533 pixels or 7995.
    s->Form_Load(12000, 9000);
    EXPECT_EQ(ui::widthTwips(s->fraKOPF), 11760);
    EXPECT_EQ(ui::leftTwips(s->fraKOPF), 120);
    EXPECT_EQ(ui::widthTwips(s->pgbBERECHNEN), 3000);
    EXPECT_EQ(ui::leftTwips(s->pgbBERECHNEN), 195); // 200 twips, at whole pixels
    EXPECT_EQ(ui::topTwips(s->lblVERSION), 7995);   // 8000 twips, at whole pixels

    // The user cannot close it; panel 15 and the like leave it alone.
    w.startScreenWindow()->close();
    // The close request must be refused: the start screen has to exist still and be visible, not
    // merely hidden.
    EXPECT_NE(w.startScreen(), nullptr);
    EXPECT_TRUE(w.startScreenWindow()->isVisible());
}

TEST(AboutBox, TrademarksAreCutAtTheFirstCommaFromPositionFifty)
{
    const QString fifty(50, 'a');
    EXPECT_EQ(frmINFO::shortTrademarks(fifty), fifty);
    EXPECT_EQ(frmINFO::shortTrademarks(fifty + "bbb"), fifty + "bbb");
    // The comma at position 2 is passed over. The next one, at position 54 (3 + 50 + 1), is where
    // the text is cut.
    EXPECT_EQ(frmINFO::shortTrademarks("x, " + fifty + ", c, d"), "x, " + fifty + ", ...");
    // The boundary case: the comma is itself the 50th character, counted from 1, and already
    // counts.
    const QString commaAt50 = QString(49, 'a') + ", rest";
    EXPECT_EQ(frmINFO::shortTrademarks(commaAt50), QString(49, 'a') + ", ...");
}

TEST_F(ShellTest, AboutBoxInBothLanguages)
{
    build();
    for (const char* lang : {"de", "en"}) {
        sys::setLocaleOverride(lang, '.');
        frmMAIN& w = start();
        const bool en = QString(lang) == "en";
        {
            // The inner block destroys this dialog before the menu item opens another one below.
            frmINFO info(w);
            info.Form_Load();
            EXPECT_EQ(info.windowTitle(), en ? "Info of VELDRANO" : "Info zu VELDRANO");
            EXPECT_EQ(info.lblINFO[0]->text(), "Kestrova");
            EXPECT_EQ(info.lblINFO[1]->text(), "Veldrano");
            EXPECT_EQ(info.lblINFO[2]->text(), "");
            EXPECT_EQ(info.lblINFO[3]->text(), "(VELDRANO.exe)");
            EXPECT_EQ(info.lblINFO[4]->text(), "Version August 2002");
            EXPECT_TRUE(info.lblINFO[6]->text().startsWith(en ? "Program developed by: " : "Programmentwicklung: "));
            EXPECT_TRUE(info.lblGEO[4]->text().startsWith(en ? "Phone: " : "Telefon: "));
            EXPECT_TRUE(info.lblGEO[5]->text().startsWith("Fax: "));
            EXPECT_EQ(info.cmdSCHLIESSEN->text(), en ? "Done" : "Schließen");
            EXPECT_FALSE(info.lblGEO[0]->text().isEmpty());
        }

        // ?/Info shows it modally.
        QString seen;
        // mnuINFO_Click blocks until its dialog closes, so the timer is set first and fires inside
        // the dialog's own event loop. Without the click on the close button the test would hang.
        QTimer::singleShot(0, [&] {
            for (QWidget* m : QApplication::topLevelWidgets())
                if (m->isVisible() && m->objectName() == "frmINFO") {
                    seen = m->objectName();
                    m->findChild<QPushButton*>("cmdSCHLIESSEN")->click();
                }
        });
        w.mnuINFO_Click();
        EXPECT_EQ(seen, "frmINFO");
        w.mnuBEENDEN_Click();
        // The main window has to go before the next round starts a new one in the other language.
        main.reset();
    }
}
