// A store keeps what the fields show: a position taken from the page and a
// value typed over it reach the row as exactly the number shown, also one
// that seven digits cannot show (4512398.5, which a Single holds), and no
// other row of the project changes.

#include "common/TableRows.h"
#include "test_polygon_fixture.h"

#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"
#include "tools/frmKREIS.h"

#include <QPushButton>
#include <QTest>

namespace {

float alsSingle(const QString& t)
{
    double v = 0;
    EXPECT_TRUE(vb::parseNumber(t, &v)) << t.toStdString();
    return float(v);
}

// Keys typed into the window, one by one, as the keyboard sends them.
void tippen(QWindow* fenster, const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClick(fenster, ch.toLatin1());
}

void klicken(QWidget* w, QPoint bei)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), bei));
}

class Werte : public PolygonTest {
protected:
    // The rows of the tool's store removed again: the project must be as before.
    void ohneNeueZeilen(const QString& tabelle, int nr, const QStringList& vorher)
    {
        for (const QString& t : tabelle.split(QLatin1Char(',')))
            sql(QStringLiteral("DELETE FROM [%1] WHERE [ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=%2").arg(t).arg(nr));
        EXPECT_EQ(tablerows::lines(tablerows::everyRow(*cnn)), tablerows::lines(vorher));
    }
};

TEST_F(Werte, TheArcToolStoresTheCentreAsShownAndNothingElse)
{
    seiteZeigen(11, 1);
    frmKREIS* w = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QStringList vorher = tablerows::everyRow(*cnn);

    // a held move on the page gives the centre; the user types X over it
    werkzeuge.MAUSKOORD(11, tools::Art::KREIS, 83.7f, 61.3f);
    ASSERT_FALSE(w->txtMPY->Text().isEmpty());
    const QString y = w->txtMPY->Text();
    klicken(w->txtMPX, w->txtMPX->rect().center());
    QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    tippen(w->windowHandle(), QStringLiteral("4512398,5"));
    klicken(w->txtR, w->txtR->rect().center());
    tippen(w->windowHandle(), QStringLiteral("12,75"));
    ASSERT_EQ(w->txtMPX->Text(), QStringLiteral("4512398,5"));
    klicken(w->cmdUEBERNEHMEN, w->cmdUEBERNEHMEN->rect().center());
    ASSERT_EQ(w->LFDNR(), 2); // the sample holds arc 1

    EXPECT_EQ(vb::editText(spalte("G3", "MPX", 1, 11, 2)), QStringLiteral("4512398,5"));
    EXPECT_EQ(spalte("G3", "MPY", 1, 11, 2).toSingle(), alsSingle(y)) << y.toStdString();
    EXPECT_EQ(vb::editText(spalte("G3", "R", 1, 11, 2)), QStringLiteral("12,75"));
    ohneNeueZeilen(QStringLiteral("G3"), 2, vorher);
}

TEST_F(Werte, ThePolylineToolStoresThePointsAsShownAndNothingElse)
{
    frmPOLYGON& w = oeffnen(11);
    QApplication::processEvents();
    const QStringList vorher = tablerows::everyRow(*cnn);

    geste(40, 30);
    geste(80, 60);
    // the user types the first point's X over the one the page gave
    ui::FlexGrid* g = w.msgFLX;
    const QPoint zelle = g->viewport()->mapTo(&w, g->cellRect(1, 1).center());
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, zelle);
    ASSERT_FALSE(w.txtFLX->isHidden());
    QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    tippen(w.windowHandle(), QStringLiteral("4512398,5"));
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(w.txtFLX->isHidden());
    ASSERT_EQ(g->TextMatrix(1, 1).left(9), QStringLiteral("4512398,5"));
    klicken(w.cmdUEBERNEHMEN, w.cmdUEBERNEHMEN->rect().center());
    ASSERT_EQ(w.LFDNR(), 1);

    const int n = g->Rows() - g->FixedRows();
    ASSERT_EQ(n, 3);
    ASSERT_EQ(zaehle("G2_2", "[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1"), n);
    for (int k = 0; k < n; ++k) {
        const QString wo = QStringLiteral("[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1 AND [PKTNR]=%1").arg(k);
        EXPECT_EQ(wert("SELECT [PX] FROM [G2_2] WHERE " + wo).toSingle(), alsSingle(g->TextMatrix(1 + k, 1))) << k;
        EXPECT_EQ(wert("SELECT [PY] FROM [G2_2] WHERE " + wo).toSingle(), alsSingle(g->TextMatrix(1 + k, 2))) << k;
    }
    EXPECT_EQ(vb::editText(wert("SELECT [PX] FROM [G2_2] WHERE [ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1 AND "
                                "[PKTNR]=0")),
              QStringLiteral("4512398,5"));
    ohneNeueZeilen(QStringLiteral("G2_1,G2_2"), 1, vorher);
}

} // namespace
