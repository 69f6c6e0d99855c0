// The whole road: a record of the sample project evaluated, its pages shown
// and printed, in the program as the user runs it.

#include "ProgramFixture.h"

#include "common/ProgramOutput.h"

#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StatusBar.h"
#include "program/Programm.h"
#include "shell/PageList.h"
#include "shell/mdiAUTOSTART.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

TEST_F(ProgramTest, NeuberechnenShowsTheSitePlanWithTheSectionBehindItAndPrintsBoth)
{
    main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
    main->mnuAUSWERTEN_Click();
    ASSERT_TRUE(main->menuItem(shell::Menuepunkt::mnuNEUBERECHNEN)->isEnabled());
    main->mnuNEUBERECHNEN_Click();
    EXPECT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
    ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(shell::windowName(main->mdiArea()->activeSubWindow()), "mdiSEITE1");
    EXPECT_FALSE(main->stbMAIN->Panels(11)->isHidden());
    EXPECT_TRUE(main->BOGEAENDERT());
    // the main window with the site plan, for a person to look at
    main->resize(1400, 950);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->grab().toImage().save(QStringLiteral(VELDRANO_BIN_DIR "/../program_site_plan.png")));

    // the evaluation is stored: Berechnen is offered now
    main->stbMAIN_PanelClick(15);
    main->mnuAUSWERTEN_Click();
    EXPECT_TRUE(main->menuItem(shell::Menuepunkt::mnuBERECHNEN)->isEnabled());
    main->mnuBERECHNEN_Click();
    EXPECT_EQ(pages().size(), 2);

    // print the section page (page 2 of 2) to a PDF file
    const QString pdf = tmp.filePath("seiten.pdf");
    ui::printer().setOutputFileName(pdf);
    Responder::get().printerPages("", 2, 2);
    main->stbMAIN_PanelClick(11);
    ui::printer().setOutputFileName({});
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(L.project)) << words.left(400).toStdString();
}

// The user clicks "Drucken" in the status bar and chooses "print to file" in
// the print dialog: both pages of the record go into that one file, in order.
TEST_F(ProgramTest, DruckenPrintsBothPagesIntoTheOneFileChosenInThePrintDialog)
{
    main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
    main->mnuAUSWERTEN_Click();
    main->mnuNEUBERECHNEN_Click();
    ASSERT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
    main->showNormal();
    main->resize(1400, 950);
    QCoreApplication::processEvents();
    ui::StatusPanel* drucken = main->stbMAIN->Panels(11);
    ASSERT_FALSE(drucken->isHidden());
    const QPoint at = drucken->mapTo(main.get(), drucken->rect().center());

    const QString pdf = tmp.filePath("druck.pdf");
    Responder::get().printerToFile("", pdf);
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = programOutput("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const QString words =
            programOutput("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        EXPECT_TRUE(words.contains(L.project)) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("Seite %1/2").arg(page))) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("Bearbeiter:"))) << words.toStdString(); // the footer
    }
    // the print as the user gets it, for a person to look at
    const QString gallery = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(QStringLiteral("../gallery/desktop"));
    QDir().mkpath(gallery);
    for (const char* page : {"1", "2"}) {
        const QString png = gallery + "/druck_seite" + page;
        QFile::remove(png + ".png");
        programOutput("pdftoppm", {"-png", "-r", "60", "-f", page, "-l", page, "-singlefile", pdf, png});
        EXPECT_FALSE(QImage(png + ".png").isNull()) << page;
    }

    // Cancel in the print dialog prints nothing, not even to the file chosen before
    QFile::remove(pdf);
    Responder::get().printerCancel("");
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ui::printer().pageCount(), 0);
    ui::printer().setOutputFileName({});
}

// The mouse moved over the pictures as the user moves it: the site plan shows
// the position as a tooltip; the input page has none and says nothing (no Qt
// warning either, which the tests' main would report).
TEST_F(ProgramTest, MouseOverThePicturesShowsThePositionWhereThePageHasOne)
{
    main->showNormal();
    main->resize(1400, 950);
    const auto picture = [&] {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget()->findChild<ui::PictureBox*>(QStringLiteral("picBILD11")) : nullptr;
    };
    const auto moveOver = [](ui::PictureBox* bild) {
        int moves = 0;
        const auto c = QObject::connect(bild, &ui::PictureBox::MouseMove, [&] { ++moves; });
        for (const QPoint at : {QPoint(40, 40), bild->rect().center(), QPoint(bild->width() - 40, 60)})
            QTest::mouseMove(bild, at);
        QObject::disconnect(c);
        return moves;
    };

    main->mnuAUSWERTEN_Click();
    main->mnuEINGABEGRAFIK_Click();
    ASSERT_EQ(pages(), QStringList({"mdiESEITE1"}));
    QCoreApplication::processEvents();
    ui::PictureBox* bild = picture();
    ASSERT_NE(bild, nullptr);
    EXPECT_GT(moveOver(bild), 0);
    EXPECT_EQ(bild->toolTip(), QString());
    main->stbMAIN_PanelClick(15);

    main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
    main->mnuAUSWERTEN_Click();
    main->mnuNEUBERECHNEN_Click();
    ASSERT_EQ(pages(), QStringList({"mdiSEITE1", "mdiSEITE2"}));
    QCoreApplication::processEvents();
    bild = picture();
    ASSERT_NE(bild, nullptr);
    EXPECT_GT(moveOver(bild), 0);
    EXPECT_TRUE(bild->toolTip().contains(QRegularExpression("^RW = -?\\d+,\\d\\d m, HW = -?\\d+,\\d\\d m$")))
        << bild->toolTip().toStdString();
}

TEST_F(ProgramTest, EingabegrafikShowsTheInputPage)
{
    main->mnuAUSWERTEN_Click();
    ASSERT_TRUE(main->menuItem(shell::Menuepunkt::mnuEINGABEGRAFIK)->isEnabled());
    main->mnuEINGABEGRAFIK_Click();
    EXPECT_EQ(pages(), QStringList({"mdiESEITE1"}));
    ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(shell::windowName(main->mdiArea()->activeSubWindow()), "mdiESEITE1");
    EXPECT_FALSE(main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
    main->stbMAIN_PanelClick(15);
    EXPECT_TRUE(pages().isEmpty());
    EXPECT_TRUE(main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled());
}
