/*
 * Tests message, input, colour, print and file dialogs in two ways. In the first half a Responder
 * stands in for the user: expectations are queued before the call, each dialog is matched against
 * the next one, and what was shown is logged for checking. In the second half real Qt dialogs
 * open, and RealBoxes runs one prepared action per dialog in the order given; allUsed tells
 * whether all of them ran. The responder and the language set by vb::setEnglish are shared state,
 * so the tests that switch the language set it back to German at their end.
 */
#include "common/ErrorOf.h"
#include "common/RealBoxes.h"
#include "common/Responder.h"

#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace ui;

namespace {

// Makes an action that presses one button of a message box. The button is captured by value
// because the action runs later, when the box is on the screen. A failed ASSERT leaves just the
// lambda, so the test itself goes on and the box is left unclicked.
RealBoxes::Action clickBox(QMessageBox::StandardButton which)
{
    return [which](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->button(which));
        box->button(which)->click();
    };
}

} // namespace

// ---- the responder answers the service ---------------------------------------

TEST(Dialogs, ExpectedMessageBoxIsAnsweredAndLogged)
{
    // The arguments are title, a part of the text, the answer to give and the style.
    // "unterbrochen" is enough to recognise the full sentence shown below.
    Responder::get().message("VELDRANO", "unterbrochen", vbNo, vbYesNo | vbQuestion);
    const int answer = MsgBox("Programm wurde während der Ausführung unterbrochen!", vbYesNo | vbQuestion, "VELDRANO");
    EXPECT_EQ(answer, vbNo);
    // Stops here if nothing was logged, since the next line takes the first entry.
    ASSERT_EQ(Responder::get().shown().size(), 1);
    const Responder::Shown& s = Responder::get().shown()[0];
    EXPECT_EQ(s.kind, DialogKind::Message);
    EXPECT_EQ(s.title, QStringLiteral("VELDRANO"));
    EXPECT_EQ(s.text, QStringLiteral("Programm wurde während der Ausführung unterbrochen!"));
    EXPECT_EQ(s.style, vbYesNo | vbQuestion);
    EXPECT_TRUE(s.expected);
}

TEST(Dialogs, BoxWithoutTitleShowsTheApplicationName)
{
    // An empty text part fits any text, so this expectation hangs on the title, which the call
    // below does not pass.
    Responder::get().message("VELDRANO", "", vbOK, vbOKOnly);
    EXPECT_EQ(MsgBox("Hinweis"), vbOK);
}

// Shows what a box answers when no expectation is queued: Cancel if it has that button, otherwise
// the choice that stands for it.
TEST(Dialogs, UnexpectedBoxFailsTheTestAndIsAnsweredWithCancel)
{
    struct Case {
        int style;
        int answer;
    };
    // The sets without a Cancel button are OK alone, answered with OK, Yes/No with No, and
    // Abort/Retry/Ignore with Abort.
    static const Case cases[] = {
        {vbOKOnly, vbOK}, {vbOKCancel, vbCancel},    {vbYesNoCancel, vbCancel},
        {vbYesNo, vbNo},  {vbRetryCancel, vbCancel}, {vbAbortRetryIgnore, vbAbort},
    };
    static int style = 0;
    static int result = 0;
    for (const Case& c : cases) {
        // The icon bits are added to show that the answer follows from the button set and not from
        // the whole style number.
        style = c.style | vbExclamation;
        // The macro passes if its statement reports exactly one non-fatal failure containing this
        // text, and it keeps that failure from failing the test.
        EXPECT_NONFATAL_FAILURE(result = MsgBox("Datensatz B1 wird gelöscht!", style, "HINWEIS"),
                                "Unexpected message box \"HINWEIS\": \"Datensatz B1 wird gelöscht!\"");
        EXPECT_EQ(result, c.answer) << c.style;
    }
    // Unexpected boxes are logged too, with the flag telling them apart.
    EXPECT_FALSE(Responder::get().shown()[0].expected);
}

TEST(Dialogs, BoxesMustComeInTheStatedOrder)
{
    Responder::get().message("A", "erste", vbOK).message("B", "zweite", vbOK);
    static int result = 0;
    // Box B comes while A is next. It fails, gets the fallback answer and uses up no expectation,
    // so A can still be answered afterwards.
    EXPECT_NONFATAL_FAILURE(result = MsgBox("zweite", vbOKCancel, "B"),
                            "the next box expected is message box \"A\": \"erste\"");
    EXPECT_EQ(result, vbCancel);
    EXPECT_EQ(MsgBox("erste Meldung", vbOKCancel, "A"), vbOK);
    // A is done and B still waits, because its early showing did not count.
    EXPECT_EQ(Responder::get().pending(), 1);
    // verify reports expectations that were never met and empties the queue, as the 0 below shows.
    EXPECT_NONFATAL_FAILURE(Responder::get().verify(), "message box \"B\": \"zweite\" was never shown");
    EXPECT_EQ(Responder::get().pending(), 0);
}

TEST(Dialogs, StyleAndAnswerOfAnExpectationAreChecked)
{
    static int result = 0;
    // The box lacks the expected icon: not the box the test waits for.
    Responder::get().message("HINWEIS", "", vbYes, vbYesNo | vbQuestion);
    // 36 is vbYesNo (4) plus vbQuestion (32). The box without the icon is refused, and the
    // expectation stays queued for the matching box two lines on.
    EXPECT_NONFATAL_FAILURE(result = MsgBox("Frage", vbYesNo, "HINWEIS"), "with style 36");
    EXPECT_EQ(result, vbNo);
    EXPECT_EQ(MsgBox("Frage", vbYesNo | vbQuestion, "HINWEIS"), vbYes);

    // An answer the box cannot give is a fault of the test.
    Responder::get().message("HINWEIS", "", vbYes);
    // This expectation names no style, so the box matches by title; Yes is then found missing from
    // OK/Cancel, and the box gets its fallback, Cancel.
    EXPECT_NONFATAL_FAILURE(result = MsgBox("Frage", vbOKCancel, "HINWEIS"), "has no button Yes");
    EXPECT_EQ(result, vbCancel);
}

TEST(Dialogs, InputBoxAnswerAndCancel)
{
    Responder::get().input("KOPIE", "Bitte bestätigen", "B1,...-1").inputCancel("KOPIE", "Bitte bestätigen");
    // Starts as true so that the first call has to write false.
    bool cancelled = true;
    EXPECT_EQ(InputBox("Bitte bestätigen oder ändern Sie den Dateinamen.", "KOPIE", "B1-1", &cancelled),
              QStringLiteral("B1,...-1"));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Responder::get().shown()[0].defaultText, QStringLiteral("B1-1"));
    // A cancelled box returns an empty string, which equals the result of an emptied input field;
    // the flag alone tells the two apart.
    EXPECT_EQ(InputBox("Bitte bestätigen oder ändern Sie den Dateinamen.", "KOPIE", "B1-1", &cancelled), QString());
    EXPECT_TRUE(cancelled);
}

TEST(Dialogs, RunTimeErrorBoxGoesThroughTheService)
{
    int steps = 0;
    // One box is answered with OK and one with Cancel, in the order in which the steps below raise
    // their errors.
    Responder::get().errorBox("Skalen", "Laufzeitfehler 6\nÜberlauf", true).errorBox("Skalen", "Division", false);
    // The second argument is the start of the message: with error number 6 and its description it
    // gives "Laufzeitfehler 6", a line break and "Überlauf", as expected above.
    vb::Guard g("Skalen", "Laufzeitfehler ");
    // Calling the guard gives something that can be called again, which makes the chain. Step 1
    // raises an error and is answered with OK, step 2 counts, step 3 raises and is cancelled, step
    // 4 no longer runs.
    g([&] { vb::raise(vb::errOverflow); })([&] { ++steps; })([&] { vb::raise(vb::errDivisionByZero); })(
        [&] { ++steps; });
    EXPECT_EQ(steps, 1); // OK went on, Cancel skipped the rest
    EXPECT_TRUE(g.cancelled());
    EXPECT_EQ(Responder::get().shown()[0].style, vbOKCancel | vbExclamation);
}

// ---- the common dialog through the responder ----------------------------------

TEST(CommonDialog, ColourChosenOrKept)
{
    CommonDialog cdl(nullptr, QStringLiteral("cdlFARBEN(0)"));
    cdl.DialogTitle = QStringLiteral("Seitenfarbe");
    cdl.Color = 0xC0C0C0;
    // One choice and two cancellations, since a cancel is tested both without and with
    // CancelError.
    Responder::get().color("Seitenfarbe", 0x00FF00).colorCancel("Seitenfarbe").colorCancel("Seitenfarbe");
    cdl.ShowColor();
    EXPECT_EQ(cdl.Color, 0x00FF00);
    cdl.ShowColor(); // cancelled: unchanged, no error
    EXPECT_EQ(cdl.Color, 0x00FF00);
    cdl.CancelError = true;
    // CancelError turns the same cancellation into an error; the colour chosen earlier stays in
    // either case.
    EXPECT_EQ(errorOf([&] { cdl.ShowColor(); }), vb::errCancel);
    EXPECT_EQ(cdl.Color, 0x00FF00);
}

TEST(CommonDialog, PrintDialogAllPagesRangeAndCancel)
{
    CommonDialog cdl(nullptr, QStringLiteral("cdlDRUCKEN"));
    // ShowPrinter writes its outcome into the same fields it reads its presets from, so they are
    // filled anew before each showing.
    auto setUp = [&] {
        cdl.CancelError = true;
        cdl.Flags = 524308;
        cdl.Min = 1;
        cdl.Max = 3;
        cdl.FromPage = 2;
        cdl.ToPage = 2;
    };
    Responder::get().printerAll("").printerPages("", 2, 3).printerCancel("");

    setUp();
    cdl.ShowPrinter();
    EXPECT_EQ(cdl.Flags, 524308); // all pages, nothing changed
    setUp();
    cdl.ShowPrinter();
    // Choosing a range adds the page-number flag to those already set and writes the chosen pages
    // back; code reading FromPage and ToPage has to look at this flag first.
    EXPECT_EQ(cdl.Flags, 524308 | cdlPDPageNums);
    EXPECT_EQ(cdl.FromPage, 2);
    EXPECT_EQ(cdl.ToPage, 3);
    setUp();
    EXPECT_EQ(errorOf([&] { cdl.ShowPrinter(); }), vb::errCancel);

    // A range the dialog does not offer is a fault of the test.
    Responder::get().printerPages("", 1, 4);
    setUp();
    // Without CancelError a cancelled dialog raises nothing, which leaves the responder's reported
    // failure as the one outcome to check.
    cdl.CancelError = false;
    EXPECT_NONFATAL_FAILURE(cdl.ShowPrinter(), "offers pages 1 to 3, not 1 to 4");
}

TEST(CommonDialog, FileDialogNameAndCancel)
{
    CommonDialog cdl;
    cdl.DialogTitle = QStringLiteral("Öffnen");
    cdl.CancelError = true;
    Responder::get().file("Öffnen", "/projekte/TE0000.00/plan.bmp").fileCancel("Öffnen");
    cdl.ShowOpen();
    EXPECT_EQ(cdl.FileName, QStringLiteral("/projekte/TE0000.00/plan.bmp"));
    // FileTitle is the last part of the chosen path.
    EXPECT_EQ(cdl.FileTitle, QStringLiteral("plan.bmp"));
    // ShowSave draws on the same queue of file expectations as ShowOpen. Its cancellation leaves
    // the name from the earlier dialog in place.
    EXPECT_EQ(errorOf([&] { cdl.ShowSave(); }), vb::errCancel);
    EXPECT_EQ(cdl.FileName, QStringLiteral("/projekte/TE0000.00/plan.bmp"));
}

TEST(CommonDialog, HelpOpensTheHelpFileAtOnce)
{
    CommonDialog cdl;
    cdl.HelpFile = QStringLiteral("/frame/prog/VELDRANO.hlp");
    cdl.HelpCommand = cdlHelpContents;
    cdl.DialogTitle = QStringLiteral("?/Hilfe");
    cdl.ShowHelp();
    // Help opens a file instead of asking something, so it is recorded under opened and leaves the
    // log of shown dialogs empty.
    EXPECT_EQ(Responder::get().opened(), QStringList{QStringLiteral("/frame/prog/VELDRANO.hlp")});
    EXPECT_TRUE(Responder::get().shown().isEmpty());
}

// ---- the real Qt dialogs --------------------------------------------------------

TEST(RealDialogs, MessageBoxButtonsIconAndDefault)
{
    using SB = QMessageBox::StandardButton;
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        SB defaultButton;
    };
    // The default button is counted from the left within the set: number 2 of Yes/No/Cancel is No,
    // number 3 of Abort/Retry/Ignore is Ignore. Without such a flag it is the first button, and an
    // added Help button does not change that.
    const Case cases[] = {
        {vbOKOnly, SB::Ok, QMessageBox::NoIcon, SB::Ok},
        {vbOKCancel | vbExclamation, SB::Ok | SB::Cancel, QMessageBox::Warning, SB::Ok},
        {vbYesNoCancel | vbQuestion | vbDefaultButton2, SB::Yes | SB::No | SB::Cancel, QMessageBox::Question, SB::No},
        {vbYesNoCancel | vbDefaultButton3, SB::Yes | SB::No | SB::Cancel, QMessageBox::NoIcon, SB::Cancel},
        {vbYesNo | vbQuestion | vbMsgBoxHelpButton, SB::Yes | SB::No | SB::Help, QMessageBox::Question, SB::Yes},
        {vbAbortRetryIgnore | vbCritical | vbDefaultButton3, SB::Abort | SB::Retry | SB::Ignore, QMessageBox::Critical,
         SB::Ignore},
        {vbRetryCancel | vbInformation, SB::Retry | SB::Cancel, QMessageBox::Information, SB::Retry},
    };
    for (const Case& c : cases) {
        // The caller owns the box. It is built and inspected but not shown, so no action is needed
        // to close it.
        std::unique_ptr<QMessageBox> box(buildMessageBox("Text", c.style, "Titel"));
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.style;
        EXPECT_EQ(box->icon(), c.icon) << c.style;
        // defaultButton gives a QPushButton and button a QAbstractButton; the cast lets both be
        // compared as the same type.
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(c.defaultButton)) << c.style;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Titel"));
        EXPECT_EQ(box->text(), QStringLiteral("Text"));
    }
}

TEST(RealDialogs, MsgBoxReturnsTheClickedButtonAndHelpKeepsItOpen)
{
    // Three actions for two calls: the first call uses one, the second uses Help and then Yes,
    // because Help opens the help file and does not answer the box.
    RealBoxes real({clickBox(QMessageBox::No), clickBox(QMessageBox::Help), clickBox(QMessageBox::Yes)});
    EXPECT_EQ(MsgBox("Sollen die Änderungen gespeichert werden?", vbYesNoCancel | vbQuestion, "&Beenden"), vbNo);
    EXPECT_EQ(MsgBox("Datenbank hat 12,3 MB erreicht!", vbYesNo | vbQuestion | vbMsgBoxHelpButton, "&Speichern",
                     "/frame/prog/VELDRANO.hlp", 34),
              vbYes);
    EXPECT_TRUE(real.allUsed());
    EXPECT_EQ(Responder::get().opened(), QStringList{QStringLiteral("/frame/prog/VELDRANO.hlp")});
}

TEST(RealDialogs, InputBoxAndColourDialog)
{
    RealBoxes real({
        [](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(d);
            // The preset text is checked before it is replaced; the returned B2 then shows that
            // the answer is read from the dialog and not from the default.
            EXPECT_EQ(d->windowTitle(), QStringLiteral("KOPIE"));
            EXPECT_EQ(d->textValue(), QStringLiteral("B1-1"));
            d->setTextValue(QStringLiteral("B2"));
            d->accept();
        },
        [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
        [](QWidget* w) {
            auto* d = qobject_cast<QColorDialog*>(w);
            ASSERT_TRUE(d);
            // 0x800000 holds 128 in the third byte, which is blue here. Were the bytes not swapped
            // on the way to Qt, this would be a dark red.
            EXPECT_EQ(d->currentColor(), QColor(0, 0, 128));
            d->setCurrentColor(QColor(255, 0, 0));
            d->accept();
        },
        [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
    });
    bool cancelled = true;
    // The actions above are used up in this order: an input accepted, an input cancelled, a colour
    // accepted, a colour cancelled.
    EXPECT_EQ(InputBox("Dateiname", "KOPIE", "B1-1", &cancelled), QStringLiteral("B2"));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(InputBox("Dateiname", "KOPIE", "B1-1", &cancelled), QString());
    EXPECT_TRUE(cancelled);

    CommonDialog cdl;
    cdl.Color = 0x800000; // blue, red in the lowest byte
    cdl.ShowColor();
    EXPECT_EQ(cdl.Color, 0x0000FF);
    cdl.CancelError = true;
    EXPECT_EQ(errorOf([&] { cdl.ShowColor(); }), vb::errCancel);
    EXPECT_TRUE(real.allUsed());
}

TEST(RealDialogs, PrintDialogPresetAndResult)
{
    // The dialog object keeps just a pointer to the printer, so the printer is declared first and
    // outlives it.
    QPrinter printer;
    RealBoxes real({
        [](QWidget* w) {
            auto* d = qobject_cast<QPrintDialog*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->minPage(), 1);
            EXPECT_EQ(d->maxPage(), 3);
            EXPECT_EQ(d->fromPage(), 2);
            EXPECT_EQ(d->toPage(), 2);
            // The page fields are preset to 2 and 2, yet the dialog starts with all pages
            // selected; accepting it like this leaves Flags unchanged below.
            EXPECT_EQ(d->printRange(), QAbstractPrintDialog::AllPages);
            d->accept();
        },
        [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
    });
    CommonDialog cdl;
    cdl.printer = &printer;
    cdl.CancelError = true;
    cdl.Flags = 524308;
    cdl.Min = 1;
    cdl.Max = 3;
    cdl.FromPage = 2;
    cdl.ToPage = 2;
    cdl.ShowPrinter();
    EXPECT_EQ(cdl.Flags, 524308);
    EXPECT_EQ(errorOf([&] { cdl.ShowPrinter(); }), vb::errCancel);
    EXPECT_TRUE(real.allUsed());
}

// The file dialog offers each file type as the program names it; its
// patterns still choose the files shown.
TEST(RealDialogs, FileDialogShowsTheFileTypesAsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty files are enough, as the dialog filters by name. One matches the first filter, one the
    // second and one neither.
    for (const char* name : {"plan.dxf", "liste.txt", "bild.bmp"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Filled by the action while ShowSave is running and compared afterwards, hence the capture by
    // reference.
    QStringList types, files;
    RealBoxes real({[&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(d);
        // fileTypeCombo and listView are object names inside Qt's own file dialog. A native dialog
        // of the desktop has no such children, so the service must use Qt's.
        auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(combo);
        for (int i = 0; i < combo->count(); ++i)
            types << combo->itemText(i);
        auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(view);
        // The file model reads the directory in the background; its rows would often still be
        // missing if they were counted at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000));
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
            files << view->model()->index(i, 0, view->rootIndex()).data().toString();
        // CancelError is off, so rejecting the dialog just ends ShowSave.
        d->reject();
    }});
    CommonDialog cdl;
    cdl.DialogTitle = QStringLiteral("AutoCAD-Export");
    cdl.InitDir = dir.path();
    // The filter is a row of pairs, name then patterns, separated by bars. These four parts make
    // two types, and the name "DXF (*.dxf)" must not be mistaken for a pattern.
    cdl.Filter = QStringLiteral("DXF (*.dxf)|*.dxf|Texte|*.txt;*.csv");
    cdl.ShowSave();
    EXPECT_TRUE(real.allUsed());
    EXPECT_EQ(types.join(QStringLiteral(" | ")).toStdString(), "DXF (*.dxf) | Texte");
    // The first type is active at the start, which leaves plan.dxf of the three files.
    EXPECT_EQ(files.join(QStringLiteral(" | ")).toStdString(), "plan.dxf");
}

// The buttons speak the run's language, whatever the desktop's is.
TEST(RealDialogs, ButtonCaptionsFollowTheRunsLanguage)
{
    using SB = QMessageBox;
    struct Case {
        SB::StandardButton button;
        const char* german;
        const char* english;
    };
    // Cancel and Abort share one German caption but differ in English, so a button has to be found
    // by its role and not by its text.
    const Case cases[] = {
        {SB::Yes, "&Ja", "&Yes"},
        {SB::No, "&Nein", "&No"},
        {SB::Cancel, "Abbrechen", "Cancel"},
        {SB::Abort, "Abbrechen", "Abort"},
        {SB::Retry, "&Wiederholen", "&Retry"},
        {SB::Ignore, "&Ignorieren", "&Ignore"},
        {SB::Help, "&Hilfe", "&Help"},
        {SB::Ok, "OK", "OK"},
    };
    // Together these four styles contain each button of the table at least once.
    const int styles[] = {vbYesNoCancel | vbMsgBoxHelpButton, vbAbortRetryIgnore, vbRetryCancel, vbOKOnly};
    for (bool english : {false, true}) {
        // Set before the box is built, as the captions are given to the buttons at that point.
        vb::setEnglish(english);
        for (const Case& c : cases) {
            for (int style : styles) {
                std::unique_ptr<QMessageBox> box(buildMessageBox("Text", style, "Titel"));
                // button returns null for a button the style does not have; those pairs are
                // skipped.
                if (QAbstractButton* b = box->button(c.button)) {
                    EXPECT_EQ(b->text(), QString::fromUtf8(english ? c.english : c.german)) << c.german;
                }
            }
        }
    }
    // The language outlives this test, and later tests count on German captions.
    vb::setEnglish(false);
}

// A button's letter alone answers the box shown by the service, in the run's
// language; Return and Escape stay with the default button and Cancel.
TEST(RealDialogs, ALetterAloneAnswersTheBox)
{
    // Keys typed into the box; the last one closes it.
    const auto typed = [](QList<Qt::Key> keys) -> RealBoxes::Action {
        // The key list is copied into the action because the table entry or temporary it came from
        // need not live until the box opens.
        return [keys](QWidget* box) {
            for (Qt::Key k : keys)
                QTest::keyClick(box->windowHandle(), k);
            // Waits until the box has gone. If the last key does not close it, the check fails
            // after five seconds.
            EXPECT_TRUE(QTest::qWaitFor([box] { return !box->isVisible(); }, 5000));
        };
    };
    struct Case {
        bool english;
        int style;
        QList<Qt::Key> keys;
        int answer;
    };
    // In a case with two keys the first belongs to the other language and must do nothing; the
    // answer shows that the second key decided. Escape gives Abort where there is no Cancel, even
    // when another button is the default.
    const Case cases[] = {
        {false, vbYesNoCancel | vbQuestion, {Qt::Key_N}, vbNo},
        {false, vbYesNoCancel | vbDefaultButton2, {Qt::Key_J}, vbYes},
        {false, vbYesNo, {Qt::Key_Y, Qt::Key_N}, vbNo}, // Y is no German button's
        {false, vbAbortRetryIgnore, {Qt::Key_W}, vbRetry},
        {false, vbAbortRetryIgnore, {Qt::Key_I}, vbIgnore},
        {false, vbAbortRetryIgnore | vbDefaultButton2, {Qt::Key_Escape}, vbAbort},
        {false, vbOKCancel, {Qt::Key_Return}, vbOK},
        {false, vbOKCancel, {Qt::Key_Escape}, vbCancel},
        {true, vbYesNoCancel | vbQuestion, {Qt::Key_J, Qt::Key_Y}, vbYes},
        {true, vbYesNo | vbDefaultButton1, {Qt::Key_N}, vbNo},
        {true, vbRetryCancel, {Qt::Key_R}, vbRetry},
        {true, vbAbortRetryIgnore, {Qt::Key_I}, vbIgnore},
        {true, vbYesNoCancel, {Qt::Key_Escape}, vbCancel},
    };
    for (const Case& c : cases) {
        vb::setEnglish(c.english);
        // A new set of actions for each case, so a box that took none or too many shows up under
        // its own case.
        RealBoxes real({typed(c.keys)});
        EXPECT_EQ(MsgBox("Sollen die Änderungen gespeichert werden?", c.style, "&Beenden"), c.answer)
            << c.english << " " << c.style << " " << QKeySequence(c.keys.last()).toString().toStdString();
        EXPECT_TRUE(real.allUsed());
    }
    // Help by its letter opens the help and the box stays for the answer.
    vb::setEnglish(false);
    {
        // Two actions for one call: H ends the first showing, as typed waits for the box to
        // vanish, and N answers the box when it is up again.
        RealBoxes real({typed({Qt::Key_H}), typed({Qt::Key_N})});
        EXPECT_EQ(MsgBox("Datenbank hat 12,3 MB erreicht!", vbYesNo | vbMsgBoxHelpButton, "&Speichern",
                         "/frame/prog/VELDRANO.hlp", 34),
                  vbNo);
        EXPECT_TRUE(real.allUsed());
    }
    EXPECT_EQ(Responder::get().opened(), QStringList{QStringLiteral("/frame/prog/VELDRANO.hlp")});
}

// A box of Ja and Nein alone answers only to its buttons: Escape and a close
// from the window's frame leave it open, and its frame offers no close. Every
// other box still takes Escape and the close as its Cancel (or what stands
// for it), and the program's own close (a session's end) closes any box.
TEST(RealDialogs, OnlyAButtonAnswersAYesNoBox)
{
    // The three ways a box can be told to go without a button. They arrive by different paths, and
    // a Yes/No box refuses the first two but obeys the third.
    enum class Request { Escape, FrameClose, ProgramClose };
    struct Case {
        bool english;
        int style;
        Request request;
        bool staysOpen;
        Qt::Key then; // the key that answers a box that stayed open
        int answer;
    };
    // A box that stays open names a key that then answers it. The rest need none: they end with
    // Cancel, with OK if that is the sole button, or with Abort; the Yes/No box closed by the
    // program gives No.
    const Case cases[] = {
        {false, vbYesNo | vbQuestion, Request::Escape, true, Qt::Key_N, vbNo},
        {false, vbYesNo | vbQuestion, Request::FrameClose, true, Qt::Key_J, vbYes},
        {true, vbYesNo | vbDefaultButton2, Request::Escape, true, Qt::Key_Return, vbNo},
        {true, vbYesNo, Request::FrameClose, true, Qt::Key_Y, vbYes},
        {false, vbYesNo | vbQuestion, Request::ProgramClose, false, {}, vbNo},
        {false, vbYesNoCancel, Request::Escape, false, {}, vbCancel},
        {false, vbYesNoCancel, Request::FrameClose, false, {}, vbCancel},
        {false, vbOKCancel, Request::FrameClose, false, {}, vbCancel},
        {false, vbOKOnly, Request::Escape, false, {}, vbOK},
        {false, vbOKOnly, Request::FrameClose, false, {}, vbOK},
        {true, vbRetryCancel, Request::FrameClose, false, {}, vbCancel},
        {false, vbAbortRetryIgnore, Request::FrameClose, false, {}, vbAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.english << " style " << c.style << " request " << int(c.request));
        vb::setEnglish(c.english);
        bool stayed = false;
        Qt::WindowFlags flags;
        RealBoxes real({[&](QWidget* box) {
            // Read while the box still exists, since MsgBox has disposed of it by the time the
            // flags are compared.
            flags = box->windowFlags();
            switch (c.request) {
            case Request::Escape: QTest::keyClick(box->windowHandle(), Qt::Key_Escape); break;
            // as the window manager's request reaches the window
            case Request::FrameClose: {
                // Sent to the native window handle and not to the widget, which sets it apart from
                // the program's own close() below.
                QCloseEvent e;
                QCoreApplication::sendEvent(box->windowHandle(), &e);
                break;
            }
            case Request::ProgramClose: box->close(); break;
            }
            // Lets a close that has been accepted take effect before the box is asked whether it
            // is still visible.
            QCoreApplication::processEvents();
            stayed = box->isVisible();
            // Qt::Key{} means no key. The answer is typed only after the box has been seen to
            // stay.
            if (stayed && c.then != Qt::Key{})
                QTest::keyClick(box->windowHandle(), c.then);
            EXPECT_TRUE(QTest::qWaitFor([box] { return !box->isVisible(); }, 5000));
        }});
        EXPECT_EQ(MsgBox("Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?", c.style, "VELDRANO"),
                  c.answer);
        EXPECT_TRUE(real.allUsed());
        EXPECT_EQ(stayed, c.staysOpen);
        // buttonSet strips icon and default-button bits, so vbYesNo with vbQuestion still counts
        // as a plain Yes/No box. That set alone loses the close button in its frame.
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), buttonSet(c.style) != vbYesNo);
    }
    vb::setEnglish(false);
}
