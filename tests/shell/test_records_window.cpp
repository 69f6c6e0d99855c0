// The record commands with the real record input window; its save worked as
// on the desktop.

#include "ShellFixture.h"
#include "common/TableRows.h"

#include "common/RealBoxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "program/EingabeFenster.h"
#include "shell/frmAUSWAHL.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

class RecordsWindowTest : public ShellTest {
protected:
    // The main window's commands, as the program hands them to the record input.
    struct Befehle : input::Hauptbefehle {
        explicit Befehle(RecordsWindowTest& t) : t(t) {}
        void stbMAIN_PanelClick(int n) override { t.main->stbMAIN_PanelClick(n); }
        void mnuBEENDEN_Click() override { t.main->mnuBEENDEN_Click(); }
        void mnuHILFE_Click() override { t.main->mnuHILFE_Click(); }
        RecordsWindowTest& t;
    } befehle{*this};

    void SetUp() override
    {
        ShellTest::SetUp();
        teile.recordInput = [this] { return std::make_unique<EingabeFenster>(befehle); };
        build();
        start();
    }
    void TearDown() override { ShellTest::TearDown(); }
    mdiEINGABE* window() const
    {
        auto* in = static_cast<EingabeFenster*>(main->recordInput());
        return in ? in->eingabe() : nullptr;
    }
    QMdiSubWindow* inputSub() const
    {
        return window() ? qobject_cast<QMdiSubWindow*>(window()->parentWidget()) : nullptr;
    }

    void openGesamt()
    {
        ui::setModalHook([](QDialog& d) { static_cast<frmAUSWAHL*>(&d)->cmdOK->click(); });
        main->mnuOEFFNEN_Click();
        ui::setModalHook({});
        ASSERT_NE(window(), nullptr);
        QCoreApplication::processEvents();
    }

    // A left click at a widget's point, delivered to the main window's QWindow.
    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(main.get(), at));
        QCoreApplication::processEvents();
    }
    void clickPanel(int panel)
    {
        QWidget* p = main->stbMAIN->Panels(panel);
        click(p, p->rect().center());
    }
    // The section tab, then the RW cell of its first data row, then the text.
    void typeIntoSectionRw(const QString& text)
    {
        auto* tabs = window()->SSTab;
        click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
        ui::FlexGrid* grid = window()->msgFLX[0];
        const QRect cell = grid->cellRect(1, 3);
        ASSERT_FALSE(cell.isEmpty());
        click(grid->viewport(), cell.center());
        for (QChar ch : text)
            QTest::keyClick(main->windowHandle(), ch.toLatin1());
        QCoreApplication::processEvents();
    }

    // Every row of E3 in the working copy, as text.
    QStringList sections() const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[I1],[I2],[KEN],[RW],[HW],[H] FROM [E3] ORDER BY [ID],[I1],[I2]"),
                *main->cnnX());
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < 7; ++i)
                row << rs.field(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // The input state: the input window open and in front, panels 8 and 9
    // shown, the three menus disabled.
    void expectInputState()
    {
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), inputSub());
        EXPECT_TRUE(window()->isVisible());
        EXPECT_FALSE(main->stbMAIN->Panels(8)->isHidden());
        EXPECT_FALSE(main->stbMAIN->Panels(9)->isHidden());
        for (shell::Menuepunkt m :
             {shell::Menuepunkt::mnuDATEI, shell::Menuepunkt::mnuAUSWERTEN, shell::Menuepunkt::mnuEXTRAS})
            EXPECT_FALSE(main->menuItem(m)->isEnabled()) << main->menuItem(m)->objectName().toStdString();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && window()->isAncestorOf(focus))
            << (focus ? focus->objectName().toStdString() : std::string("no focus"));
    }
    QString e1(int id) const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [KEN],[KOM],[AKT] FROM [E1] WHERE [ID]=") + QString::number(id), *main->cnnX());
        if (rs.isEOF())
            return QStringLiteral("<none>");
        return rs.field(0).toString() + QLatin1Char('|') + rs.field(1).toString() + QLatin1Char('|') +
               (rs.field(2).toBool() ? QStringLiteral("AKT") : QString());
    }
};

TEST_F(RecordsWindowTest, NewRecordSavedThroughTheWindowOpensAgain)
{
    main->mnuNEU_Click();
    ASSERT_NE(window(), nullptr);
    window()->txtKEN->setText(QStringLiteral("SUED"));
    window()->txtKOM->setText(QStringLiteral("Südteil, Schnitt D-D"));
    main->stbMAIN_PanelClick(8);
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_EQ(e1(4), QStringLiteral("SUED|Südteil, Schnitt D-D|AKT"));
    EXPECT_EQ(e1(1), QStringLiteral("GESAMT|Übersichtslageplan mit Schnitten A-A und B-B|"));
    EXPECT_TRUE(main->BOGEAENDERT());

    ui::setModalHook([](QDialog& d) {
        auto* dlg = static_cast<frmAUSWAHL*>(&d);
        dlg->cmdOK->click(); // SUED is preselected as the current record
    });
    main->mnuOEFFNEN_Click();
    ui::setModalHook({});
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->txtKEN->text(), QStringLiteral("SUED"));
    EXPECT_EQ(window()->txtKOM->text(), QStringLiteral("Südteil, Schnitt D-D"));
    main->stbMAIN_PanelClick(9);
    EXPECT_EQ(main->recordInput(), nullptr);
}

TEST_F(RecordsWindowTest, OpenedSampleRecordSavesBackUnderItsId)
{
    ui::setModalHook([](QDialog& d) { static_cast<frmAUSWAHL*>(&d)->cmdOK->click(); }); // GESAMT
    main->mnuOEFFNEN_Click();
    ui::setModalHook({});
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->txtKEN->text(), QStringLiteral("GESAMT"));
    // the main window with the opened record, for a person to look at
    main->resize(1280, 860);
    QCoreApplication::processEvents();
    const QImage shot = main->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(VELDRANO_BIN_DIR "/../record_input.png")));
    window()->SSTab->setTab(2); // the boreholes grid
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->grab().toImage().save(QStringLiteral(VELDRANO_BIN_DIR "/../record_input_grid.png")));
    Responder::get().wholeMessage("OK", "Soll der vorhandene Datensatz GESAMT überschrieben werden?", ui::vbYes);
    main->stbMAIN_PanelClick(8);
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_EQ(e1(1), QStringLiteral("GESAMT|Übersichtslageplan mit Schnitten A-A und B-B|AKT"));
}

// ---- the save worked on the desktop: a click on the status bar's OK, the real
// boxes answered with keys and clicks sent to their windows --------------------

// A text in a number cell: the data error box and the box after it answer
// the keyboard and the mouse, nothing is stored, and the input goes on.
TEST_F(RecordsWindowTest, DataErrorAtSaveAnswersKeysAndClicksAndStoresNothing)
{
    openGesamt();
    const QStringList before = sections();
    typeIntoSectionRw(QStringLiteral("45123o5"));

    struct Case {
        const char* how;
        RealBoxes::Action answer;
    };
    const Case cases[] = {
        {"Enter (OK)", RealBoxes::key(Qt::Key_Return)},
        {"Esc (Abbrechen)", RealBoxes::key(Qt::Key_Escape)},
        {"Tab, Space (Abbrechen)", RealBoxes::keys({Qt::Key_Tab, Qt::Key_Space})},
        {"click on Abbrechen", RealBoxes::click(QStringLiteral("Abbrechen"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RealBoxes boxes({RealBoxes::key(Qt::Key_Return), // overwrite GESAMT: Ja
                         c.answer, RealBoxes::click(QStringLiteral("OK"))});
        clickPanel(8);
        EXPECT_TRUE(boxes.allUsed());
        ASSERT_EQ(boxes.seen().size(), 3);
        EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("GESAMT überschrieben")));
        EXPECT_EQ(boxes.seen()[1].title, QStringLiteral("Datenfehler"));
        EXPECT_TRUE(boxes.seen()[1].text.contains(QStringLiteral("45123o5")));
        EXPECT_TRUE(boxes.seen()[2].text.contains(QStringLiteral("nicht gespeichert")));
        for (const RealBoxes::Seen& s : boxes.seen())
            EXPECT_TRUE(s.answered) << s.title.toStdString();
        EXPECT_EQ(sections(), before);
        expectInputState();
        EXPECT_FALSE(main->BOGEAENDERT());
    }
}

// "Nein" to the overwrite question leaves the input as it was.
TEST_F(RecordsWindowTest, NoToTheOverwriteQuestionKeepsTheInputInFrontAndTheMenusDisabled)
{
    openGesamt();
    const QStringList before = sections();
    {
        RealBoxes boxes({RealBoxes::click(QStringLiteral("Nein"))});
        clickPanel(8);
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_TRUE(boxes.seen()[0].answered);
    }
    expectInputState();
    EXPECT_EQ(sections(), before);
    EXPECT_EQ(window()->txtKEN->text(), QStringLiteral("GESAMT"));
    EXPECT_FALSE(main->BOGEAENDERT());

    // and the input ends as usual afterwards
    {
        RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
        clickPanel(8);
        EXPECT_TRUE(boxes.allUsed());
    }
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_TRUE(main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
}

// After a save with OK the start screen is there again, as after Abbrechen.
TEST_F(RecordsWindowTest, StartScreenStaysAfterASaveWithOk)
{
    for (int panel : {8, 9}) {
        SCOPED_TRACE(panel);
        openGesamt();
        {
            RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
            clickPanel(panel);
            EXPECT_EQ(boxes.allUsed(), panel == 8);
        }
        EXPECT_EQ(main->recordInput(), nullptr);
        QMdiSubWindow* start = main->startScreenWindow();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->isVisible());
        EXPECT_TRUE(start->widget()->isVisible());
        // it fills the area, as it did before the input
        EXPECT_TRUE(start->isMaximized());
        EXPECT_EQ(start->size(), main->mdiArea()->viewport()->size());
        EXPECT_EQ(main->mdiArea()->subWindowList(), QList<QMdiSubWindow*>({start}));
        EXPECT_TRUE(main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
    }
}

// The record dialog of Datei/Öffnen answered with a click on OK: the input
// window that the command opens after it is the one in front, also once the
// desktop has handed the activation back to the main window.
TEST_F(RecordsWindowTest, InputWindowOpenedAfterTheRecordDialogStaysInFront)
{
    {
        RealBoxes boxes({RealBoxes::click(QStringLiteral("OK"))}); // GESAMT is preselected
        main->mnuOEFFNEN_Click();
        EXPECT_TRUE(boxes.allUsed());
    }
    ASSERT_NE(window(), nullptr);
    // what the desktop does after the dialog: the main window is active again
    main->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window()->txtKEN->text(), QStringLiteral("GESAMT"));
    expectInputState();
}

// Opening a record and saving it without touching anything changes no stored
// value, also one that seven digits cannot show (B3 lies at 4512398.5).
TEST_F(RecordsWindowTest, EveryRecordOpenedAndSavedUntouchedLeavesEveryTableAsItWas)
{
    const QStringList before = tablerows::everyRow(*main->cnnX());
    ASSERT_TRUE(before.contains(QStringLiteral("1|2|B3|<N>|4512398,5|5345829|311")));
    // the record saved last becomes the current one: GESAMT, as in the sample
    const QStringList records = {QStringLiteral("NORD"), QStringLiteral("LAGEPLAN"), QStringLiteral("GESAMT")};
    for (const QString& ken : records) {
        SCOPED_TRACE(ken.toStdString());
        ui::setModalHook([&](QDialog& d) {
            auto* dlg = static_cast<frmAUSWAHL*>(&d);
            for (int i = 0; i < dlg->lstKEN->ListCount(); ++i)
                if (dlg->lstKEN->List(i) == ken)
                    dlg->lstKEN->setListIndex(i);
            dlg->cmdOK->click();
        });
        main->mnuOEFFNEN_Click();
        ui::setModalHook({});
        ASSERT_NE(window(), nullptr);
        ASSERT_EQ(window()->txtKEN->text(), ken);
        // Ctrl+S, as the user saves
        Responder::get().wholeMessage("OK", "Soll der vorhandene Datensatz " + ken + " überschrieben werden?",
                                      ui::vbYes);
        QTest::keyClick(main->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->recordInput() == nullptr; }, 10000));
    }
    EXPECT_EQ(tablerows::lines(tablerows::everyRow(*main->cnnX())), tablerows::lines(before));
}
