// The circle-arc tool on the real section page: fed through the page's
// hooks, its arc stored for the page's record, drawn, and gone after undo.

#include "WerkzeugFixture.h"

#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"
#include "sections/mdiSEITE2.h"
#include "tools/frmKREIS.h"

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class Schnitt : public WerkzeugTest {};

TEST_F(Schnitt, ArcOnTheSectionPage)
{
    data::runState().SPRACHE = 3;
    seitendienste.tool = tools::Art::KREIS;
    // Only the mouse hook is set: the arc's centre comes from a pointer position, while radius and
    // angles are typed in.
    seitendienste.mouse = [this](int16_t bild, tools::Art w, float x, float y, int16_t sx, int16_t sy) {
        werkzeuge.MAUSKOORD(bild, w, x, y, sx, sy);
    };
    auto seite2 = std::make_unique<mdiSEITE2>(seitendienste);
    seite2->resize(1000, 700);
    seite2->Form_Load();
    seite2->show();
    seite2->activateWindow();
    seite2->picBILD21->setFocus();
    QApplication::processEvents();
    werkzeugdienste.antwort.aktivesKind = [&]() -> QWidget* { return seite2.get(); };
    // Any window other than this page gets -1 instead of a record number.
    werkzeugdienste.antwort.datensatz = [&](QWidget* w) { return w == seite2.get() ? seite2->ID : -1; };
    // Counts open arcs only, leaving out whole ellipses. The later checks compare with the count
    // taken beforehand, so arcs of the page's own drawing do not matter.
    auto boegen = [&] {
        int n = 0;
        for (const ui::Primitive& p : seite2->picBILD21->primitives())
            n += p.kind == ui::Primitive::Kind::Ellipse && p.arc && !p.whole;
        return n;
    };
    const int vorher = boegen();

    frmKREIS* k = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->BILDNUMMER(), 21);
    seite2->picBILD_MouseMove(1, 0, 90, 60);
    // The centre is read back before the store, so that the table is compared with what the boxes
    // showed.
    double x = 0, y = 0;
    ASSERT_TRUE(vb::parseNumber(k->txtMPX->Text(), &x));
    ASSERT_TRUE(vb::parseNumber(k->txtMPY->Text(), &y));
    k->txtR->setText(QStringLiteral("5"));
    k->txtAL1->setText(QStringLiteral("0"));
    k->txtAL2->setText(QStringLiteral("120"));
    k->cmdUEBERNEHMEN_Click();
    ASSERT_EQ(k->LFDNR(), 1);
    EXPECT_FLOAT_EQ(spalte("G3", "MPX", seite2->ID, 21, 1).toSingle(), float(x));
    EXPECT_FLOAT_EQ(spalte("G3", "MPY", seite2->ID, 21, 1).toSingle(), float(y));
    EXPECT_EQ(boegen(), vorher + 1);

    seite2->picBILD21->setFocus();
    const int zeichnungen = seite2->zeichnungen();
    k->cmdRUECKGAENGIG_Click();
    EXPECT_EQ(anzahl("G3", seite2->ID, 21), 0);
    // The arc can only vanish from the picture if the page draws again, so the drawing counter
    // must have risen.
    EXPECT_GT(seite2->zeichnungen(), zeichnungen);
    EXPECT_EQ(boegen(), vorher);

    k->cmdSCHLIESSEN_Click();
    // The hooks capture seite2 by reference, so the tools are cleared while the page still exists.
    werkzeuge.alleEntfernen();
    seite2.reset();
}

} // namespace
