// The site plan's drawing driven without any window: the record's accessors
// opened by the test, the plan drawn into a CAD document. It draws what the
// site-plan page draws into a document of its own, and the page's screen
// legend.

#include "PlanFixture.h"

#include "acad/clsAGRAFIK.h"
#include "plan/Lageplan.h"
#include "platform/cad/Cad.h"

namespace {

// The record's accessors, bound to the active record as a page binds them.
void oeffnen(pages::Datensatzzugriffe& d)
{
    data::tabellenOeffnen({{&d.E1, "E1"},
                           {&d.A1, "A1"},
                           {&d.E2, "E2"},
                           {&d.E3, "E3"},
                           {&d.E4, "E4"},
                           {&d.E5, "E5"},
                           {&d.E6, "E6"},
                           {&d.E7, "E7"},
                           {&d.E9_5, "E9_5"},
                           {&d.E10, "E10"},
                           {&d.G0, "G0"}});
}

} // namespace

TEST_F(PlanTest, TheSitePlanIsDrawnWithoutAWindowAsThePageDrawsIt)
{
    aktiv(1);
    mdiSEITE1& s = laden();
    const QStringList bildschirm = s.legende();
    ASSERT_FALSE(bildschirm.isEmpty());
    auto flaeche = std::make_unique<clsAGRAFIK>();
    flaeche->EBOGRENZEN(s.BOGR);
    s.cadFlaecheGeben(std::move(flaeche));
    cad::Application appSeite;
    cad::Document* seitenDok = appSeite.ActiveDocument();
    s.BILD11(2, 0, 0, seitenDok);
    const float LX = float(s.picBILD11->Width() / 56.7), LY = float(s.picBILD11->Height() / 56.7);
    const bool BOGR = s.BOGR;
    seite.reset();

    pages::Datensatzzugriffe d;
    oeffnen(d);
    plan::Lageplan zeichnung(d);
    plan::Lageplan::Einstellungen e;
    d.E1->DTVL(QStringLiteral("ID"), e.ID);
    plan::planfensterLesen(*d.E2, e.RWMIN, e.RWMAX, e.HWMIN, e.HWMAX);
    e.skalen = plan::planSkalen();
    std::vector<float> fortschritt;
    e.fortschritt = [&](float w) { fortschritt.push_back(w); };
    ASSERT_TRUE(zeichnung.beginnen(e));

    cad::Application app;
    cad::Document* dok = app.ActiveDocument();
    clsAGRAFIK b;
    b.EBOGRENZEN(BOGR);
    pages::Zeichenziel ziel;
    ziel.objekt = dok;
    ziel.LX = LX;
    ziel.LY = LY;
    ziel.dokument = true;
    EXPECT_TRUE(zeichnung.zeichnen(b, ziel, e));

    EXPECT_GT(dok->getModelSpace()->Count(), 50);
    EXPECT_EQ(dok->dxf(), seitenDok->dxf());
    EXPECT_EQ(zeichnung.legende(), bildschirm);
    EXPECT_EQ(fortschritt, (std::vector<float>{20, 22, 25, 27, 30, 32, 40, 45}));
}

TEST_F(PlanTest, ASitePlanWindowWithoutExtentIsNotDrawnWithoutAWindowEither)
{
    aktiv(1);
    sql(QStringLiteral("UPDATE [G0] SET [XMAX]=[XMIN] WHERE [IDOBJEKT]=11"));
    pages::Datensatzzugriffe d;
    oeffnen(d);
    plan::Lageplan zeichnung(d);
    plan::Lageplan::Einstellungen e;
    d.E1->DTVL(QStringLiteral("ID"), e.ID);
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("keine Ausdehnung"), ui::vbOK);
    EXPECT_FALSE(zeichnung.beginnen(e));
    // Said once until a drawing goes through.
    EXPECT_FALSE(zeichnung.beginnen(e));
    EXPECT_TRUE(zeichnung.legende().isEmpty());
}
