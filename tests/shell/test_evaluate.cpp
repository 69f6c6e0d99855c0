// The Auswerten menu and the page output panels 11 to 13, with pages that
// answer the page protocol.

#include "ShellFixture.h"
#include "common/WindowInput.h"

#include "graphics/clsSEITE.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "shell/PageList.h"
#include "shell/mdiAUTOSTART.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

QStringList g_printed;

// A page as the shell sees it: a picture box and the page protocol; its
// printing is recorded.
class PageUnderTest : public QWidget, public clsSEITE {
public:
    explicit PageUnderTest(const QString& name, const QString& picture)
    {
        setObjectName(name);
        pic = new ui::PictureBox(this);
        pic->setObjectName(picture);
        pic->resize(200, 120);
        pic->setScaleMode(6);
        pic->Line(10, 10, 40, 20, ui::Rgb(0xFF), ui::LineKind::FilledBox);
    }
    void BILD(int16_t, float, float, BildZiel) override {}
    void DRUCKEN() override { g_printed << objectName(); }
    bool SEITEA(std::unique_ptr<clsBILD>, BildZiel, bool) override { return false; }
    void bildschirmNachExport() override {}
    void KONTEXT(bool, bool, int32_t, int32_t) override {}
    void WERKZEUG() override {}
    int16_t SEITE() const override { return 1; }
    bool BOKF() const override { return true; }
    bool BOKFS() const override { return true; }
    ui::PictureBox* pic;
};

} // namespace

class EvaluateTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_printed.clear();
        loads.clear();
        sys::setSleepHook([this](int ms) { sleeps << ms; });
        const std::pair<shell::Page, const char*> kinds[] = {{shell::Page::mdiESEITE1, "mdiESEITE1"},
                                                             {shell::Page::mdiSEITE1, "mdiSEITE1"}};
        for (const auto& [kind, n] : kinds) {
            const QString name = QString::fromLatin1(n);
            teile.pages[kind] = [this, name](frmMAIN& m) {
                loads << name;
                auto* page = new PageUnderTest(name, name == "mdiSEITE2" ? "picBILD21" : "picBILD11");
                QMdiSubWindow* sub = m.mdiArea()->addSubWindow(page);
                sub->hide();
                return sub;
            };
        }
        teile.evaluation = [this](frmMAIN& m) {
            ++evaluations;
            m.cnnX()->execute("INSERT INTO [A2] ([ID]) VALUES (1)");
            return evaluationSucceeds;
        };
        build();
        start();
    }
    void TearDown() override
    {
        sys::setSleepHook({});
        ShellTest::TearDown();
    }
    bool enabled(const char* item) const { return main->menuItem(QString::fromLatin1(item))->isEnabled(); }
    void select(const QString& where)
    {
        main->cnnX()->execute("UPDATE [E1] SET [AKT]=false");
        if (!where.isEmpty())
            main->cnnX()->execute("UPDATE [E1] SET [AKT]=true WHERE " + where);
    }
    QString a1(int id) const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [BONEU],[SAKT] FROM [A1] WHERE [ID]=") + QString::number(id), *main->cnnX());
        if (rs.isEOF())
            return "<none>";
        const vb::Variant sakt = rs.field(1);
        return (rs.field(0).toBool() ? QStringLiteral("pending") : QStringLiteral("done")) +
               " SAKT=" + (sakt.isNull() ? QString() : sakt.toString());
    }
    void openThreePages()
    {
        for (const char* n : {"mdiESEITE1", "mdiSEITE1", "mdiSEITE2"}) {
            auto* page = new PageUnderTest(QString::fromLatin1(n), "picBILD11");
            main->mdiArea()->addSubWindow(page)->show();
        }
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (shell::windowName(sub) == "mdiSEITE1")
                main->mdiArea()->setActiveSubWindow(sub);
    }

    QStringList loads;
    QList<int> sleeps;
    int evaluations = 0;
    bool evaluationSucceeds = true;
};

TEST_F(EvaluateTest, MenuFollowsTheSelectionAndTheEvaluationState)
{
    struct Case {
        const char* name;
        QString where;
        const char* a1Before; // "" no row, else BONEU value
        bool grafik, berechnen, neu;
        const char* a1After;
    };
    const Case cases[] = {
        {"none selected", "", "", false, false, false, "<none>"},
        {"two selected", "[ID] IN (1,2)", "", false, false, false, "<none>"},
        {"one, no A1 row", "[ID]=1", "", true, false, true, "pending SAKT="},
        {"one, evaluated", "[ID]=1", "false", true, true, true, "done SAKT="},
        {"one, pending", "[ID]=1", "true", true, false, true, "pending SAKT="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.where);
        main->cnnX()->execute("DELETE FROM [A1]");
        if (*c.a1Before)
            main->cnnX()->execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (1,%1)").arg(c.a1Before));
        main->mnuAUSWERTEN_Click();
        EXPECT_EQ(enabled("mnuEINGABEGRAFIK"), c.grafik);
        EXPECT_EQ(enabled("mnuBERECHNEN"), c.berechnen);
        EXPECT_EQ(enabled("mnuNEUBERECHNEN"), c.neu);
        EXPECT_FALSE(enabled("mnuMBERECHNEN"));
        EXPECT_EQ(a1(1), c.a1After);
    }
}

TEST_F(EvaluateTest, BerechnenShowsTheSitePlanWithThePagePanels)
{
    main->mnuBERECHNEN_Click();
    EXPECT_EQ(loads, QStringList({"mdiSEITE1"}));
    ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(shell::windowName(main->mdiArea()->activeSubWindow()), "mdiSEITE1");
    for (int i = 10; i <= 15; ++i)
        EXPECT_FALSE(main->stbMAIN->Panels(i)->isHidden()) << i;
    EXPECT_TRUE(sleeps.contains(1500));
    EXPECT_FALSE(main->startScreen()->pgbBERECHNEN->isVisible());
    EXPECT_TRUE(main->BOGEAENDERT());
    EXPECT_FALSE(enabled("mnuDATEI"));

    // a loaded page is not loaded again
    main->mnuBERECHNEN_Click();
    EXPECT_EQ(loads.size(), 1);

    main->stbMAIN_PanelClick(15);
    EXPECT_TRUE(enabled("mnuDATEI"));
}

TEST_F(EvaluateTest, NeuberechnenReplacesTheEvaluationStateAndOpensThePages)
{
    main->cnnX()->execute("DELETE FROM [A1]");
    main->cnnX()->execute("INSERT INTO [A1] ([ID],[BONEU],[SAKT]) VALUES (1,false,3)");
    main->mnuNEUBERECHNEN_Click();
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(loads, QStringList({"mdiSEITE1"}));
    EXPECT_EQ(a1(1), "done SAKT="); // the row was replaced
    EXPECT_TRUE(main->BOGEAENDERT());
}

TEST_F(EvaluateTest, FailedEvaluationLeavesTheWorkingCopyAsItWas)
{
    main->cnnX()->execute("DELETE FROM [A1]");
    main->cnnX()->execute("INSERT INTO [A1] ([ID],[BONEU],[SAKT]) VALUES (1,false,3)");
    main->cnnX()->execute("DELETE FROM [A2]");
    evaluationSucceeds = false;
    main->mnuNEUBERECHNEN_Click();
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(a1(1), "done SAKT=3");
    db::Recordset rs;
    rs.open("SELECT [ID] FROM [A2]", *main->cnnX());
    EXPECT_EQ(rs.RecordCount(), 0); // the evaluation's writes rolled back
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(enabled("mnuDATEI"));
    EXPECT_FALSE(main->startScreen()->pgbBERECHNEN->isVisible());
}

TEST_F(EvaluateTest, PrintUsesTheRangeTheDialogReturns)
{
    openThreePages();
    struct Case {
        const char* name;
        std::function<void()> answer;
        QStringList printed;
    };
    const Case cases[] = {
        {"all", [] { Responder::get().printerAll(""); }, {"mdiESEITE1", "mdiSEITE1", "mdiSEITE2"}},
        {"2 to 3", [] { Responder::get().printerPages("", 2, 3); }, {"mdiSEITE1", "mdiSEITE2"}},
        {"cancel", [] { Responder::get().printerCancel(""); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_printed.clear();
        c.answer();
        main->stbMAIN_PanelClick(11);
        EXPECT_EQ(g_printed, c.printed);
        EXPECT_EQ(main->cdlDRUCKEN->Max, 3);
    }
}

TEST_F(EvaluateTest, ScreenshotGoesIntoTheJpgFolderUnderACheckedName)
{
    openThreePages();
    const QString folder = L.projectsDir + "/" + L.project + "/JPG";
    ASSERT_FALSE(QFileInfo::exists(folder));
    Responder::get().input("KOPIE", "Vorgabe: ", "GESAMT-1");
    main->stbMAIN_PanelClick(12);
    const QString file = folder + "/GESAMT-1.bmp";
    ASSERT_TRUE(QFileInfo::exists(file));
    const QImage shot(file);
    EXPECT_EQ(shot.size(), main->grab().size());

    // names that would leave the folder or are not file names are refused
    for (const char* bad : {"../weg", "a/b", "x:y", ".."}) {
        Responder::get().input("KOPIE", "", QString::fromLatin1(bad));
        Responder::get().message("KOPIE", "darf keinen Ordner", ui::vbOK);
        main->stbMAIN_PanelClick(12);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"GESAMT-1.bmp"}));
    EXPECT_FALSE(QFileInfo::exists(L.projectsDir + "/" + L.project + "/weg.bmp"));

    // an existing file is replaced only when the user says so
    const qint64 before = QFileInfo(file).lastModified().toMSecsSinceEpoch();
    Responder::get().input("KOPIE", "", "GESAMT-1");
    Responder::get().message("KOPIE", "existiert bereits", ui::vbNo);
    main->stbMAIN_PanelClick(12);
    EXPECT_EQ(QFileInfo(file).lastModified().toMSecsSinceEpoch(), before);

    // Cancel writes nothing
    Responder::get().inputCancel("KOPIE", "");
    main->stbMAIN_PanelClick(12);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST_F(EvaluateTest, DocumentHoldsTheActivePagesPictureUnderItsName)
{
    openThreePages();
    QString opened;
    sys::setOpenDocumentHook([&](const QString& p) {
        opened = p;
        return true;
    });
    main->stbMAIN_PanelClick(13);
    sys::setOpenDocumentHook({});
    ASSERT_FALSE(opened.isEmpty());
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.contains("picBILD11\\par"));
    EXPECT_EQ(rtf.count("\\pngblip"), 1);
    f.close();
    QFile::remove(opened);
}

// No program takes the document (none is installed for it): the user is told
// where it was written, and it is there, whole.
TEST_F(EvaluateTest, DocumentNoProgramOpensSaysWhereItWasWritten)
{
    main->show();
    main->mnuBERECHNEN_Click(); // the site plan, and with it the page panels
    ASSERT_EQ(loads, QStringList{"mdiSEITE1"});
    QStringList handed;
    sys::setOpenDocumentHook([&](const QString& p) {
        handed << p;
        return false;
    });
    Responder::get().message("Word", "Kein Programm hat das Dokument geöffnet. Es wurde gespeichert als\n", ui::vbOK,
                             ui::vbOKOnly | ui::vbInformation);
    ui::StatusPanel* panel = main->stbMAIN->Panels(13);
    clickWindowAt(panel, panel->rect().center());
    sys::setOpenDocumentHook({});
    ASSERT_EQ(handed.size(), 1);
    ASSERT_EQ(Responder::get().shown().size(), 1);
    EXPECT_TRUE(Responder::get().shown().at(0).text.endsWith(QDir::toNativeSeparators(handed.at(0))));
    QFile f(handed.at(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.contains("picBILD11\\par"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    f.close();
    QFile::remove(handed.at(0));
}
