// A click on a page lands on the object drawn there: the tools convert
// positions through the picture record, which holds the window the page drew
// even where the stored range was no candidate and the page widened it
// (sample record 1: the site plan's 150 m and 120 m, the section's 160 m).

#include "WerkzeugFixture.h"

#include "data/clsDATEN.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"
#include "sections/Schnittgeometrie.h"
#include "sections/mdiSEITE2.h"
#include "tools/frmTEXT.h"

namespace {

// A pixel of the picture (millimetre scale) in world units, plus the three
// decimals the tool rounds to.
double pixel(const clsBILD* b)
{
    const auto& s = dynamic_cast<const clsGRAFIK*>(b)->bildsatz();
    return std::max(s.MX, s.MY) * 25.4 / 96.0 + 0.0005;
}

class Klick : public WerkzeugTest {
protected:
    void SetUp() override
    {
        WerkzeugTest::SetUp();
        data::runState().SPRACHE = 3;
    }
    void TearDown() override
    {
        werkzeuge.alleEntfernen();
        WerkzeugTest::TearDown();
    }
    // The text tool's boxes as numbers.
    static QPointF felder(const frmTEXT& w)
    {
        double x = 0, y = 0;
        EXPECT_TRUE(vb::parseNumber(w.txtXP->Text(), &x)) << w.txtXP->Text().toStdString();
        EXPECT_TRUE(vb::parseNumber(w.txtYP->Text(), &y)) << w.txtYP->Text().toStdString();
        return {x, y};
    }
    double g0(int bild, const char* spalte)
    {
        return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=%2").arg(spalte).arg(bild))
            .toDouble();
    }
    template <class Seite>
    void aktiv(Seite* s)
    {
        werkzeugdienste.antwort.aktivesKind = [s]() -> QWidget* { return s; };
        werkzeugdienste.antwort.datensatz = [s](QWidget* w) { return w == s ? s->ID : -1; };
    }
};

TEST_F(Klick, OnTheSitePlanTheBoxesHoldTheBoreholeClickedOn)
{
    seitendienste.tool = tools::Art::TEXT;
    seitendienste.mouse = [this](int16_t bild, tools::Art w, float x, float y, int16_t sx, int16_t sy) {
        werkzeuge.MAUSKOORD(bild, w, x, y, sx, sy);
    };
    auto plan = std::make_unique<mdiSEITE1>(seitendienste);
    plan->Form_Load();
    plan->resize(1100, 800);
    plan->show();
    plan->picBILD11->setFocus();
    QApplication::processEvents();
    aktiv(plan.get());
    frmTEXT* w = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(w, nullptr);

    // The stored 150 m are drawn as 200 m, and the record says so now.
    EXPECT_DOUBLE_EQ(g0(11, "XMAX") - g0(11, "XMIN"), 200.0);
    EXPECT_DOUBLE_EQ(g0(11, "YMAX") - g0(11, "YMIN"), 200.0);

    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN], [RW], [HW] FROM [E4] WHERE [ID]=1 ORDER BY [I1]"), *cnn);
    int n = 0;
    const double tol = pixel(plan->BILDOBJEKT());
    for (; !rs.isEOF(); rs.MoveNext(), ++n) {
        const float rw = rs.field(1).toSingle(), hw = rs.field(2).toSingle();
        float xp = 0, yp = 0;
        plan->BILDOBJEKT()->KOORDTRANS(rw, hw, xp, yp);
        plan->picBILD_MouseMove(1, 0, xp, yp);
        const QPointF p = felder(*w);
        EXPECT_NEAR(p.x(), rw, tol) << rs.field(0).toString().toStdString();
        EXPECT_NEAR(p.y(), hw, tol) << rs.field(0).toString().toStdString();
    }
    EXPECT_GE(n, 2);

    // A redraw keeps the record as it is and the positions where they were.
    const double xmax = g0(11, "XMAX");
    plan->BILD11(0);
    EXPECT_DOUBLE_EQ(g0(11, "XMAX"), xmax);
}

TEST_F(Klick, OnTheSectionTheBoxesHoldTheBoreholesStationAndHead)
{
    // Heights 285..318: a range of 33 m, which the page widens.
    cnn->execute(QStringLiteral("UPDATE [G0] SET [YMAX]=318 WHERE [ID]=1 AND [IDOBJEKT]=21"));
    seitendienste.tool = tools::Art::TEXT;
    seitendienste.mouse = [this](int16_t bild, tools::Art w, float x, float y, int16_t sx, int16_t sy) {
        werkzeuge.MAUSKOORD(bild, w, x, y, sx, sy);
    };
    auto seite2 = std::make_unique<mdiSEITE2>(seitendienste);
    seite2->resize(1000, 700);
    seite2->Form_Load();
    seite2->show();
    seite2->picBILD21->setFocus();
    QApplication::processEvents();
    aktiv(seite2.get());
    frmTEXT* w = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->BILDNUMMER(), 21);
    EXPECT_DOUBLE_EQ(g0(21, "XMAX") - g0(21, "XMIN"), 200.0);
    EXPECT_GT(g0(21, "YMAX") - g0(21, "YMIN"), 33.0);

    // The boreholes projected onto the drawn section, at their station and head.
    clsDATEN e3;
    sections::SCHNITTPOLYGON s;
    ASSERT_TRUE(s.lesen(e3, 0));
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [E8].[I2], [E4].[RW], [E4].[HW], [E4].[H] FROM [E8] INNER JOIN [E4] ON "
                           "[E4].[ID]=[E8].[ID] AND [E4].[I1]=[E8].[NR] WHERE [E8].[ID]=1 AND [E8].[I1]=0 AND "
                           "[E8].[KEN]=0"),
            *cnn);
    const double tol = pixel(seite2->BILDOBJEKT());
    int n = 0;
    for (; !rs.isEOF(); rs.MoveNext(), ++n) {
        sections::Projektion p;
        ASSERT_TRUE(
            sections::projizieren(s, rs.field(0).toInteger(), rs.field(1).toDouble(), rs.field(2).toDouble(), p));
        const float L = float(p.L), H = rs.field(3).toSingle();
        float xp = 0, yp = 0;
        seite2->BILDOBJEKT()->KOORDTRANS(L, H, xp, yp);
        seite2->picBILD_MouseMove(1, 0, xp, yp);
        const QPointF q = felder(*w);
        EXPECT_NEAR(q.x(), L, tol) << n;
        EXPECT_NEAR(q.y(), H, tol) << n;
    }
    EXPECT_GE(n, 1);
}

} // namespace
