// The settings dialog of the plan picture on the sample project: loading,
// the round trip through OK, Abbrechen, the refused windows and inputs, the
// input page's scale and the keypad's decimal key.

#include "PlanFixture.h"

#include "common/WindowInput.h"
#include "pages/Seitenfenster.h"
#include "plan/frmKONTEXT11.h"
#include "plan/mdiESEITE1.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// A plan page as the dialog sees it: a page of the given kind that counts
// its redraws without drawing (the drawing's own boxes and its write-back of
// worked-out scales stay out of the way).
class Seite : public Seitenfenster {
public:
    // The page gets no parent widget, so its lifetime is that of the C++ object and it has to
    // outlive the dialog opened on it.
    Seite(pages::Seitentyp typ, pages::Seitendienste& d) : Seitenfenster(typ, d, nullptr) {}
    // Keeps only the object number of each call, so a list holding a single 0 proves exactly one
    // redraw, made with OBJ 0.
    void BILD(int16_t OBJ, float, float, BildZiel) override { zeichnungen.push_back(OBJ); }
    void einstellungsdialog() override {}
    const QStringList& legende() const override { return legende_; }
    std::vector<int16_t> zeichnungen;

protected:
    int16_t SEITENANZAHL() const override { return 1; }
    // An empty result means there is no page to turn to.
    std::optional<pages::Seitentyp> blaettern(int16_t) const override { return {}; }

private:
    QStringList legende_;
};

} // namespace

// Opens frmKONTEXT11 without showing it, on a counting page or on the real plan page, and compares
// the database before and after. The settings a test may change are process-wide, so they are put
// back after each one.
class Kontext11Test : public PlanTest {
protected:
    void TearDown() override
    {
        // The dialog goes before the base class tears down, since it works on a page and on the
        // project's data.
        dlg.reset();
        // The hook, the decimal separator and the language would otherwise carry over into
        // whichever test runs next.
        ui::setModalHook({});
        vb::setDecimalSeparator(u'.');
        data::runState().SPRACHE = 3;
        vb::setEnglish(false);
        PlanTest::TearDown();
    }

    // The dialog on the given page; by default on a site-plan page that
    // does not draw.
    frmKONTEXT11& oeffnen(Seitenfenster* page = nullptr)
    {
        // The new dialog is built before the assignment destroys the old one. Tests that open a
        // second time therefore call dlg.reset() first, so that two never exist together.
        dlg = std::make_unique<frmKONTEXT11>(page ? *page : attrappe);
        dlg->Form_Load();
        return *dlg;
    }

    // The record's picture record 11 and display flags, one text per row.
    QString stand(int id = 1)
    {
        // Reads whole rows, so a changed column, an added row or a removed one alters the text. A
        // record without a picture record simply has no G0 line, which lets the refusal tests
        // notice one created too early.
        QStringList out;
        for (const char* t : {"G0", "E2", "E9_5"}) {
            db::Recordset rs;
            // G0 is narrowed to object 11; the other two tables are read by record alone.
            const QString wo =
                QLatin1String(t) == QLatin1String("G0") ? QStringLiteral(" AND [IDOBJEKT]=11") : QString();
            rs.open(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=%2%3").arg(QLatin1String(t)).arg(id).arg(wo), *cnn);
            while (!rs.isEOF()) {
                QStringList f{QLatin1String(t)};
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const vb::Variant v = rs.field(i);
                    // Null is spelled out, so that a column turning from null into an empty string
                    // or 0 does not pass as unchanged.
                    f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                }
                out << f.join(u'|');
                rs.MoveNext();
            }
        }
        return out.join(u'\n');
    }
    // Read as single precision, hence the EXPECT_FLOAT_EQ comparisons in the tests.
    float g0(const char* spalte, int id = 1)
    {
        return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=%2 AND [IDOBJEKT]=11")
                        .arg(QLatin1String(spalte))
                        .arg(id))
            .toSingle();
    }
    // Chooses by the exact text of the entry, so tests don't depend on positions in the long
    // lists. A missing entry is reported as a failure but does not stop the test.
    static void waehlen(ui::ComboBox& c, const QString& text)
    {
        for (int i = 0; i < c.ListCount(); ++i)
            if (c.List(i) == text)
                return c.setListIndex(i);
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    // The dialog is still open: OK neither closed it nor unloaded it.
    void nochOffen() const { EXPECT_EQ(dlg->result(), 0); }

    // Declared before dlg, so it is built earlier and destroyed later than the dialog that refers
    // to it.
    Seite attrappe{pages::Seitentyp::mdiSEITE1, dienste};
    std::unique_ptr<frmKONTEXT11> dlg;
};

TEST_F(Kontext11Test, LoadShowsTheStoredSettings)
{
    frmKONTEXT11& d = oeffnen();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Kontextmenü Diagramm"));
    EXPECT_TRUE(d.lageplan());
    EXPECT_EQ(d.SSTab1->Tab(), 1);
    EXPECT_EQ(d.SSTab1->TabCaption(0), QStringLiteral("Skalen"));
    EXPECT_EQ(d.lblDEX->Caption(), QString(QChar(0x0394)));
    EXPECT_FALSE(d.fraM->isHidden());
    EXPECT_EQ(d.fraM->title(), QStringLiteral("Maßstab"));

    EXPECT_EQ(d.cboXMIN->ListCount(), 64);
    EXPECT_EQ(d.cboXDIFF->ListCount(), 97);
    EXPECT_EQ(d.cboYMIN->ListCount(), 128);
    EXPECT_EQ(d.cboYDIFF->ListCount(), 97);
    EXPECT_EQ(d.cboYMIN->List(0), QStringLiteral("-20000000"));
    EXPECT_EQ(d.cboXMIN->List(63), QStringLiteral("40000000"));

    // Window 4512290..4512440 x 5345740..5345860 less 4512000 / 5345000:
    // 290, 150, 740 and 120 are no entries, so nothing is chosen.
    for (ui::ComboBox* c : {d.cboXMIN, d.cboXDIFF, d.cboYMIN, d.cboYDIFF})
        EXPECT_EQ(c->ListIndex(), -1) << c->objectName().toStdString();
    // The reductions are shown as stored in ZMIN and ZMAX, while the lists hold the bounds less
    // those reductions.
    EXPECT_EQ(d.txtXMOD->Text(), QStringLiteral("4512000"));
    EXPECT_EQ(d.txtYMOD->Text(), QStringLiteral("5345000"));
    EXPECT_EQ(d.txtM->Text(), QStringLiteral("0"));
    for (int i = 0; i < frmKONTEXT11::kElemente; ++i)
        EXPECT_EQ(d.chkELEMENTE[size_t(i)]->Value(), 1) << i;
    EXPECT_EQ(d.chkELEMENTE[13]->Caption(), QStringLiteral("Punktmarkierungen"));

    // Record 2 has its gauge labels and arrows off.
    dlg.reset();
    // The dialog reads the active record when it loads, so the record is switched before the next
    // opening.
    aktiv(2);
    frmKONTEXT11& d2 = oeffnen();
    // Indices 7 to 10 are the four flags that are off in record 2.
    const int erwartet[] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < frmKONTEXT11::kElemente; ++i)
        EXPECT_EQ(d2.chkELEMENTE[size_t(i)]->Value(), erwartet[i]) << i;
}

TEST_F(Kontext11Test, OkWithoutChangesStoresWhatWasLoadedAndRedraws)
{
    // The real page draws once while loading, so the redraw count and the stored state are taken
    // only after that.
    laden();
    const int vorher = seite->zeichnungen();
    const QString stored = stand();
    frmKONTEXT11& d = oeffnen(seite.get());
    // The list has no choice here, so the index is -1. After OK it must be -1 again, which shows
    // that the held range was not replaced by some entry.
    const int xdiff = d.cboXDIFF->ListIndex();
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(stand(), stored);
    // OK redraws once even when nothing was changed.
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);

    // Reloaded, the dialog shows the same.
    dlg.reset();
    frmKONTEXT11& d2 = oeffnen(seite.get());
    EXPECT_EQ(d2.txtXMOD->Text(), QStringLiteral("4512000"));
    EXPECT_EQ(d2.cboXDIFF->ListIndex(), xdiff);
}

// Bounds are stored in site coordinates: the chosen lower bound plus the reduction, then the range
// on top. X gives 0 + 100 = 100 and 100 + 500 = 600; Y gives 5345000 - 50 = 5344950 and 5344950 +
// 25 = 5344975.
TEST_F(Kontext11Test, ChosenWindowReductionAndFlagsRoundTrip)
{
    frmKONTEXT11& d = oeffnen();
    d.txtXMOD->setText(QStringLiteral("100"));
    waehlen(*d.cboXMIN, QStringLiteral("0"));
    waehlen(*d.cboXDIFF, QStringLiteral("500"));
    d.txtYMOD->setText(QStringLiteral("5345000"));
    waehlen(*d.cboYMIN, QStringLiteral("-50"));
    waehlen(*d.cboYDIFF, QStringLiteral("25"));
    // One box serves both directions: the value is stored in MX and in MY.
    d.txtM->setText(QStringLiteral("250"));
    d.chkELEMENTE[3]->setValue(0);
    d.chkELEMENTE[13]->setValue(0);
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The page redraws on screen once.
    EXPECT_EQ(attrappe.zeichnungen, std::vector<int16_t>{0});

    EXPECT_FLOAT_EQ(g0("XMIN"), 100);
    EXPECT_FLOAT_EQ(g0("XMAX"), 600);
    EXPECT_FLOAT_EQ(g0("ZMIN"), 100);
    EXPECT_FLOAT_EQ(g0("YMIN"), 5344950);
    EXPECT_FLOAT_EQ(g0("YMAX"), 5344975);
    EXPECT_FLOAT_EQ(g0("MX"), 250);
    EXPECT_FLOAT_EQ(g0("MY"), 250);
    // Box 3 belongs to BOKENR in E2 and box 13 to BOMG in E9_5, so flags go to two tables. BOP
    // belongs to a box left alone and has to stay 1.
    EXPECT_EQ(wert(QStringLiteral("SELECT [BOKENR] FROM [E2] WHERE [ID]=1")).toLong(), 0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [BOP] FROM [E2] WHERE [ID]=1")).toLong(), 1);
    EXPECT_EQ(wert(QStringLiteral("SELECT [BOMG] FROM [E9_5] WHERE [ID]=1")).toLong(), 0);

    dlg.reset();
    frmKONTEXT11& d2 = oeffnen();
    // Loading runs the sum backwards: 5344950 - 5345000 = -50 is an entry of the list again and is
    // therefore selected.
    EXPECT_EQ(d2.cboXMIN->Text(), QStringLiteral("0"));
    EXPECT_EQ(d2.cboXDIFF->Text(), QStringLiteral("500"));
    EXPECT_EQ(d2.cboYMIN->Text(), QStringLiteral("-50"));
    EXPECT_EQ(d2.cboYDIFF->Text(), QStringLiteral("25"));
    EXPECT_EQ(d2.txtXMOD->Text(), QStringLiteral("100"));
    EXPECT_EQ(d2.txtM->Text(), QStringLiteral("250"));
    EXPECT_EQ(d2.chkELEMENTE[3]->Value(), 0);
    EXPECT_EQ(d2.chkELEMENTE[13]->Value(), 0);
}

TEST_F(Kontext11Test, AbbrechenStoresNothingAndDoesNotRedraw)
{
    laden();
    const int vorher = seite->zeichnungen();
    const QString stored = stand();
    frmKONTEXT11& d = oeffnen(seite.get());
    d.txtXMOD->setText(QStringLiteral("7"));
    waehlen(*d.cboXDIFF, QStringLiteral("500"));
    // Every flag is cleared as well, so a store of any kind on the way out would show in the
    // comparison.
    for (ui::CheckBox* c : d.chkELEMENTE)
        c->setValue(0);
    d.cmdABBRECHEN_Click();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(stand(), stored);
    EXPECT_EQ(seite->zeichnungen(), vorher);

    // The close box is the same.
    dlg.reset();
    frmKONTEXT11& d2 = oeffnen(seite.get());
    d2.txtXMOD->setText(QStringLiteral("7"));
    // Closing the window without a button must leave the database as it was, just as Abbrechen
    // does.
    d2.close();
    EXPECT_EQ(stand(), stored);
}

TEST_F(Kontext11Test, ListWithoutChoiceKeepsTheHeldWindow)
{
    // Nothing chosen, the reduction changed: the bounds move with it in site
    // coordinates, the ranges stay; nothing becomes 0.
    frmKONTEXT11& d = oeffnen();
    d.txtXMOD->setText(QStringLiteral("4512100"));
    waehlen(*d.cboYDIFF, QStringLiteral("200"));
    d.cmdOK_Click();
    EXPECT_FLOAT_EQ(g0("ZMIN"), 4512100);
    // The held lower bound 290 moves with the new reduction: 4512100 + 290 = 4512390, and the held
    // range 150 gives 4512540. In Y the reduction is unchanged, so 5345740 stays and only the
    // chosen 200 moves the upper bound to 5345940.
    EXPECT_FLOAT_EQ(g0("XMIN"), 4512390);
    EXPECT_FLOAT_EQ(g0("XMAX"), 4512540);
    EXPECT_FLOAT_EQ(g0("YMIN"), 5345740);
    EXPECT_FLOAT_EQ(g0("YMAX"), 5345940);
}

TEST_F(Kontext11Test, WindowWithoutExtentIsRefused)
{
    // A null pointer means the step is left out: no preparing statement, the reduction as loaded,
    // or no range chosen.
    struct Fall {
        const char* name;
        int record;
        const char* sql;  // prepares the stored window
        const char* xmod; // typed reduction (null: as loaded)
        const char* dx;   // chosen range (null: none)
        const char* dy;
        const char* meldung;
    };
    // X is judged before Y: with neither range chosen the message names X, with X chosen it names
    // Y. In the last case 500 is far below the spacing of single-precision numbers near 1E+30, so
    // lower and upper bound come out equal although a range was chosen.
    const Fall faelle[] = {
        {"no picture record, nothing chosen", 3, nullptr, nullptr, nullptr, nullptr, "in X keine Ausdehnung"},
        {"no picture record, only X chosen", 3, nullptr, nullptr, "500", nullptr, "in Y keine Ausdehnung"},
        {"equal X extents", 1, "UPDATE [G0] SET [XMAX]=[XMIN] WHERE [ID]=1 AND [IDOBJEKT]=11", nullptr, nullptr,
         nullptr, "in X keine Ausdehnung"},
        {"Y extents reversed", 1, "UPDATE [G0] SET [YMAX]=[YMIN]-10 WHERE [ID]=1 AND [IDOBJEKT]=11", nullptr, nullptr,
         nullptr, "in Y keine Ausdehnung"},
        {"range lost beside a huge reduction", 1, nullptr, "1E+30", "500", nullptr, "in X keine Ausdehnung"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Undoes what an earlier case did to the upper bounds, so that each case starts from the
        // sample's window.
        sql(QStringLiteral("UPDATE [G0] SET [XMAX]=4512440, [YMAX]=5345860 WHERE [ID]=1 AND [IDOBJEKT]=11"));
        aktiv(f.record);
        if (f.sql)
            sql(QString::fromLatin1(f.sql));
        // Taken after the preparing statement, so the comparison sees only what the dialog itself
        // writes.
        const QString stored = stand(f.record);
        frmKONTEXT11& d = oeffnen();
        if (f.xmod)
            d.txtXMOD->setText(QString::fromLatin1(f.xmod));
        if (f.dx)
            waehlen(*d.cboXDIFF, QString::fromLatin1(f.dx));
        if (f.dy)
            waehlen(*d.cboYDIFF, QString::fromLatin1(f.dy));
        // The expected message is queued before OK, because the dialog reports it within the call.
        Responder::get().message(QStringLiteral("HINWEIS"), QString::fromUtf8(f.meldung), ui::vbOK);
        d.cmdOK_Click();
        nochOffen();
        // A refusal brings tab 0 with the scales forward; loading had selected tab 1.
        EXPECT_EQ(d.SSTab1->Tab(), 0);
        EXPECT_EQ(stand(f.record), stored);
        dlg.reset();
        seite.reset();
    }
}

TEST_F(Kontext11Test, NewPictureRecordOnceTheRangesAreChosen)
{
    // Record 3 has no row for object 11 in G0 yet, so OK has to insert one instead of updating it.
    aktiv(3);
    frmKONTEXT11& d = oeffnen();
    // Nothing stored yet: 0 chosen as the lower bounds, no range, no scale.
    EXPECT_EQ(d.cboXMIN->Text(), QStringLiteral("0"));
    EXPECT_EQ(d.cboYMIN->Text(), QStringLiteral("0"));
    EXPECT_EQ(d.cboXDIFF->ListIndex(), -1);
    EXPECT_EQ(d.cboYDIFF->ListIndex(), -1);
    EXPECT_EQ(d.txtXMOD->Text(), QStringLiteral("0"));
    EXPECT_EQ(d.txtM->Text(), QString());
    waehlen(*d.cboXDIFF, QStringLiteral("500"));
    waehlen(*d.cboYDIFF, QStringLiteral("300"));
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // With lower bound and reduction both 0, the upper bound equals the chosen range.
    EXPECT_FLOAT_EQ(g0("XMAX", 3), 500);
    EXPECT_FLOAT_EQ(g0("YMAX", 3), 300);
    // An empty scale is stored empty: the drawing works it out.
    EXPECT_TRUE(wert(QStringLiteral("SELECT [MX] FROM [G0] WHERE [ID]=3 AND [IDOBJEKT]=11")).isNull());
    // Exactly one row: storing must not leave a second picture record for the same object.
    EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM [G0] WHERE [ID]=3 AND [IDOBJEKT]=11")).toLong(), 1);
}

TEST_F(Kontext11Test, NumbersAreCheckedBeforeAnythingIsStored)
{
    struct Fall {
        const char* box;
        const char* text;
        const char* meldung;
    };
    // With the point as decimal separator 12,5 is no number, and 3.5E+40 is beyond single
    // precision, whose largest value is about 3.4E+38. An empty reduction is refused, whereas an
    // empty scale is allowed. The text -50 is a number but below the lower limit of the scale.
    const Fall faelle[] = {
        {"txtXMOD", "abc", "Xmod muss eine Zahl sein"},  {"txtXMOD", "", "Xmod muss eine Zahl sein"},
        {"txtXMOD", "12,5", "Xmod muss eine Zahl sein"}, {"txtXMOD", "3.5E+40", "Xmod muss eine Zahl sein"},
        {"txtYMOD", "12m", "Ymod muss eine Zahl sein"},  {"txtM", "1:100", "Maßstab MX = MY muss eine Zahl"},
        {"txtM", "-50", "nicht kleiner als 0"},
    };
    const QString stored = stand();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.box) + " " + f.text);
        frmKONTEXT11& d = oeffnen();
        // A valid change is pending beside the bad input, so a store made before all boxes are
        // checked would show up in stand().
        waehlen(*d.cboXDIFF, QStringLiteral("500"));
        auto* box = d.findChild<ui::TextBox*>(QString::fromLatin1(f.box));
        ASSERT_TRUE(box);
        box->setText(QString::fromLatin1(f.text));
        Responder::get().message(QStringLiteral("HINWEIS"), QString::fromUtf8(f.meldung), ui::vbOK);
        d.cmdOK_Click();
        nochOffen();
        EXPECT_EQ(d.SSTab1->Tab(), 0);
        EXPECT_EQ(stand(), stored);
        dlg.reset();
    }
}

TEST_F(Kontext11Test, TypedReductionsAreReadAndRounded)
{
    struct Fall {
        QChar sep;
        const char* text;
        float zmin;
    };
    // Reductions are rounded to two decimals, with exact halves going to the even digit: 0.125
    // becomes 0.12 but 0.375 becomes 0.38. Blanks inside and around the number are ignored, and an
    // exponent is read.
    const Fall faelle[] = {
        {u'.', "0.125", 0.12f}, {u'.', "0.375", 0.38f},   {u'.', " 1 000.5 ", 1000.5f},
        {u',', "12,5", 12.5f},  {u',', "-3,456", -3.46f}, {u'.', "2.5E+3", 2500.0f},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        // Set before the dialog opens, as the stored numbers are written into the boxes with this
        // separator on loading.
        vb::setDecimalSeparator(f.sep);
        frmKONTEXT11& d = oeffnen();
        d.txtXMOD->setText(QString::fromLatin1(f.text));
        d.cmdOK_Click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_FLOAT_EQ(g0("ZMIN"), f.zmin);
        dlg.reset();
        // The next opening shows the stored reduction in the locale's form.
        frmKONTEXT11& d2 = oeffnen();
        EXPECT_EQ(d2.txtXMOD->Text(), frmKONTEXT11::zahlText(f.zmin));
        dlg.reset();
    }
    vb::setDecimalSeparator(u',');
    EXPECT_EQ(frmKONTEXT11::zahlText(0.12f), QStringLiteral("0,12"));
    // Large values are written out in full, without an exponent or grouping; eight digits have to
    // survive for coordinates of this size.
    EXPECT_EQ(frmKONTEXT11::zahlText(12345678.0f), QStringLiteral("12345678"));
    EXPECT_EQ(frmKONTEXT11::zahlText(-20000000.0f), QStringLiteral("-20000000"));
}

// Preselection needs upper minus lower bound to give the entry exactly. The upper bound is
// 10000000 + 20000000 = 30000000. Above 16777216 single precision holds only even whole numbers,
// so this one is still exact and the range comes back as 20000000.
TEST_F(Kontext11Test, LargeEntriesArePreselectedAgain)
{
    frmKONTEXT11& d = oeffnen();
    d.txtXMOD->setText(QStringLiteral("0"));
    waehlen(*d.cboXMIN, QStringLiteral("10000000"));
    waehlen(*d.cboXDIFF, QStringLiteral("20000000"));
    d.cmdOK_Click();
    dlg.reset();
    frmKONTEXT11& d2 = oeffnen();
    EXPECT_EQ(d2.cboXMIN->Text(), QStringLiteral("10000000"));
    EXPECT_EQ(d2.cboXDIFF->Text(), QStringLiteral("20000000"));
}

TEST_F(Kontext11Test, MessagesFollowTheLanguage)
{
    // Two switches are set together, the program's language number and the language of the vb
    // layer; TearDown puts both back.
    data::runState().SPRACHE = 1;
    vb::setEnglish(true);
    frmKONTEXT11& d = oeffnen();
    d.txtYMOD->setText(QStringLiteral("x"));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("Ymod must be a number!"), ui::vbOK);
    d.cmdOK_Click();
    d.txtYMOD->setText(QStringLiteral("0"));
    d.txtXMOD->setText(QStringLiteral("0"));
    // Makes the stored X extents equal. The dialog holds the window it read on loading, so only a
    // newly opened one meets this state.
    sql(QStringLiteral("UPDATE [G0] SET [XMAX]=[XMIN] WHERE [ID]=1 AND [IDOBJEKT]=11"));
    dlg.reset();
    frmKONTEXT11& d2 = oeffnen();
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("The window has no extent in X"), ui::vbOK);
    d2.cmdOK_Click();
    // The dialog's own captions stay German.
    EXPECT_EQ(d2.cmdABBRECHEN->text(), QStringLiteral("Abbrechen"));
}

TEST_F(Kontext11Test, InputPageHidesTheScaleAndStoresZero)
{
    // The same counting page, but of the input page's kind; the dialog decides by that kind
    // whether the scale is offered.
    Seite page(pages::Seitentyp::mdiESEITE1, dienste);
    frmKONTEXT11& d = oeffnen(&page);
    EXPECT_FALSE(d.lageplan());
    EXPECT_TRUE(d.fraM->isHidden());
    EXPECT_EQ(d.txtM->Text(), QStringLiteral("100"));
    // Written after the dialog has loaded, so the 0 found later can only come from OK.
    sql(QStringLiteral("UPDATE [G0] SET [MX]=250, [MY]=250 WHERE [ID]=1 AND [IDOBJEKT]=11"));
    // Whatever the hidden box holds.
    d.txtM->setText(QStringLiteral("abc"));
    // On a site-plan page a scale such as abc is refused; here the hidden box is neither checked
    // nor stored, and both scales become 0.
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_FLOAT_EQ(g0("MX"), 0);
    EXPECT_FLOAT_EQ(g0("MY"), 0);
    EXPECT_EQ(page.zeichnungen, std::vector<int16_t>{0});
    // The dialog belongs to the page's window: it goes first.
    dlg.reset();
}

TEST_F(Kontext11Test, RightButtonOnThePlanOpensTheDialog)
{
    laden();
    seite->show();
    // The page asks its services for the settings dialog, so the click runs through the page to
    // ZEIGEN just as in the program.
    dienste.settings = [](Seitenfenster& s) { frmKONTEXT11::ZEIGEN(s); };
    const int vorher = seite->zeichnungen();
    bool gesehen = false;
    // The hook plays the user while the dialog runs modally and must be in place before the click.
    // ASSERT_TRUE leaves only the lambda, so gesehen stays false and the check after the click
    // reports it as well.
    ui::setModalHook([&](QDialog& w) {
        auto* d = qobject_cast<frmKONTEXT11*>(&w);
        ASSERT_TRUE(d);
        gesehen = true;
        EXPECT_TRUE(d->lageplan());
        d->chkELEMENTE[0]->setValue(0);
        d->cmdOK->click();
    });
    clickWindowAt(seite->picBILD11, {10, 10}, Qt::RightButton);
    EXPECT_TRUE(gesehen);
    // Box 0 belongs to BOP in E2; its 0 shows that the OK pressed inside the hook stored the
    // flags.
    EXPECT_EQ(wert(QStringLiteral("SELECT [BOP] FROM [E2] WHERE [ID]=1")).toLong(), 0);
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);
    EXPECT_NE(g0("MX"), 0);

    // From the input page: no scale box, and OK leaves the scales to the drawing.
    mdiESEITE1 eingabe(dienste);
    eingabe.Form_Load();
    eingabe.show();
    gesehen = false;
    ui::setModalHook([&](QDialog& w) {
        auto* d = qobject_cast<frmKONTEXT11*>(&w);
        ASSERT_TRUE(d);
        gesehen = true;
        EXPECT_FALSE(d->lageplan());
        EXPECT_TRUE(d->fraM->isHidden());
        d->cmdOK->click();
    });
    clickWindowAt(eingabe.picBILD11, {10, 10}, Qt::RightButton);
    EXPECT_TRUE(gesehen);
    // The hook refers to local variables of this test and is therefore removed before they go out
    // of scope.
    ui::setModalHook({});
    // The input page's redraw works the scale out again from the window.
    EXPECT_GT(g0("MX"), 0);
}

TEST_F(Kontext11Test, KeysAndPlacement)
{
    frmKONTEXT11& d = oeffnen();
    // The keypad's decimal key types the separator the boxes read.
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        vb::setDecimalSeparator(sep);
        d.txtXMOD->setText(QStringLiteral("1"));
        d.txtXMOD->setCursorPosition(1);
        // The keypad's decimal key may arrive as a point or as a comma, depending on the keyboard
        // layout. Both have to insert the separator in force, so the 1 is followed by that
        // separator twice.
        for (Qt::Key k : {Qt::Key_Period, Qt::Key_Comma}) {
            QKeyEvent taste(QEvent::KeyPress, k, Qt::KeypadModifier, k == Qt::Key_Period ? "." : ",");
            QCoreApplication::sendEvent(d.txtXMOD, &taste);
        }
        EXPECT_EQ(d.txtXMOD->Text(), QStringLiteral("1") + sep + sep);
    }
    // The box now holds 1 with two separators, which is no number. Separator and text are put back
    // so that the OK below is not refused.
    vb::setDecimalSeparator(u'.');
    d.txtXMOD->setText(QStringLiteral("4512000"));

    // Escape is no Abbrechen: OK afterwards still stores.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &esc);
    // Result 0 means neither accepted nor rejected, and the cleared box 12 is then still stored by
    // OK.
    EXPECT_EQ(d.result(), 0);
    d.chkELEMENTE[12]->setValue(0);
    d.cmdOK_Click();
    EXPECT_EQ(wert(QStringLiteral("SELECT [BOKENG] FROM [E2] WHERE [ID]=1")).toLong(), 0);

    // Placed at 60 % of the screen's width and 10 % of its height.
    dlg.reset();
    frmKONTEXT11& d2 = oeffnen();
    d2.Form_Resize();
    // Measured on the dialog's own screen, or the primary one if it has none. The screen's origin
    // is added, so the place is also right on a second monitor. A 1920 x 1080 screen at the origin
    // gives (1152, 108); fractions are cut off.
    const QRect s = (d2.screen() ? d2.screen() : QGuiApplication::primaryScreen())->geometry();
    EXPECT_EQ(d2.pos(), QPoint(s.x() + int(s.width() * 0.6), s.y() + int(s.height() * 0.1)));
}
