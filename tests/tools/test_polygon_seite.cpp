// The polyline tool on the real site plan: the page feeds it through the
// hooks the program sets, the stored polyline appears in the page's own
// drawing, and after the undo the page's redraw no longer shows it.

#include "test_polygon_fixture.h"

#include <QPushButton>

namespace {

int seiten(const std::vector<ui::Primitive>& bild, QPointF a, QPointF b)
{
    const auto bei = [](float x, float y, QPointF p) { return std::abs(x - p.x()) < 0.3 && std::abs(y - p.y()) < 0.3; };
    int n = 0;
    for (const ui::Primitive& q : bild)
        n += q.kind == ui::Primitive::Kind::Line &&
             ((bei(q.ux1, q.uy1, a) && bei(q.ux2, q.uy2, b)) || (bei(q.ux1, q.uy1, b) && bei(q.ux2, q.uy2, a)));
    return n;
}

TEST_F(PolygonTest, GesturesOnTheSitePlanPageStoreAPolylineThePageDraws)
{
    std::unique_ptr<mdiSEITE1> plan = lageplan();
    frmPOLYGON* w = frmPOLYGON::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(w, nullptr);
    QPointF p[2];
    const float welt[2][2] = {{4512330.0f, 5345780.0f}, {4512380.0f, 5345820.0f}};
    for (int i = 0; i < 2; ++i) {
        float xp = 0, yp = 0;
        plan->BILDOBJEKT()->KOORDTRANS(welt[i][0], welt[i][1], xp, yp);
        p[i] = {xp, yp};
        plan->picBILD_MouseMove(2, 0, xp, yp); // right button: no position
        plan->picBILD_MouseMove(1, 0, xp, yp);
        plan->picBILD_MouseUp(1, 0, xp, yp);
    }
    // Rows: the first point, the second (the row that followed the pointer), the second again.
    ASSERT_EQ(w->msgFLX->Rows() - w->msgFLX->FixedRows(), 3);
    for (int r = 0; r < 3; ++r) {
        double x = 0, y = 0;
        ASSERT_TRUE(vb::parseNumber(w->msgFLX->TextMatrix(1 + r, 1), &x));
        ASSERT_TRUE(vb::parseNumber(w->msgFLX->TextMatrix(1 + r, 2), &y));
        EXPECT_NEAR(x, welt[std::min(r, 1)][0], 0.6) << r;
        EXPECT_NEAR(y, welt[std::min(r, 1)][1], 0.6) << r;
    }
    w->cmdUEBERNEHMEN->click();
    ASSERT_EQ(w->LFDNR(), 1);
    EXPECT_EQ(zaehle("G2_2", "[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1"), 3);

    plan->BILD11(0); // the page's own drawing reads it back
    EXPECT_EQ(seiten(plan->picBILD11->primitives(), p[0], p[1]), 1);
    const int zeichnungen = plan->zeichnungen();
    plan->picBILD11->setFocus();
    w->cmdRUECKGAENGIG->click();
    EXPECT_EQ(plan->zeichnungen(), zeichnungen + 1);
    EXPECT_EQ(seiten(plan->picBILD11->primitives(), p[0], p[1]), 0);
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=11"), 0);

    // Closed, the tool empties the Tag; the page feeds nothing more.
    w->cmdSCHLIESSEN->click();
    EXPECT_GE(tagGeleert, 1);
    plan->picBILD_MouseUp(1, 0, float(p[0].x()), float(p[0].y()));
    EXPECT_EQ(w->FLX(), nullptr);
    werkzeuge.alleEntfernen();
    plan.reset();
}

} // namespace
