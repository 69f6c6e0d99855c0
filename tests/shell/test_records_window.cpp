// The record commands with the real record input window.

#include "ShellFixture.h"

#include "program/EingabeFenster.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabControl.h"
#include "shell/frmAUSWAHL.h"

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>

class RecordsWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        frmMAIN::setRecordInputFactory([] { return std::make_unique<EingabeFenster>(); });
        build();
        start();
    }
    void TearDown() override
    {
        frmMAIN::setRecordInputFactory({});
        ShellTest::TearDown();
    }
    mdiEINGABE* window() const
    {
        auto* in = static_cast<EingabeFenster*>(main->recordInput());
        return in ? in->eingabe() : nullptr;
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
    Responder::get().message("OK", "Soll der vorhandene Datensatz GESAMT überschrieben werden?", ui::vbYes);
    main->stbMAIN_PanelClick(8);
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_EQ(e1(1), QStringLiteral("GESAMT|Übersichtslageplan mit Schnitten A-A und B-B|AKT"));
}
