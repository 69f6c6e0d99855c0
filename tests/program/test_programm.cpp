// The whole road: a record of the sample project evaluated, its pages shown
// and printed, in the program as the user runs it.

#include "ProgramFixture.h"

#include "platform/ui/Printer.h"
#include "platform/ui/StatusBar.h"
#include "program/Programm.h"
#include "shell/PageList.h"
#include "shell/mdiAUTOSTART.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

TEST_F(ProgramTest, NeuberechnenShowsTheSitePlanWithTheSectionBehindItAndPrintsBoth)
{
    main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
    main->mnuAUSWERTEN_Click();
    ASSERT_TRUE(main->menuItem("mnuNEUBERECHNEN")->isEnabled());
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
    EXPECT_TRUE(main->menuItem("mnuBERECHNEN")->isEnabled());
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

TEST_F(ProgramTest, EingabegrafikShowsTheInputPage)
{
    main->mnuAUSWERTEN_Click();
    ASSERT_TRUE(main->menuItem("mnuEINGABEGRAFIK")->isEnabled());
    main->mnuEINGABEGRAFIK_Click();
    EXPECT_EQ(pages(), QStringList({"mdiESEITE1"}));
    ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(shell::windowName(main->mdiArea()->activeSubWindow()), "mdiESEITE1");
    EXPECT_FALSE(main->menuItem("mnuDATEI")->isEnabled());
    main->stbMAIN_PanelClick(15);
    EXPECT_TRUE(pages().isEmpty());
    EXPECT_TRUE(main->menuItem("mnuDATEI")->isEnabled());
}
