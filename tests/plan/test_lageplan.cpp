/*
 * Draws the site plan through the PlanTest fixture and compares the primitives recorded on the
 * page with the records the plan is built from. The expected side comes out of the project tables
 * or ZEP.mdb and is turned into page millimetres by seitenpunkt; the actual side is looked up by
 * position, colour or exact text. A changed table row shows in the drawing once laden has run
 * again, so the tests alter data first, then load, then look. Further tests drive the page's mouse
 * and key handlers directly and read back the picture record that a first drawing stores.
 */
#include "PlanFixture.h"

#include "plan/mdiESEITE1.h"
#include "platform/ui/Twips.h"
#include "sections/mdiSEITE2.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include <cmath>

namespace {

using Kind = ui::Primitive::Kind;

const ui::Rgb kSchwarz = 0;
const ui::Rgb kRot = ui::rgbColor(255, 0, 0);         // palette 12: inclinometers
const ui::Rgb kBraun = ui::rgbColor(128, 0, 0);       // palette 4: probings
const ui::Rgb kGruen = ui::rgbColor(0, 128, 0);       // palette 2: gauges
const ui::Rgb kBlaugruen = ui::rgbColor(0, 128, 128); // palette 3: point marks

// One placed element. typ holds the fourth selected column, a kind number for tables that have one
// and 0 otherwise. The coordinates are single precision, which at values such as 4512300 or
// 5345850 moves in steps of 0.5 m.
struct Ort {
    QString ken;
    float rw, hw;
    int typ;
};

class Lageplan : public PlanTest {
protected:
    // typ is pasted into the SELECT as an expression, so the default "0" yields a constant fourth
    // column for tables without a kind. Rows come in [I1] order, which makes element 0 the one
    // with the lowest [I1].
    QList<Ort> orte(const QString& tabelle, const QString& typ = QStringLiteral("0"))
    {
        QList<Ort> r;
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [KEN],[RW],[HW],%1 FROM [%2] WHERE [ID]=1 ORDER BY [I1]").arg(typ, tabelle),
                *cnn);
        for (; !rs.isEOF(); rs.MoveNext())
            r.append(
                {rs.field(0).toString(), rs.field(1).toSingle(), rs.field(2).toSingle(), int(rs.field(3).toLong())});
        // a check over the places of an empty table would pass on nothing
        EXPECT_FALSE(r.isEmpty()) << tabelle.toStdString();
        return r;
    }
    // The colour of the line from a to b (either way round), -1 when there is none.
    ui::Rgb linie(QPointF a, QPointF b, double d = 0.05) const
    {
        // Each axis is compared on its own, so a point matches inside a square of 2d side length,
        // not a circle.
        const auto nah = [d](double x, double y, QPointF p) {
            return std::abs(x - p.x()) < d && std::abs(y - p.y()) < d;
        };
        // The first match in drawing order decides; a second line over the same two ends in
        // another colour goes unnoticed.
        for (const ui::Primitive& q : bild())
            if (q.kind == Kind::Line &&
                ((nah(q.ux1, q.uy1, a) && nah(q.ux2, q.uy2, b)) || (nah(q.ux1, q.uy1, b) && nah(q.ux2, q.uy2, a))))
                return q.color;
        return -1;
    }
    // The label is written centred above its point.
    void ueber(const QString& ken, QPointF p)
    {
        // Exactly one primitive may carry this text, so a label written twice fails like a missing
        // one. ASSERT_ needs a void function and leaves just this helper; the calling test goes
        // on.
        const auto t = text(ken);
        ASSERT_EQ(t.size(), 1u) << ken.toStdString();
        // its width in the font it was written in, pixels to mm
        const ui::TextFont& tf = seite->picBILD11->textFont(t[0].font);
        QFont f(tf.name);
        // QFont accepts pixel sizes above zero only, hence the lower bound of 1.
        f.setPixelSize(std::max(1, tf.pixelSize));
        // 15 twips to the pixel and 56.7 twips to the millimetre: a text 100 pixels wide takes 100
        // * 15 / 56.7 = 26.5 mm.
        const double breite = QFontMetricsF(f).horizontalAdvance(ken) * 15 / 56.7;
        // ux1 is the left edge of the text, so adding half the width gives its centre.
        EXPECT_NEAR(t[0].ux1 + breite / 2, p.x(), 0.5) << ken.toStdString();
        EXPECT_LT(t[0].uy1, p.y()) << ken.toStdString();
        // Page y grows downwards. For a point at y = 100 the label must start between 94 and 100.
        EXPECT_GT(t[0].uy1, p.y() - 6) << ken.toStdString();
    }
    // The first end of an arrow from a world point along bearing al (degrees) over length l.
    QPointF pfeilEnde(const Ort& o, double al, double l)
    {
        // The bearing counts clockwise from the hw axis: 0 degrees puts the whole length on hw, 90
        // degrees puts it on rw. The sum is formed in double and rounded to float just before the
        // conversion to the page.
        const double w = al * double(0.017453292f);
        return seitenpunkt(float(o.rw + l * std::sin(w)), float(o.hw + l * std::cos(w)));
    }
    // First field of the first row of a query on ZEP.mdb, which lies beside the project's own
    // database and needs its own connection. No row gives an empty Variant, so the ORDER BY of the
    // query picks the record.
    vb::Variant zep(const QString& s)
    {
        db::Connection z;
        z.open(projektDir + QStringLiteral("/ZEP.mdb"));
        db::Recordset rs;
        rs.open(s, z);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
};

TEST_F(Lageplan, EveryElementStandsWithItsSymbolColourAndLabel)
{
    laden();
    for (const Ort& o : orte(QStringLiteral("E4"))) {
        const QPointF p = seitenpunkt(o.rw, o.hw);
        // The flag is overwritten by each ellipse centred on the point, so the last one drawn
        // there decides. Fill style 0 is solid, 1 is transparent.
        bool gefuellt = false;
        for (const ui::Primitive& q : bild())
            if (q.kind == Kind::Ellipse && std::abs(q.ux1 - p.x()) < 0.05 && std::abs(q.uy1 - p.y()) < 0.05)
                gefuellt = q.fillStyle == 0 && q.color == kSchwarz;
        EXPECT_TRUE(gefuellt) << o.ken.toStdString();
        ueber(o.ken, p);
    }
    for (const Ort& o : orte(QStringLiteral("E5"))) {
        const QPointF p = seitenpunkt(o.rw, o.hw);
        bool offen = false;
        for (const ui::Primitive& q : bild())
            if (q.kind == Kind::Ellipse && std::abs(q.ux1 - p.x()) < 0.05 && std::abs(q.uy1 - p.y()) < 0.05)
                offen = q.fillStyle == 1 && q.color == kBraun;
        EXPECT_TRUE(offen) << o.ken.toStdString();
        ueber(o.ken, p);
        EXPECT_EQ(text(o.ken)[0].color, kBraun);
    }
    for (const Ort& o : orte(QStringLiteral("E6"), QStringLiteral("[ITYP]"))) {
        const QPointF p = seitenpunkt(o.rw, o.hw);
        // One arm stands for the cross: from the centre 0.75 mm to the right and 0.75 mm down.
        EXPECT_EQ(linie(p, p + QPointF(0.75, 0.75)), kRot) << o.ken.toStdString(); // the cross
        ueber(o.ken, p);
    }
    for (const Ort& o : orte(QStringLiteral("E7"), QStringLiteral("[GTYP]"))) {
        const QPointF p = seitenpunkt(o.rw, o.hw);
        // Counts boxes whose corner lies 0.5 mm left of and above the point, e.g. (49.5, 59.5) for
        // (50, 60). Demanding exactly 1 catches a square drawn twice as well as a missing one.
        int quadrate = 0;
        for (const ui::Primitive& q : bild())
            quadrate += q.kind == Kind::Box && !q.filledBox && q.color == kGruen &&
                        std::abs(q.ux1 - (p.x() - 0.5)) < 0.05 && std::abs(q.uy1 - (p.y() - 0.5)) < 0.05;
        EXPECT_EQ(quadrate, 1) << o.ken.toStdString();
    }
    // A gauge label has a suffix after the name, so the bare ken would not be found by its text;
    // the first gauge is checked with the full wording.
    ueber(QStringLiteral("GWM1, Wasserstand"),
          seitenpunkt(orte(QStringLiteral("E7"))[0].rw, orte(QStringLiteral("E7"))[0].hw));
    for (const Ort& o : orte(QStringLiteral("E10"))) {
        const QPointF p = seitenpunkt(o.rw, o.hw);
        // The horizontal edge of the mark, 1.4 mm long and 0.33 mm below the point, identifies it.
        EXPECT_EQ(linie(p + QPointF(-0.7, 0.33), p + QPointF(0.7, 0.33)), kBlaugruen) << o.ken.toStdString();
        ueber(o.ken, p);
    }
    // sections: labels left of their first point, side and point numbers
    EXPECT_EQ(text(QStringLiteral("A-A")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("B-B")).size(), 1u);
    EXPECT_LT(text(QStringLiteral("A-A"))[0].ux1, seitenpunkt(4512300, 5345850).x() - 2);
    EXPECT_EQ(linie(seitenpunkt(4512300, 5345850), seitenpunkt(4512375, 5345835)), kSchwarz);
    // point number 2 beside its point
    const QPointF p2 = seitenpunkt(4512430, 5345822) + QPointF(1, -1);
    // The text "2" may stand on the plan several times, as side and as point number, so one
    // occurrence within 3 mm of the expected place is enough.
    bool nummer2 = false;
    for (const ui::Primitive& q : text(QStringLiteral("2")))
        nummer2 = nummer2 || std::hypot(q.ux1 - p2.x(), q.uy1 - p2.y()) < 3;
    EXPECT_TRUE(nummer2);
}

TEST_F(Lageplan, ArrowsOfBothInclinometerKinds)
{
    laden();
    const QList<Ort> inks = orte(QStringLiteral("E6"), QStringLiteral("[ITYP]"));
    ASSERT_EQ(inks.size(), 2);
    for (const Ort& o : inks) {
        // Project and ZEP records are joined by name. A name can occur under several IDs there,
        // and the highest one counts.
        const int zepId = zep(QStringLiteral("SELECT MAX([ID]) FROM [E1] WHERE [KEN]='%1'").arg(o.ken)).toLong();
        const double al = zep(QStringLiteral("SELECT [AL] FROM [E3] WHERE [ID]=%1 AND [MNR]=0").arg(zepId)).toDouble();
        const QPointF p = seitenpunkt(o.rw, o.hw);
        if (o.typ == 1) {
            // vertical: 5 m along +A, black
            EXPECT_EQ(linie(p, pfeilEnde(o, al, 5)), kSchwarz) << o.ken.toStdString();
        } else {
            // The arrow of this kind is as long as the measured stretch: the first and the last
            // [Z] by [LFDNR], read with the same query in both sort directions.
            const double z1 =
                zep(QStringLiteral("SELECT [Z] FROM [A2] WHERE [ID]=%1 ORDER BY [LFDNR] ASC").arg(zepId)).toDouble();
            const double z2 =
                zep(QStringLiteral("SELECT [Z] FROM [A2] WHERE [ID]=%1 ORDER BY [LFDNR] DESC").arg(zepId)).toDouble();
            // A single reading or falling values give no usable length; the test stops here
            // instead of searching for an arrow without extent.
            ASSERT_GT(z2 - z1, 1);
            EXPECT_EQ(linie(p, pfeilEnde(o, al, z2 - z1)), kRot) << o.ken.toStdString();
        }
    }
}

TEST_F(Lageplan, LegendRowsInOrderAndOnlyForKindsDrawn)
{
    // Each entry is the row's height and its text. From 16 on the heights rise by 3 per row, the
    // same 3 mm measured between two drawn rows below.
    const QStringList alle = {"9:Punktnummer",         "12:Seitennummer",         "16:Profil",
                              "19:Rammsondierung",     "22:Pfeil = +A -Richtung", "25:Vertikalinkl.",
                              "28:Pfeil = Inkl.länge", "31:Horizontalinkl.",      "34:hydr. H. / Porenw.dr.",
                              "37:Punktmarkierungen"};
    laden();
    EXPECT_EQ(seite->legende(), alle);
    // rows lie 3 mm apart upwards, in the column 23 mm in from the right
    const auto profil = text(QStringLiteral("    Profil")), ramm = text(QStringLiteral("    Rammsondierung"));
    ASSERT_EQ(profil.size(), 1u);
    ASSERT_EQ(ramm.size(), 1u);
    EXPECT_NEAR(profil[0].uy1 - ramm[0].uy1, 3, 0.1);
    EXPECT_EQ(profil[0].color, kSchwarz);

    // A change to the data and the legend it must lead to. A row that drops out leaves no gap:
    // without Rammsondierung at 19 the later rows move down by 3, so Punktmarkierungen goes from
    // 37 to 34. One gauge of kind 2 beside others adds Wassermenge at 37 and pushes the last row
    // to 40.
    struct Fall {
        const char* aenderung;
        QStringList legende;
    } faelle[] = {
        {"UPDATE [E2] SET [BOR]=0 WHERE [ID]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Profil", "19:Pfeil = +A -Richtung", "22:Vertikalinkl.",
          "25:Pfeil = Inkl.länge", "28:Horizontalinkl.", "31:hydr. H. / Porenw.dr.", "34:Punktmarkierungen"}},
        {"DELETE FROM [E4] WHERE [ID]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Rammsondierung", "19:Pfeil = +A -Richtung", "22:Vertikalinkl.",
          "25:Pfeil = Inkl.länge", "28:Horizontalinkl.", "31:hydr. H. / Porenw.dr.", "34:Punktmarkierungen"}},
        {"UPDATE [E2] SET [BOALVINC]=0, [BOALHINC]=0, [BOG]=0 WHERE [ID]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Profil", "19:Rammsondierung", "22:Vertikalinkl.",
          "25:Horizontalinkl.", "28:Punktmarkierungen"}},
        {"UPDATE [E7] SET [GTYP]=3 WHERE [ID]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Profil", "19:Rammsondierung", "22:Pfeil = +A -Richtung",
          "25:Vertikalinkl.", "28:Pfeil = Inkl.länge", "31:Horizontalinkl.", "34:Punktmarkierungen"}},
        {"UPDATE [E7] SET [GTYP]=2 WHERE [ID]=1 AND [I1]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Profil", "19:Rammsondierung", "22:Pfeil = +A -Richtung",
          "25:Vertikalinkl.", "28:Pfeil = Inkl.länge", "31:Horizontalinkl.", "34:hydr. H. / Porenw.dr.",
          "37:Wassermenge", "40:Punktmarkierungen"}},
        {"UPDATE [E9_5] SET [BOMG]=0 WHERE [ID]=1",
         {"9:Punktnummer", "12:Seitennummer", "16:Profil", "19:Rammsondierung", "22:Pfeil = +A -Richtung",
          "25:Vertikalinkl.", "28:Pfeil = Inkl.länge", "31:Horizontalinkl.", "34:hydr. H. / Porenw.dr."}},
    };
    for (const Fall& f : faelle) {
        // The project is set up anew for each case, since every expected list reflects its own
        // change alone: Rammsondierung, gone in the first case, is back in the second.
        projekt();
        sql(QString::fromUtf8(f.aenderung));
        laden();
        EXPECT_EQ(seite->legende(), f.legende) << f.aenderung;
    }
}

// A legend text that does not fit the plot box (its margins, widened by
// 1 mm) is left out whole, never cut: with equal scales the axes end short
// of the box and every text has room; with the x axis filling the box the
// two widest rows of the 23 mm column have none, the rest are written whole.
TEST_F(Lageplan, ALegendTextThatDoesNotFitThePlotBoxIsLeftOutWhole)
{
    // g0 is the statement run before drawing, empty for none; fehlen lists the rows that must be
    // absent.
    struct Fall {
        const char* was;
        const char* g0;
        QStringList fehlen;
    };
    // The unchanged case has to come first, because the project is not set up again between the
    // two and the update stays in force.
    const Fall faelle[] = {
        {"equal scales", "", {}},
        {"x filling the box",
         "UPDATE [G0] SET [MYMX]=0, [MX]=0, [MY]=0 WHERE [ID]=1 AND [IDOBJEKT]=11",
         {"      Pfeil = +A -Richtung", "    hydr. H. / Porenw.dr."}},
    };
    // Written with their leading blanks, as they are drawn: the lookup needs the exact text, and
    // the blanks count towards the width.
    const QStringList zeilen = {"     Punktnummer",         "     Seitennummer",          "    Profil",
                                "    Rammsondierung",       "      Pfeil = +A -Richtung", "    Vertikalinkl.",
                                "      Pfeil = Inkl.länge", "    Horizontalinkl.",        "    hydr. H. / Porenw.dr.",
                                "    Punktmarkierungen"};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        if (*f.g0)
            sql(QString::fromUtf8(f.g0));
        laden();
        // Right-hand limit in mm: a picture 240 wide with a margin [RR] of 10 would give 240 - 10
        // + 1 = 231.
        const double rechts = seite->picBILD11->ScaleWidth() -
                              wert("SELECT [RR] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11").toDouble() + 1;
        for (const QString& z : zeilen) {
            const auto t = text(z);
            if (f.fehlen.contains(z)) {
                EXPECT_TRUE(t.empty()) << z.toStdString();
                continue;
            }
            ASSERT_EQ(t.size(), 1u) << z.toStdString();
            const ui::TextFont& tf = seite->picBILD11->textFont(t[0].font);
            QFont schrift(tf.name);
            schrift.setPixelSize(std::max(1, tf.pixelSize));
            const double ende = t[0].ux1 + QFontMetricsF(schrift).horizontalAdvance(z) * 15 / 56.7;
            EXPECT_LT(ende, rechts) << z.toStdString();
        }
    }
}

TEST_F(Lageplan, TooltipShowsSiteCoordinatesInTheRunsNumberFormat)
{
    laden();
    const Ort b1 = orte(QStringLiteral("E4"))[0];
    const QPointF p = seitenpunkt(b1.rw, b1.hw);
    // The separator is set through a free function and outlives the test, so the old one is kept
    // and put back after the loop.
    const QChar alt = vb::decimalSeparator();
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        vb::setDecimalSeparator(sep);
        seite->picBILD_MouseMove(0, 0, float(p.x()), float(p.y()));
        const QString t = seite->picBILD11->toolTip();
        // The backslash before %1 makes the point match literally; unescaped it would stand for
        // any character and let a comma through.
        const QRegularExpression re(QStringLiteral("^RW = (\\d+)\\%1(\\d\\d) m, HW = (\\d+)\\%1(\\d\\d) m$").arg(sep));
        const auto m = re.match(t);
        ASSERT_TRUE(m.hasMatch()) << t.toStdString();
        EXPECT_NEAR((m.captured(1) + u'.' + m.captured(2)).toDouble(), b1.rw, 0.02);
        EXPECT_NEAR((m.captured(3) + u'.' + m.captured(4)).toDouble(), b1.hw, 0.02);
    }
    vb::setDecimalSeparator(alt);
    // with the left button held and no tool open nothing changes
    seite->picBILD11->setToolTip(QString());
    // The tooltip was emptied beforehand, so one still empty proves that the move wrote nothing.
    seite->picBILD_MouseMove(1, 0, float(p.x()), float(p.y()));
    EXPECT_TRUE(seite->picBILD11->toolTip().isEmpty());
}

TEST_F(Lageplan, KeysReachTheMainWindowsCommandsAndThePages)
{
    // a page in a sub window, with the section page beside it
    QMdiArea bereich;
    auto* s1 = bereich.addSubWindow(new mdiSEITE1(dienste));
    auto* seite1 = static_cast<mdiSEITE1*>(s1->widget());
    auto* s2 = bereich.addSubWindow(new mdiSEITE2(dienste));
    // isVisible is true only if every parent is visible too, so without showing the area the
    // visibility checks further down could not succeed.
    bereich.show();
    seite1->Form_Load();
    // The PageUp check below relies on this scope; the test sets it to 0 itself later.
    ASSERT_EQ(seite1->BOS, 1);

    // Key codes with the shift mask 2 for Ctrl and 4 for Alt, and the panel number expected, -1
    // for none. Plain A (65, 0) and Alt+P (80, 4) must not trigger what Ctrl+A and Ctrl+P do.
    struct Fall {
        int key, shift, panel;
    } faelle[] = {{27, 0, 15}, {65, 2, 14}, {67, 2, 12}, {80, 2, 11},
                  {83, 2, 10}, {87, 2, 13}, {65, 0, -1}, {80, 4, -1}};
    for (const Fall& f : faelle) {
        // panels collects across calls, so it is emptied before each key; otherwise earlier
        // numbers would spoil the comparison.
        panels.clear();
        seite1->Form_KeyDown(int16_t(f.key), int16_t(f.shift));
        if (f.panel < 0)
            EXPECT_TRUE(panels.empty()) << f.key;
        else
            EXPECT_EQ(panels, std::vector<int>{f.panel}) << f.key;
    }
    // real key events on the picture reach the page once (key preview)
    const auto taste = [&](int key, Qt::KeyboardModifiers mod) {
        panels.clear();
        QKeyEvent e(QEvent::KeyPress, key, mod);
        // sendEvent delivers before it returns, so panels is complete here. A list with a single
        // entry shows that picture and page did not both act on the key.
        QApplication::sendEvent(seite1->picBILD11, &e);
        return panels;
    };
    EXPECT_EQ(taste(Qt::Key_P, Qt::ControlModifier), std::vector<int>{11});
    EXPECT_EQ(taste(Qt::Key_Escape, Qt::NoModifier), std::vector<int>{15});
    EXPECT_TRUE(taste(Qt::Key_A, Qt::NoModifier).empty());

    // Alt+Q. beendet is never reset, so the two quits count up to 1 and then 2.
    seite1->Form_KeyDown(81, 4);
    EXPECT_EQ(beendet, 1);
    seite1->Form_KeyDown(81, 6); // Ctrl+Alt+Q quits too
    EXPECT_EQ(beendet, 2);

    // PageDown: no input page loaded, nothing happens
    s1->show();
    s2->hide();
    seite1->Form_KeyDown(34, 0);
    EXPECT_TRUE(s1->isVisible());
    // PageUp with an output scope of 1 shows the section page
    seite1->Form_KeyDown(33, 0);
    EXPECT_FALSE(s1->isVisible());
    EXPECT_TRUE(s2->isVisible());
    EXPECT_TRUE(s2->isMaximized());
    // ... and does nothing with a scope of 0
    s1->show();
    s2->hide();
    seite1->BOS = 0;
    seite1->Form_KeyDown(33, 0);
    EXPECT_TRUE(s1->isVisible());
    EXPECT_FALSE(s2->isVisible());
    // PageDown with the input page loaded shows it
    auto* se = bereich.addSubWindow(new mdiESEITE1(dienste));
    // Hidden first, so that being visible afterwards can only come from the key.
    se->hide();
    seite1->Form_KeyDown(34, 0);
    EXPECT_FALSE(s1->isVisible());
    EXPECT_TRUE(se->isVisible());
    EXPECT_TRUE(se->isMaximized());
}

TEST_F(Lageplan, LoadDrawsReadsTheRecordAndLoadsTheSectionPageForScopeOne)
{
    ui::ProgressBar pgb;
    QList<int> werte;
    // valueChanged fires on a real change only, so a value set twice in a row appears once in the
    // list.
    QObject::connect(&pgb, &QProgressBar::valueChanged, [&](int) { werte << int(pgb.Value()); });
    int geladen = 0;
    dienste.progress = &pgb;
    // Stands in for loading the section page. Its 50 in the recorded list shows when the call
    // comes: after 45 and before 95.
    dienste.loadSection = [&] {
        ++geladen;
        pgb.setValue(50);
    };
    laden();
    EXPECT_EQ(seite->KEN, QStringLiteral("GESAMT"));
    EXPECT_EQ(geladen, 1);
    EXPECT_EQ(werte, (QList<int>{17, 20, 22, 25, 27, 30, 32, 40, 45, 50, 95}));
    // 15 mm and 240 mm in twips (15 * 56.7 = 850.5, 240 * 56.7 = 13608), with one pixel of 15
    // twips as tolerance.
    EXPECT_NEAR(seite->picBILD11->Left(), 850.5, 15);
    EXPECT_NEAR(seite->picBILD11->Width(), 13608, 15);
    EXPECT_EQ(seite->picBILD11->Tag(), QStringLiteral("11"));
    // header and footer on the page window: page 1 of 2
    QStringList kopf;
    // These are the primitives of the page window, not of the picture. They are joined with blanks
    // so that the page number is found among all its texts.
    for (const ui::Primitive& q : seite->primitives())
        if (q.kind == Kind::Text)
            kopf << q.text;
    EXPECT_TRUE(kopf.join(u' ').contains(QStringLiteral("Seite 1/2"))) << kopf.join(u'|').toStdString();

    aktiv(3); // plan only
    sql(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (3,true)"));
    laden();
    // Still 1 from the first load: a plan without sections does not call for the section page, and
    // the page total drops to 1.
    EXPECT_EQ(geladen, 1);
    kopf.clear();
    for (const ui::Primitive& q : seite->primitives())
        if (q.kind == Kind::Text)
            kopf << q.text;
    EXPECT_TRUE(kopf.join(u' ').contains(QStringLiteral("Seite 1/1"))) << kopf.join(u'|').toStdString();
}

TEST_F(Lageplan, FirstDrawingAfterAnEvaluationWritesTheDefaultPictureRecord)
{
    aktiv(2); // evaluation pending
    laden();
    EXPECT_FALSE(seite->BONEU);
    // Reads one column of the stored picture record of project 2, so each check sees what was
    // written to the database and not a value held by the page.
    const auto g0 = [&](const char* s) {
        return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=2 AND [IDOBJEKT]=11").arg(QString::fromLatin1(s)))
            .toDouble();
    };
    EXPECT_EQ(g0("RL"), 11);
    EXPECT_EQ(g0("RR"), 10);
    EXPECT_EQ(g0("RO"), 10);
    EXPECT_EQ(g0("RU"), 12);
    EXPECT_EQ(g0("MYMX"), 1);
    // the window from the record's corners, reduced by round figures (its
    // site coordinates are too large for the candidates) and snapped to them
    EXPECT_EQ(g0("ZMIN"), 4512000);
    EXPECT_EQ(g0("ZMAX"), 5345000);
    EXPECT_EQ(g0("XMIN"), 4512200);
    EXPECT_EQ(g0("YMIN"), 5345700);
    EXPECT_GT(g0("MX"), 0);
    // a later drawing keeps what is stored
    sql(QStringLiteral("UPDATE [G0] SET [XMIN]=4512200, [XMAX]=4512500, [YMIN]=5345700, [YMAX]=5346000, [MX]=0, "
                       "[MY]=0 WHERE [ID]=2 AND [IDOBJEKT]=11"));
    // Draws again without loading the page. The stored window has zero scales this time, and its
    // left edge and margin must still come through unchanged.
    seite->BILD11(0);
    EXPECT_EQ(g0("XMIN"), 4512200);
    EXPECT_EQ(g0("RL"), 11);
}

} // namespace
