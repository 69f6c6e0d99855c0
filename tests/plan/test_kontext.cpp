/*
 * Drives the page-layout dialog frmKONTEXT and checks that what it shows and what its closing does
 * agree with the page. Typically a test loads an mdiESEITE1 page, which the fixture makes the
 * current child window, opens the dialog by a click, changes controls and ends with OK, Enter or
 * Escape. One dialog exists at a time: closing unloads it, after which geladen() gives null and
 * pointers or references taken earlier are dead. Answers to colour dialogs are queued in Responder
 * before the button is pressed, because the click runs the whole dialog.
 */
#include "test_eseite_fixture.h"

#include "plan/mdiSEITE1.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Twips.h"
#include "sections/mdiSEITE2.h"

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using KontextTest = ESeiteTest;

// Two colours that differ from each other, so that a page colour landing on the picture, or the
// reverse, fails a check.
const int32_t kRot = ui::rgbColor(255, 0, 0);
const int32_t kGruen = ui::rgbColor(0, 255, 0);

TEST_F(KontextTest, OpensWithThePageLayout)
{
    mdiESEITE1& s = laden();
    // The arguments are header, numbering, page colour and picture colour, in that order; setting
    // them does not open the dialog.
    s.KONTEXT(true, true, kGruen, kRot);
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    // A click on the picture is no click on the page.
    const auto klick = [](QWidget* w, QPoint p) {
        // Press and release go straight to the widget through sendEvent, so they are handled
        // before the lambda returns and need neither focus nor an event loop.
        QMouseEvent druck(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // On a release the set of buttons still held is empty, hence Qt::NoButton as the second
        // button argument.
        QMouseEvent los(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &druck);
        QCoreApplication::sendEvent(w, &los);
    };
    klick(s.picBILD11, QPoint(20, 20));
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    klick(&s, QPoint(5, 5));
    frmKONTEXT* f = frmKONTEXT::geladen();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    // Not modal: the page stays clickable and another child window can become active while the
    // dialog is open, which later tests rely on.
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Kontextmenü Seite"));
    // The tags carry the page's flags as text, the boxes the same flags as values; both are filled
    // by the click.
    EXPECT_EQ(f->chkBOKF->Tag(), QStringLiteral("1"));
    EXPECT_EQ(f->chkBOKFS->Tag(), QStringLiteral("1"));
    EXPECT_EQ(f->chkBOKF->Value(), 1);
    EXPECT_EQ(f->chkBOKFS->Value(), 1);
    EXPECT_TRUE(f->chkBOKFS->isEnabled());
    EXPECT_EQ(f->cdlFARBEN[0]->Color, kGruen);
    EXPECT_EQ(f->cdlFARBEN[1]->Color, kRot);
    EXPECT_EQ(f->pos(), QPoint(ui::twipsToPixels(1134), ui::twipsToPixels(1984.5)));
    // The controls must also be found by object name; a member of a control array carries its
    // index in brackets.
    EXPECT_EQ(f->findChild<ui::CheckBox*>(QStringLiteral("chkBOKFS")), f->chkBOKFS);
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("cmdFARBEN(1)")), f->cmdFARBEN[1]);
}

TEST_F(KontextTest, RoundTripThroughOk)
{
    mdiESEITE1& s = laden();
    // Taken before the dialog opens, so that the cancelled picture colour can be compared with the
    // page's own at the end.
    const int32_t bildFarbe = s.picBILD11->BackColor();
    s.Form_Click();
    frmKONTEXT& f = *frmKONTEXT::geladen();

    // The answer is matched by the title of the colour dialog: index 0 is the page colour, index 1
    // the picture colour.
    Responder::get().color(QStringLiteral("Seitenfarbe"), kRot);
    f.cmdFARBEN[0]->click();
    EXPECT_EQ(f.cdlFARBEN[0]->Color, kRot);
    // A cancelled colour dialog keeps the colour, without a message.
    Responder::get().colorCancel(QStringLiteral("Pictureboxfarben"));
    f.cmdFARBEN[1]->click();
    EXPECT_EQ(f.cdlFARBEN[1]->Color, bildFarbe);
    // The colour dialog gives nothing back to the boxes.
    EXPECT_EQ(f.chkBOKF->Value(), 1);

    // Header off takes the numbering with it; on again brings it back.
    f.chkBOKF->setValue(0);
    // Clearing the header clears and disables the numbering box, yet its former 1 is remembered
    // and returns with the header.
    EXPECT_EQ(f.chkBOKFS->Value(), 0);
    EXPECT_FALSE(f.chkBOKFS->isEnabled());
    f.chkBOKF->setValue(1);
    EXPECT_EQ(f.chkBOKFS->Value(), 1);
    EXPECT_TRUE(f.chkBOKFS->isEnabled());
    f.chkBOKF->setValue(0);

    f.cmdOK->click();
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr) << "OK closes the dialog";
    EXPECT_FALSE(s.BOKF());
    EXPECT_FALSE(s.BOKFS());
    EXPECT_EQ(s.BackColor(), kRot);
    EXPECT_EQ(s.picBILD11->BackColor(), bildFarbe);
    // The header flag governs only the texts the page draws itself; the picture keeps its own.
    EXPECT_TRUE(texte(s.primitives()).isEmpty());
    EXPECT_FALSE(texte(s.picBILD11->primitives()).isEmpty());

    // Opened again: the page's new layout.
    s.Form_Click();
    frmKONTEXT& g = *frmKONTEXT::geladen();
    EXPECT_EQ(g.chkBOKF->Value(), 0);
    EXPECT_EQ(g.chkBOKFS->Value(), 0);
    EXPECT_EQ(g.cdlFARBEN[0]->Color, kRot);
}

// Numbering on without a header cannot be set by hand, since clearing the header clears the
// numbering too. A page may still hold that pair, and opening the dialog and confirming must hand
// it back as it was.
TEST_F(KontextTest, HeaderOffNumberingOnPassesBothAsTheyWere)
{
    mdiESEITE1& s = laden();
    s.KONTEXT(false, true, kGruen, kRot);
    s.Form_Click();
    frmKONTEXT& f = *frmKONTEXT::geladen();
    EXPECT_EQ(f.chkBOKF->Value(), 0);
    EXPECT_EQ(f.chkBOKFS->Value(), 1);
    EXPECT_FALSE(f.chkBOKFS->isEnabled());
    // Enter is OK.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the dialog itself and not to the OK button, so the dialog has to turn Return
    // into OK.
    QCoreApplication::sendEvent(&f, &enter);
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    EXPECT_FALSE(s.BOKF());
    EXPECT_TRUE(s.BOKFS());
    EXPECT_EQ(s.BackColor(), kGruen);
    EXPECT_EQ(s.picBILD11->BackColor(), kRot);
}

TEST_F(KontextTest, SecondClickWritesTheTagsAgain)
{
    mdiESEITE1& s = laden();
    s.Form_Click();
    frmKONTEXT* f = frmKONTEXT::geladen();
    f->chkBOKF->setValue(0); // not confirmed
    s.KONTEXT(true, false, kGruen, kRot);
    s.Form_Click();
    // A second click reuses the open dialog but refills it from the page, dropping the unconfirmed
    // change. The numbering becomes 0 because the page now says so, not the 1 remembered when the
    // header was cleared.
    EXPECT_EQ(frmKONTEXT::geladen(), f) << "the same dialog, brought forward";
    EXPECT_EQ(f->chkBOKF->Value(), 1);
    EXPECT_EQ(f->chkBOKFS->Value(), 0);
    EXPECT_TRUE(f->chkBOKFS->isEnabled());
    EXPECT_EQ(f->cdlFARBEN[0]->Color, kGruen);
}

TEST_F(KontextTest, AbbrechenAppliesNothing)
{
    mdiESEITE1& s = laden();
    const int32_t farbe = s.BackColor();
    s.Form_Click();
    frmKONTEXT& f = *frmKONTEXT::geladen();
    Responder::get().color(QStringLiteral("Seitenfarbe"), kRot);
    f.cmdFARBEN_Click(0);
    f.chkBOKF->setValue(0);
    // Escape acts as Abbrechen in this dialog: it closes, and neither the chosen red nor the
    // cleared header reaches the page.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &esc);
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    EXPECT_TRUE(s.BOKF());
    EXPECT_EQ(s.BackColor(), farbe);
    EXPECT_TRUE(texte(s.primitives()).contains(QStringLiteral("Datensatz GESAMT")));
}

// The dialog takes its values from the page that was clicked, but OK applies them to the page
// active at that moment. Here the first page's header off, numbering on, green and red end up on
// the second.
TEST_F(KontextTest, OkGoesToThePageActiveThen)
{
    mdiESEITE1& erste = laden();
    mdiESEITE1& zweite = laden();
    erste.KONTEXT(false, true, kGruen, kRot);
    // subWindowList() is in order of creation by default, so front is the first page and back the
    // second.
    bereich->setActiveSubWindow(bereich->subWindowList().front());
    erste.Form_Click();
    bereich->setActiveSubWindow(bereich->subWindowList().back());
    ASSERT_EQ(bereich->currentSubWindow()->widget(), &zweite);
    frmKONTEXT::geladen()->cmdOK_Click();
    EXPECT_FALSE(zweite.BOKF());
    EXPECT_TRUE(zweite.BOKFS());
    EXPECT_EQ(zweite.BackColor(), kGruen);
    EXPECT_EQ(zweite.picBILD11->BackColor(), kRot);
}

TEST_F(KontextTest, OkWithoutAPageActiveDoesNothing)
{
    mdiESEITE1& s = laden();
    const int32_t farbe = s.BackColor();
    const auto kopf = texte(s.primitives());
    s.Form_Click();
    frmKONTEXT* f = frmKONTEXT::geladen();
    f->chkBOKF->setValue(0);
    Responder::get().color(QStringLiteral("Seitenfarbe"), kRot);
    f->cmdFARBEN_Click(0);

    // The start screen (any child window that is not a page) is active.
    auto* start = new QWidget();
    // Only a child window that is not a page matters here; OK must close the dialog and leave the
    // page in the background as it was.
    start->setObjectName(QStringLiteral("mdiAUTOSTART"));
    kind(start);
    f->cmdOK_Click();
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    EXPECT_TRUE(s.BOKF());
    EXPECT_EQ(s.BackColor(), farbe);
    EXPECT_EQ(texte(s.primitives()), kopf);

    // The pages closed while the dialog stayed open: OK does nothing either.
    s.Form_Click();
    f = frmKONTEXT::geladen();
    // The list is returned by value, so deleting the windows does not disturb the loop. The page s
    // is deleted with its window and must not be used afterwards.
    for (QMdiSubWindow* sub : bereich->subWindowList())
        delete sub;
    f->cmdOK_Click();
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
}

TEST_F(KontextTest, EnglishTexts)
{
    // Set before the dialog is made, as its captions are checked straight after laden(). The title
    // of the colour dialog changes with the language too, so the queued answer below needs the
    // English one.
    data::runState().SPRACHE = 1;
    frmKONTEXT& f = frmKONTEXT::laden();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("context menue of page"));
    EXPECT_EQ(f.fraSKALEN->title(), QStringLiteral("page layout"));
    EXPECT_EQ(f.chkBOKF->Caption(), QStringLiteral("draw head and foot line "));
    EXPECT_EQ(f.chkBOKFS->Caption(), QStringLiteral("draw page numbering "));
    EXPECT_EQ(f.cmdFARBEN[0]->text(), QStringLiteral("color of page"));
    EXPECT_EQ(f.cmdABBRECHEN->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(f.cmdOK->text(), QStringLiteral("OK"));
    Responder::get().color(QStringLiteral("color of pictureboxes"), kRot);
    f.cmdFARBEN_Click(1);
    EXPECT_EQ(f.cdlFARBEN[1]->Color, kRot);
}

TEST_F(KontextTest, SitePlanAndSectionPageClicksOpenIt)
{
    mdiSEITE1 plan(dienste);
    mdiSEITE2 schnitt(dienste);
    plan.Form_Click();
    ASSERT_NE(frmKONTEXT::geladen(), nullptr);
    EXPECT_EQ(frmKONTEXT::geladen()->chkBOKF->Tag(), QStringLiteral("1"));
    // Without this the second click would find the dialog of the first and not show that the
    // section page opens one itself.
    delete frmKONTEXT::geladen();
    schnitt.Form_Click();
    ASSERT_NE(frmKONTEXT::geladen(), nullptr);
    EXPECT_EQ(frmKONTEXT::geladen()->cdlFARBEN[1]->Color, schnitt.picBILD21->BackColor());
}

// The user's course on a desktop: the header box changed, a colour chosen in
// the real colour dialog, the focus handed back by the window manager either
// straight to the dialog or first to the main window, OK. What the user set
// in this showing reaches the page, in either direction; only a new click on
// a page outside its picture fills the boxes anew.
TEST_F(KontextTest, HeaderBoxAsSetSurvivesTheColourDialog)
{
    for (const bool kopfVorher : {true, false})
        for (const bool ueberHauptfenster : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "header before " << kopfVorher << ", back through the main window " << ueberHauptfenster);
            mdiESEITE1& s = laden();
            s.KONTEXT(kopfVorher, true, kGruen, kRot);
            QWidget* fenster = s.window();
            // Activation is only requested here and arrives later from the window system, so each
            // request is followed by a wait.
            fenster->windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(fenster));
            QTest::mouseClick(fenster->windowHandle(), Qt::LeftButton, {}, s.mapTo(fenster, QPoint(5, 5)));
            frmKONTEXT* f = frmKONTEXT::geladen();
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            const auto klick = [f](QWidget* w) {
                // Aims 8 pixels from the left edge at half height, where the check mark sits, and
                // passes through the window so that focus changes as with a real mouse.
                QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, w->mapTo(f, QPoint(8, w->height() / 2)));
            };
            klick(f->chkBOKF);
            ASSERT_EQ(f->chkBOKF->Value(), kopfVorher ? 0 : 1);

            // The real colour dialog, confirmed with Enter once it has the focus.
            ui::setDialogHandler({});
            bool bestaetigt = false;
            QTimer wache;
            // The click on the colour button does not return until the colour dialog closes, so
            // the confirmation has to come from a timer running inside that modal loop.
            QObject::connect(&wache, &QTimer::timeout, [&] {
                auto* farben = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                if (!farben || !farben->isActiveWindow() || bestaetigt)
                    return;
                // Set before the key is sent, as events handled during keyClick could fire the
                // timer again and confirm twice.
                bestaetigt = true;
                QTest::keyClick(farben->windowHandle(), Qt::Key_Return);
            });
            wache.start(10);
            klick(f->cmdFARBEN[0]);
            wache.stop();
            Responder::get().hook();
            ASSERT_TRUE(bestaetigt);
            ASSERT_EQ(frmKONTEXT::geladen(), f);

            if (ueberHauptfenster) {
                fenster->windowHandle()->requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(fenster));
            }
            f->windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            // The box must still show the user's change: a header that was on reads 0, one that
            // was off reads 1. Refilling it from the page on activation would undo the click.
            EXPECT_EQ(f->chkBOKF->Value(), kopfVorher ? 0 : 1);
            klick(f->cmdOK);
            EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
            EXPECT_EQ(s.BOKF(), !kopfVorher);
            EXPECT_EQ(texte(s.primitives()).contains(QStringLiteral("Datensatz GESAMT")), !kopfVorher);
            // Carries out pending deferred deletions now, so that nothing left from this round
            // reaches into the next one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

} // namespace
