// The section page's settings dialog on the sample project: loading, the
// round trip through OK, Abbrechen, and the refusals and guards of OK.

#include "test_seite_fixture.h"

#include "common/GridFit.h"
#include "common/WindowInput.h"
#include "grid/clsFLX.h"
#include "platform/sys/Sys.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Language.h"
#include "sections/frmKONTEXT21.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <ostream>

// Drives the settings dialog through its own handlers and child widgets and checks what reaches
// the database. A test typically opens the dialog over the loaded page with oeffnen(), changes
// controls, ends with OK or Abbrechen, then reads single fields back or compares two stand()
// snapshots of the settings tables. The page's Tag is the second result: "OK" after storing, empty
// after a cancel or a refusal. Message boxes a step will raise are announced to Responder before
// that step runs. Page, connection and dialog live in the fixture, so they must be built and torn
// down in order: page first, dialog over it, dialog gone before the page.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every row of the record's settings, one text per row: what OK may change.
const char* const kTabellen[] = {"G0", "E9_1", "E9_2", "E9_3", "E9_4", "E9_5", "A1", "A2", "A3"};

} // namespace

// Adds the dialog to the page fixture. The page is loaded lazily by oeffnen() or stand(), so a
// test can still change the tables by SQL beforehand and have the page load the changed record.
class Kontext21Test : public SeiteTest {
protected:
    void SetUp() override
    {
        SeiteTest::SetUp();
        // German number forms throughout, as the fixture's run state says.
        sys::setLocaleOverride(QStringLiteral("de"), u',');
    }
    void TearDown() override
    {
        // The dialog was built on a reference to the page, so it has to go before the base class
        // tears the page down.
        dlg.reset();
        // A hook may capture locals of the test body by reference, as the right-click test does;
        // left installed it would outlive them.
        ui::setModalHook({});
        sys::clearLocaleOverride();
        SeiteTest::TearDown();
    }

    // Builds a fresh dialog each time but loads the page only once, so a second call shows what
    // the tables hold now without a new page load. It replaces the dialog of the previous call: a
    // reference returned earlier dangles from then on. Form_Load is called by hand because the
    // dialog is not shown here.
    frmKONTEXT21& oeffnen()
    {
        if (!seite)
            laden();
        dlg = std::make_unique<frmKONTEXT21>(*seite);
        dlg->Form_Load();
        return *dlg;
    }

    // The record's rows of the settings tables, as text, once the page has
    // drawn (its first drawing writes the computed scales into G0).
    std::string stand(int id = 1)
    {
        // Loading here also fixes the moment of the snapshot: what the page's first drawing writes
        // is already in it and cannot pass for a change made by the dialog.
        if (!seite)
            laden();
        QStringList out;
        for (const char* t : kTabellen) {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=%2").arg(QLatin1String(t)).arg(id), *cnn);
            while (!rs.isEOF()) {
                // Each row starts with its table's name, so a difference in a failed comparison
                // can be placed.
                QStringList f{QLatin1String(t)};
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const vb::Variant v = rs.field(i);
                    // Null gets a text of its own, so that a field turning from null to an empty
                    // text, or back, still shows as a change.
                    f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                }
                out << f.join(u'|');
                rs.MoveNext();
            }
        }
        return out.join(u'\n').toStdString();
    }

    // Finds an entry by its exact text, in the number format the list shows: "-1,5" is found,
    // "-1.5" is not. Returns -1 when the text is missing, the same value ListIndex() has when
    // nothing is chosen.
    static int index(const ui::ComboBox& c, const QString& text)
    {
        for (int i = 0; i < c.ListCount(); ++i)
            if (c.List(i) == text)
                return i;
        return -1;
    }

    // Types a value into a grid cell through its engine.
    void eintragen(int grid, int row, int col, const QString& text)
    {
        ui::FlexGrid& g = *dlg->msgFLX[size_t(grid)];
        g.setRow(row);
        g.setCol(col);
        dlg->msgFLX_DblClick(grid);
        dlg->txtFLX[size_t(grid)]->setText(text);
        dlg->txtFLX_KeyPress(grid, 13);
    }

    // Owns the open dialog. It stays allocated after OK or Abbrechen, which is why tests may still
    // ask it for engine() once it has unloaded.
    std::unique_ptr<frmKONTEXT21> dlg;
};

TEST_F(Kontext21Test, LoadShowsTheStoredSettings)
{
    frmKONTEXT21& d = oeffnen();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Kontextmenü Diagramm"));
    EXPECT_EQ(d.SSTab->Tab(), 0);
    EXPECT_EQ(d.SSTab->Tabs(), 7);

    // Sections A-A and B-B, the stored one chosen; both side and point labels on.
    ASSERT_EQ(d.cboSAKT->ListCount(), 2);
    EXPECT_EQ(d.cboSAKT->List(1), QStringLiteral("B-B"));
    EXPECT_EQ(d.cboSAKT->ListIndex(), 0);
    EXPECT_EQ(d.chkBOSNR->Value(), 1);
    EXPECT_EQ(d.chkBOPKTNR->Value(), 1);

    // The candidate lists are the page's tables in the user's number format.
    EXPECT_EQ(d.cboXMIN->ListCount(), 101);
    EXPECT_EQ(d.cboXDIFF->ListCount(), 47);
    EXPECT_EQ(d.cboYMIN->ListCount(), 124);
    EXPECT_EQ(d.cboYDIFF->ListCount(), 49);
    EXPECT_EQ(d.cboYMIN->List(38), QStringLiteral("-1,5"));
    // Stored window 0..160 x 285..320, drawn by the page as 0..200 (160 is no
    // candidate range) and kept so: 0 and the ranges 200 and 35 are entries, 285 is not.
    EXPECT_EQ(d.cboXMIN->Text(), QStringLiteral("0"));
    EXPECT_EQ(d.cboXDIFF->Text(), QStringLiteral("200"));
    EXPECT_EQ(d.cboYMIN->ListIndex(), -1);
    EXPECT_EQ(d.cboYDIFF->Text(), QStringLiteral("35"));
    // the stored scale as it reads back exactly, so that OK keeps it
    EXPECT_EQ(d.txtMX->Text(),
              vb::editText(vb::Variant(
                  wert(QStringLiteral("SELECT [MX] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=21")).toSingle())));

    EXPECT_EQ(d.chkBOKEN[1]->Value(), 1);
    EXPECT_EQ(d.cboSYMBOLE->Text(), QStringLiteral("ÖNORM"));
    EXPECT_EQ(d.cboFARBEN->Text(), QStringLiteral("nat. Farben"));
    EXPECT_EQ(d.txtSM->Text(), QStringLiteral("1"));
    EXPECT_TRUE(d.optBOV[1]->Value());
    EXPECT_EQ(d.txtVMH->Text(), QStringLiteral("10"));
    EXPECT_FALSE(d.txtVMH->isHidden());

    // One grid row per derived row, kinds as text, gauges labelled "KEN,KENMG".
    const ui::FlexGrid& g0 = *d.msgFLX[0];
    // The count is taken from the table rather than written out; heading rows are subtracted
    // because Rows() includes them.
    ASSERT_EQ(g0.Rows() - g0.FixedRows(), anzahl(QStringLiteral("[A2] WHERE [ID]=1")));
    EXPECT_EQ(g0.TextMatrix(1, 3), QStringLiteral("TESKARO"));
    EXPECT_EQ(g0.TextMatrix(4, 3), QStringLiteral("VUNO"));
    // The last of the 16 rows: the first column counts from 0, so grid row 16 carries number 15.
    EXPECT_EQ(g0.TextMatrix(16, 0), QStringLiteral("15"));
    EXPECT_EQ(g0.TextMatrix(16, 3), QStringLiteral("Gangl."));
    EXPECT_EQ(g0.TextMatrix(4, 5), QStringLiteral("-8"));
    const ui::FlexGrid& g1 = *d.msgFLX[1];
    ASSERT_EQ(g1.Rows() - g1.FixedRows(), 3);
    EXPECT_EQ(g1.TextMatrix(3, 4), QStringLiteral("GWM2,Wassermenge"));
    EXPECT_EQ(gridfit::valuesCut(g0), QStringList{});
    EXPECT_EQ(gridfit::valuesCut(g1), QStringList{});
    // The expected label is put together by the database from the same two fields, so the check
    // does not depend on which gauge the sample has in its first row.
    EXPECT_EQ(g1.TextMatrix(1, 4),
              text(QStringLiteral("SELECT [KEN] & ',' & [KENMG] FROM [A3] WHERE [ID]=1 AND [I4]=0")));
    EXPECT_EQ(d.engine(0)->ELST1().list().at(5).toString(), QStringLiteral("VTH"));
    EXPECT_EQ(g0.LeftCol(), 0);
    EXPECT_FALSE(d.engine(0)->EBOH());
}

// Guards against a round trip that rounds or reformats: a value shown in the user's number format
// and read back has to give the very same row text.
TEST_F(Kontext21Test, OkStoresWhatWasLoadedUnchanged)
{
    // The snapshot comes before the dialog is opened, and taking it loads the page, so the scales
    // computed by the first drawing are in both sides of the comparison.
    const std::string vorher = stand();
    frmKONTEXT21& d = oeffnen();
    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
    // The lists without a choice keep the stored window: 0..200 x 285..320.
    EXPECT_EQ(stand(), vorher);

    // Loading again shows the same.
    frmKONTEXT21& d2 = oeffnen();
    EXPECT_EQ(d2.cboXDIFF->Text(), QStringLiteral("200"));
    EXPECT_EQ(d2.cboYMIN->ListIndex(), -1);
    EXPECT_EQ(d2.cboYDIFF->Text(), QStringLiteral("35"));
    EXPECT_EQ(d2.msgFLX[0]->TextMatrix(4, 5), QStringLiteral("-8"));
}

// Changes at least one control for each settings table and then reads every changed field back, so
// a table left out of the storing shows up.
TEST_F(Kontext21Test, OkStoresEveryChange)
{
    frmKONTEXT21& d = oeffnen();
    d.cboSAKT->setListIndex(1);
    d.chkBOSNR->setValue(0);
    d.cboYMIN->setListIndex(index(*d.cboYMIN, QStringLiteral("-1,5")));
    d.cboYDIFF->setListIndex(index(*d.cboYDIFF, QStringLiteral("5")));
    d.cboXDIFF->setListIndex(index(*d.cboXDIFF, QStringLiteral("150")));
    // An emptied scale is stored as null, not as 0; the check on MX below relies on it.
    d.txtMX->setText(QString());
    d.txtMY->setText(QStringLiteral("0,25"));
    d.chkBOKEN[1]->setValue(0);
    d.chkKVV->setValue(0);
    d.cboFARBEN->setListIndex(2);
    d.chkBODAT[2]->setValue(0);
    d.txtSM->setText(QStringLiteral("2,5"));
    d.optBOV[0]->setValue(true);
    d.txtVMV->setText(QStringLiteral("20"));
    d.chkBOWM->setValue(0);
    d.chkBOMS->setValue(0);
    // A fraction typed into this column is cut to a whole number when the editor commits: the cell
    // already reads 12 before OK, and 12 is what reaches VP.
    eintragen(0, 2, 7, QStringLiteral("12,4"));
    eintragen(1, 1, 6, QStringLiteral("30"));
    EXPECT_EQ(d.msgFLX[0]->TextMatrix(2, 7), QStringLiteral("12"));

    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
    const QString g0 = QStringLiteral(" FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=21");
    EXPECT_EQ(wert(QStringLiteral("SELECT [XMIN]") + g0).toDouble(), 0.0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [XMAX]") + g0).toDouble(), 150.0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [YMIN]") + g0).toDouble(), -1.5);
    // The dialog holds a start and a range while the table holds both ends, so the upper end is
    // their sum: -1.5 + 5 = 3.5, and for X 0 + 150 = 150.
    EXPECT_EQ(wert(QStringLiteral("SELECT [YMAX]") + g0).toDouble(), 3.5);
    EXPECT_TRUE(wert(QStringLiteral("SELECT [MX]") + g0).isNull());
    EXPECT_FLOAT_EQ(wert(QStringLiteral("SELECT [MY]") + g0).toSingle(), 0.25f);
    EXPECT_EQ(text(QStringLiteral("SELECT [SAKT] & '|' & [BOSNR] & '|' & [BOPKTNR] FROM [A1] WHERE [ID]=1")),
              QStringLiteral("1|0|1"));
    // The borehole label switch is stored like the others.
    EXPECT_EQ(
        text(QStringLiteral("SELECT [BOKEN] & '|' & [KVV] & '|' & [VV] & '|' & [FARBEN] FROM [E9_1] WHERE [ID]=1")),
        QStringLiteral("0|0|1|2"));
    EXPECT_EQ(text(QStringLiteral("SELECT [BODAT] FROM [E9_2] WHERE [ID]=1")), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(wert(QStringLiteral("SELECT [SM] FROM [E9_2] WHERE [ID]=1")).toSingle(), 2.5f);
    EXPECT_EQ(text(QStringLiteral("SELECT [BOV] FROM [E9_3] WHERE [ID]=1")), QStringLiteral("0"));
    EXPECT_EQ(wert(QStringLiteral("SELECT [VMV] FROM [E9_3] WHERE [ID]=1")).toSingle(), 20.0f);
    EXPECT_EQ(text(QStringLiteral("SELECT [BOWM] FROM [E9_4] WHERE [ID]=1")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT [BOMS] FROM [E9_5] WHERE [ID]=1")), QStringLiteral("0"));
    // Grid row 2 is the A2 row with I3=1, and grid row 1 below is the A3 row with I4=0.
    EXPECT_EQ(text(QStringLiteral("SELECT [VP] FROM [A2] WHERE [ID]=1 AND [I3]=1")), QStringLiteral("12"));
    EXPECT_EQ(text(QStringLiteral("SELECT [ZM] FROM [A3] WHERE [ID]=1 AND [I4]=0")), QStringLiteral("30"));
    // The row counts must not change: OK updates the derived rows and neither adds nor drops one.
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 16);
    EXPECT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 3);
}

TEST_F(Kontext21Test, AbbrechenAndEscStoreNothing)
{
    const std::string vorher = stand();
    // Runs the same edits twice, first left by the button, then by Esc. Both must end alike.
    for (bool taste : {false, true}) {
        frmKONTEXT21& d = oeffnen();
        d.chkBOKEN[1]->setValue(0);
        d.txtSM->setText(QStringLiteral("7"));
        d.cboXMIN->setListIndex(3);
        eintragen(0, 1, 5, QStringLiteral("4"));
        // A leftover text in Tag makes the check meaningful: only a cancel that really clears it
        // leaves it empty.
        seite->setTag(QStringLiteral("alt"));
        if (taste) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The key goes to a text box, not to the dialog, because that is where the focus would
            // be; it must still close the dialog from there.
            QCoreApplication::sendEvent(d.txtSM, &esc);
        } else {
            d.cmdABBRECHEN_Click();
        }
        EXPECT_EQ(seite->Tag(), QString()) << taste;
        EXPECT_EQ(d.engine(0), nullptr) << "unloaded";
        EXPECT_EQ(stand(), vorher) << taste;
    }
}

// Editing, clicking and scrolling in the grids runs handlers that could refill or reset other
// controls. The axis lists are set first, and their choices must survive all of it and reach the
// table.
TEST_F(Kontext21Test, GridActionsKeepTheAxisChoices)
{
    frmKONTEXT21& d = oeffnen();
    d.cboXMIN->setListIndex(index(*d.cboXMIN, QStringLiteral("10")));
    d.cboYDIFF->setListIndex(index(*d.cboYDIFF, QStringLiteral("50")));
    d.msgFLX[0]->setRow(1);
    d.msgFLX[0]->setCol(6);
    d.msgFLX_DblClick(0);
    d.msgFLX_Click(0);
    // The typed character opens the editor with itself as content, and Enter in the editor then
    // commits it, so the cell ends up as 3.
    d.msgFLX_KeyPress(0, '3');
    d.txtFLX_KeyPress(0, 13);
    d.msgFLX_Scroll(0);
    d.msgFLX_Scroll(1);
    EXPECT_EQ(d.msgFLX[0]->TextMatrix(1, 6), QStringLiteral("3"));
    EXPECT_EQ(d.cboXMIN->Text(), QStringLiteral("10"));
    EXPECT_EQ(d.cboYDIFF->Text(), QStringLiteral("50"));

    d.cmdOK_Click();
    const QString g0 = QStringLiteral(" FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=21");
    // XMIN chosen, its range kept (200, as the page drew it); YMIN kept (285), its range chosen.
    EXPECT_EQ(wert(QStringLiteral("SELECT [XMIN]") + g0).toDouble(), 10.0);
    // The kept range is added to the newly chosen start: 10 + 200 = 210. For Y the kept start
    // takes the new range: 285 + 50 = 335.
    EXPECT_EQ(wert(QStringLiteral("SELECT [XMAX]") + g0).toDouble(), 210.0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [YMIN]") + g0).toDouble(), 285.0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [YMAX]") + g0).toDouble(), 335.0);
}

// Both ways into the editor, double click and typing a character, have to respect the locked
// columns: the kind in grid 0 and column 5 in grid 1.
TEST_F(Kontext21Test, NonEditableColumnsOpenNoEditor)
{
    frmKONTEXT21& d = oeffnen();
    d.msgFLX[0]->setRow(2);
    d.msgFLX[0]->setCol(3);
    d.msgFLX_DblClick(0);
    d.msgFLX_KeyPress(0, 'x');
    EXPECT_TRUE(d.txtFLX[0]->isHidden());
    d.msgFLX[1]->setRow(1);
    d.msgFLX[1]->setCol(5);
    d.msgFLX_DblClick(1);
    EXPECT_TRUE(d.txtFLX[1]->isHidden());
    EXPECT_EQ(d.msgFLX[0]->TextMatrix(2, 3), QStringLiteral("TESKARO"));
}

// Enter moves on through the cells, and on the very last one there is nowhere to go. The rows
// mirror derived table rows, so the grid must not grow one of its own.
TEST_F(Kontext21Test, EnterOnTheLastCellAppendsNoRow)
{
    frmKONTEXT21& d = oeffnen();
    for (int i = 0; i < 2; ++i) {
        ui::FlexGrid& g = *d.msgFLX[size_t(i)];
        const int rows = g.Rows();
        g.setRow(rows - 1);
        g.setCol(g.Cols() - 1);
        d.msgFLX_KeyPress(i, 13);
        // The handler has just been called directly; now a real key event goes through the widget,
        // since the grid's own key handling could append a row as well.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(&g, &enter);
        EXPECT_EQ(g.Rows(), rows) << i;
    }
    d.cmdOK_Click();
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 16);
    EXPECT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 3);
}

TEST_F(Kontext21Test, ScalesNotAboveZeroAreRefused)
{
    // One case: the change to make, a part of the expected message, and the tab that must come to
    // the front so the user sees the field at fault.
    struct Fall {
        const char* name;
        std::function<void(frmKONTEXT21&)> setzen;
        const char* meldung; // empty: accepted
        int tab;
    };
    const Fall faelle[] = {
        {"SM 0", [](frmKONTEXT21& d) { d.txtSM->setText(QStringLiteral("0")); }, "Schlagmaßstab", 2},
        {"SM leer", [](frmKONTEXT21& d) { d.txtSM->setText(QString()); }, "Schlagmaßstab", 2},
        {"SM negativ", [](frmKONTEXT21& d) { d.txtSM->setText(QStringLiteral("-1")); }, "Schlagmaßstab", 2},
        {"SM Text", [](frmKONTEXT21& d) { d.txtSM->setText(QStringLiteral("abc")); }, "Schlagmaßstab", 2},
        {"VMH 0", [](frmKONTEXT21& d) { d.txtVMH->setText(QStringLiteral("0")); }, "Horizontalinklinometer", 3},
        {"VMV 0", [](frmKONTEXT21& d) { d.txtVMV->setText(QStringLiteral("0")); }, "Vertikalinklinometer", 3},
        {"ZM 0", [](frmKONTEXT21& d) { d.msgFLX[1]->setTextMatrix(2, 6, QStringLiteral("0")); },
         "Zeitmaßstab ZM der Ganglinie GWM2,Porenwasserdruck", 5},
        {"QM 0 bei Wassermenge", [](frmKONTEXT21& d) { d.msgFLX[1]->setTextMatrix(3, 7, QStringLiteral("0")); },
         "Wassermengenmaßstab QM der Ganglinie GWM2,Wassermenge", 5},
        // Accepted: the quantity scale of a water level, and a hidden displacement scale.
        {"QM 0 bei Wasserstand", [](frmKONTEXT21& d) { d.msgFLX[1]->setTextMatrix(1, 7, QStringLiteral("0")); }, "", 0},
        {"VMH 0 ohne Horizontal",
         [](frmKONTEXT21& d) {
             d.chkBOHINC->setValue(0);
             d.txtVMH->setText(QStringLiteral("0"));
         },
         "", 0},
    };
    laden();
    // Refused cases come first and leave the tables alone; accepted ones do store. The snapshot is
    // therefore taken anew for each case.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string vorher = stand();
        seite->setTag(QString());
        frmKONTEXT21& d = oeffnen();
        // The vertical scale is only checked while its box is on, so without this the "VMV 0" case
        // would not be refused.
        d.chkBOVINC->setValue(1);
        // A harmless second change in every case. After a refusal it must not have reached the
        // table, after an acceptance it must have.
        d.chkBOMS->setValue(0);
        f.setzen(d);
        if (*f.meldung) {
            Responder::get().message(QStringLiteral("HINWEIS"), QString::fromUtf8(f.meldung), ui::vbOK);
            d.cmdOK_Click();
            EXPECT_EQ(seite->Tag(), QString());
            EXPECT_EQ(d.SSTab->Tab(), f.tab);
            EXPECT_NE(d.engine(0), nullptr) << "the dialog stays open";
            EXPECT_EQ(stand(), vorher);
        } else {
            d.cmdOK_Click();
            EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
            EXPECT_EQ(text(QStringLiteral("SELECT [BOMS] FROM [E9_5] WHERE [ID]=1")), QStringLiteral("0"));
            // Puts the marker back to 1, so that the next accepted case proves its own storing and
            // not that of the one before.
            sql(QStringLiteral("UPDATE [E9_5] SET [BOMS]=1 WHERE [ID]=1"));
        }
    }
}

// OK writes to several tables in turn, and a failure halfway must undo the earlier writes too. The
// dialog then has to stay usable, with the user's changes still in it.
TEST_F(Kontext21Test, AFailedWriteStoresNothingAndKeepsTheDialogOpen)
{
    const std::string vorher = stand();
    frmKONTEXT21& d = oeffnen();
    // Written before the failing value: the label switch and the section.
    d.chkBOKEN[1]->setValue(0);
    d.cboSAKT->setListIndex(1);
    // A hidden displacement scale is not checked, but cannot be written.
    d.chkBOVINC->setValue(0);
    d.txtVMV->setText(QStringLiteral("zehn"));
    Responder::get().message(QStringLiteral("Datenfehler"), QStringLiteral("VMV"), ui::vbOK);
    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QString());
    EXPECT_NE(d.engine(1), nullptr) << "the dialog stays open";
    // The section and label switch were changed as well, so equality here shows that the writes
    // before the failure did not remain.
    EXPECT_EQ(stand(), vorher);

    // Mended, the same dialog stores everything.
    d.txtVMV->setText(QStringLiteral("10"));
    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
    EXPECT_EQ(text(QStringLiteral("SELECT [BOKEN] FROM [E9_1] WHERE [ID]=1")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT [SAKT] FROM [A1] WHERE [ID]=1")), QStringLiteral("1"));
}

// Covers each separator with each character a keypad may send. The separator in the run state
// decides, not the character: with "." set, a keypad comma types "2." and not "2,".
TEST_F(Kontext21Test, KeypadDecimalKeyTypesTheLocaleSeparator)
{
    const struct {
        const char* sep;
        Qt::Key key;
        const char* zeichen;
    } faelle[] = {
        {",", Qt::Key_Period, "."}, {",", Qt::Key_Comma, ","}, {".", Qt::Key_Comma, ","}, {".", Qt::Key_Period, "."}};
    frmKONTEXT21& d = oeffnen();
    for (const auto& f : faelle) {
        data::runState().DEZIMALPUNKT = QString::fromLatin1(f.sep);
        d.txtVMH->setText(QStringLiteral("2"));
        // Puts the cursor behind the digit, so that the typed character lands after the 2.
        d.txtVMH->setCursorPosition(1);
        QKeyEvent taste(QEvent::KeyPress, f.key, Qt::KeypadModifier, QString::fromLatin1(f.zeichen));
        QCoreApplication::sendEvent(d.txtVMH, &taste);
        EXPECT_EQ(d.txtVMH->Text(), QStringLiteral("2") + QString::fromLatin1(f.sep)) << f.sep << f.zeichen;
    }
    // The main keyboard's point stays a point.
    data::runState().DEZIMALPUNKT = QStringLiteral(",");
    d.txtVMH->setText(QStringLiteral("2"));
    d.txtVMH->setCursorPosition(1);
    // The same key without the keypad modifier. With "," set as separator, only that modifier
    // tells the two cases apart.
    QKeyEvent punkt(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    QCoreApplication::sendEvent(d.txtVMH, &punkt);
    EXPECT_EQ(d.txtVMH->Text(), QStringLiteral("2."));
}

// Keys are sent to a combo box, which has uses of its own for paging keys; the dialog has to act
// on them all the same.
TEST_F(Kontext21Test, KeysTurnTabsAndCtrlSStores)
{
    frmKONTEXT21& d = oeffnen();
    auto taste = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(d.cboSAKT, &e);
    };
    taste(Qt::Key_PageUp);
    // Turning wraps round: from tab 0 back to the last, index 6 of 7 tabs. Two steps forward then
    // go 6, 0, 1.
    EXPECT_EQ(d.SSTab->Tab(), 6);
    taste(Qt::Key_PageDown);
    taste(Qt::Key_PageDown);
    EXPECT_EQ(d.SSTab->Tab(), 1);
    d.chkBOKEN[1]->setValue(0);
    taste(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
    EXPECT_EQ(text(QStringLiteral("SELECT [BOKEN] FROM [E9_1] WHERE [ID]=1")), QStringLiteral("0"));
}

TEST_F(Kontext21Test, OnlyOnormSymbolsAndTheScaleRowsFollowTheirBoxes)
{
    frmKONTEXT21& d = oeffnen();
    Responder::get().message(QStringLiteral("HINWEIS!"), QStringLiteral("nur nach ÖNorm B4401"), ui::vbOK,
                             ui::vbOKOnly);
    // Choosing the second entry raises the announced notice from within the change itself, and the
    // list falls back to entry 0.
    d.cboSYMBOLE->setListIndex(1);
    EXPECT_EQ(d.cboSYMBOLE->ListIndex(), 0);

    d.chkBOHINC->setValue(0);
    EXPECT_TRUE(d.txtVMH->isHidden());
    // The label has to vanish with its field, otherwise a caption without a box would remain on
    // the tab.
    EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("lblVMH"))->isHidden());
    d.chkBOHINC->setValue(1);
    EXPECT_FALSE(d.txtVMH->isHidden());
}

TEST_F(Kontext21Test, RecordWithoutSectionsOrProjections)
{
    // The comparison gives true for record 3 alone, so one statement makes it the active record
    // and switches off the rest. It must run before stand(3), which loads the page.
    sql(QStringLiteral("UPDATE [E1] SET [AKT]=([ID]=3)"));
    sql(QStringLiteral("UPDATE [E9_3] SET [BOHINC]=0 WHERE [ID]=3"));
    // The page itself finds nothing to draw.
    Responder::get().message(QStringLiteral("Eingabefehler"), QStringLiteral("keine Daten"), ui::vbOK);
    const std::string vorher = stand(3);
    frmKONTEXT21& d = oeffnen();
    // Without sections the list still holds a single blank entry rather than none.
    ASSERT_EQ(d.cboSAKT->ListCount(), 1);
    EXPECT_EQ(d.cboSAKT->List(0), QString());
    EXPECT_FALSE(d.msgFLX[0]->Enabled());
    EXPECT_FALSE(d.msgFLX[1]->Enabled());
    EXPECT_TRUE(d.txtVMH->isHidden());
    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QStringLiteral("OK"));
    // The empty window stays empty; no derived row appears.
    EXPECT_EQ(wert(QStringLiteral("SELECT [XMAX] FROM [G0] WHERE [ID]=3 AND [IDOBJEKT]=21")).toDouble(), 0.0);
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=3")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=3")), 0);
    // OK does write for such a record: its settings rows differ from before even though the window
    // and the derived rows stay empty.
    EXPECT_NE(stand(3), vorher);
}

TEST_F(Kontext21Test, RightClickOnThePageOpensTheDialog)
{
    // Connects the page's settings request to the real dialog, as the page itself only knows it as
    // a service. The reference cast throws if another kind of page asks.
    dienste.settings = [](Seitenfenster& s) { frmKONTEXT21::ZEIGEN(dynamic_cast<mdiSEITE2&>(s)); };
    mdiSEITE2& s = laden();
    s.show();
    const int vorher = s.zeichnungen();
    bool ok = false;
    // Stands in for the user while the dialog is modal. It captures ok by reference, so flipping
    // the flag between the two clicks switches the answer from Abbrechen to OK.
    ui::setModalHook([&](QDialog& w) {
        auto& d = dynamic_cast<frmKONTEXT21&>(w);
        EXPECT_EQ(d.cboSAKT->ListCount(), 2);
        if (ok)
            d.cmdOK_Click();
        else
            d.cmdABBRECHEN_Click();
    });
    clickWindowAt(s.picBILD21, {10, 10}, Qt::RightButton);
    EXPECT_EQ(s.zeichnungen(), vorher);
    ok = true;
    clickWindowAt(s.picBILD21, {10, 10}, Qt::RightButton);
    // Only OK costs a new drawing, and exactly one; after Abbrechen the count stayed the same.
    EXPECT_EQ(s.zeichnungen(), vorher + 1);
    // The page has taken the dialog's "OK" out of Tag again, so it cannot be read as the answer to
    // a later call.
    EXPECT_EQ(s.Tag(), QString());
}

TEST_F(Kontext21Test, CodesOutsideTheirListsAreKept)
{
    // Loaded before the codes are changed, so the page draws with the sample's own values and only
    // the dialog meets the odd ones.
    laden();
    sql(QStringLiteral("UPDATE [A1] SET [SAKT]=5 WHERE [ID]=1"));
    sql(QStringLiteral("UPDATE [E9_1] SET [SYMBOLE]=1, [FARBEN]=7 WHERE [ID]=1"));
    // A stored DIN choice is named and set back to ÖNORM while loading.
    Responder::get().message(QStringLiteral("HINWEIS!"), QStringLiteral("ÖNorm B4401"), ui::vbOK);
    frmKONTEXT21& d = oeffnen();
    // Section 5 has no entry in a list of two, so nothing is chosen. OK must take that as "leave
    // as stored" and not write -1 or 0.
    EXPECT_EQ(d.cboSAKT->ListIndex(), -1);
    EXPECT_EQ(d.cboFARBEN->ListIndex(), -1);
    EXPECT_EQ(d.cboSYMBOLE->ListIndex(), 0);
    d.cmdOK_Click();
    EXPECT_EQ(text(QStringLiteral("SELECT [SAKT] FROM [A1] WHERE [ID]=1")), QStringLiteral("5"));
    // SYMBOLE was moved from 1 to 0 while loading and is stored so; FARBEN 7 had no entry and
    // comes back unchanged.
    EXPECT_EQ(text(QStringLiteral("SELECT [SYMBOLE] & '|' & [FARBEN] FROM [E9_1] WHERE [ID]=1")),
              QStringLiteral("0|7"));
}

TEST_F(Kontext21Test, EnglishRunNamesTheScaleInEnglishAndTheDialogStandsRightOfCentre)
{
    // The language is held in two places, the run state and the vb layer, and both are switched
    // here and back again below, before the position is checked.
    data::runState().SPRACHE = 1;
    vb::setEnglish(true);
    frmKONTEXT21& d = oeffnen();
    d.txtSM->setText(QStringLiteral("0"));
    Responder::get().message(QStringLiteral("HINWEIS"),
                             QStringLiteral("The blow scale must be a number greater than 0"), ui::vbOK);
    d.cmdOK_Click();
    EXPECT_EQ(seite->Tag(), QString());
    data::runState().SPRACHE = 3;
    vb::setEnglish(false);

    const QRect r = d.screen()->geometry();
    d.Form_Resize();
    // The offsets are cut to whole pixels and count from the screen's own corner: on a 1920 x 1080
    // screen at 0,0 the dialog stands at 1152,108.
    EXPECT_EQ(d.pos(), QPoint(r.x() + int(r.width() * 0.6), r.y() + int(r.height() * 0.1)));
}

TEST_F(Kontext21Test, PointerOverAColumnShowsItsTooltip)
{
    frmKONTEXT21& d = oeffnen();
    d.show();
    // The shifts grid lies on its own tab: a grid on a tab not chosen gets no
    // resize events, so what it says of its columns in view is not what the
    // user sees. Chosen with the mouse, as the user does.
    QTabBar* bar = d.SSTab->tabBar();
    // A tab scrolled out of the bar could not be hit by the click below, so this is settled first.
    ASSERT_TRUE(bar->rect().contains(bar->tabRect(4)));
    clickWindowAt(bar, bar->tabRect(4).center());
    ASSERT_EQ(d.SSTab->Tab(), 4);
    ui::FlexGrid& g = *d.msgFLX[0];
    // Qt shows or hides a scroll bar a pass of the event loop after its range
    // changed, and the viewport's width changes with it: the grid is laid out
    // once each bar shows exactly when it has somewhere to go.
    const auto gesetzt = [](const QScrollBar* b) { return b->isVisible() == (b->maximum() > b->minimum()); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return g.isVisible() && gesetzt(g.horizontalScrollBar()) && gesetzt(g.verticalScrollBar()); }, 10000));

    // The shifts grid's columns are as wide as their values need: scrolled as
    // far as it goes, the widened Kennz. column is the first in view, and the
    // pointer over the next column finds VTH where the widened column puts it.
    g.setLeftCol(g.Cols() - 1);
    ASSERT_EQ(g.LeftCol(), 4);
    // The two widths must differ for the test to mean anything: with equal columns a wrong width
    // would still lead to the right tooltip.
    ASSERT_GT(g.ColWidth(4), g.ColWidth(5));
    // The middle of column 5, measured from the left edge: all of column 4 plus half of column 5.
    // Widths are in twips and the pointer moves in pixels, hence the division.
    const double x = (g.ColWidth(4) + g.ColWidth(5) / 2) / ui::TwipsPerPixel;
    moveWindowTo(g.viewport(), QPoint(int(x), g.viewport()->height() / 2));
    EXPECT_EQ(g.ToolTipText(), QStringLiteral("Horizontalverschiebung des Textes in mm pos. nach rechts"));
    // The second grid is reached through the handler alone, with a position inside its first
    // column; its tab is not in front, so a real pointer could not get there.
    d.picFLX_MouseMove(1, float(3 * 56.7), 100);
    EXPECT_EQ(d.msgFLX[1]->ToolTipText(), QStringLiteral("Lfd. Nr. aller projizierten Ganglinien"));
}
