// Section points entered in the record input window as the user enters them
// (clicks on cells and buttons, keys into the cell editors, OK answered),
// stored, saved into the project and drawn on the site plan and the section
// page.

#include "ProgramFixture.h"

#include "input/mdiEINGABE.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "program/EingabeFenster.h"
#include "sections/mdiSEITE2.h"
#include "shell/frmAUSWAHL.h"

#include "common/WindowInput.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointF>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>

namespace {

struct Punkt {
    double RW, HW, H;
};

class Schnittpunkte : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        main->showNormal();
        main->resize(1400, 950);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    mdiEINGABE& eingabe() const
    {
        auto* in = static_cast<EingabeFenster*>(main->recordInput());
        return *in->eingabe();
    }

    // Clicks and keys go to the main window, where the desktop delivers them.
    QPoint bei(QWidget* w, QPoint p) const { return w->mapTo(main.get(), p); }
    void klick(QWidget* w, QPoint p)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, bei(w, p));
        QApplication::processEvents();
    }
    void tasten(const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(main->windowHandle(), ch.toLatin1());
    }
    void tab(int t)
    {
        QTabBar* bar = eingabe().SSTab->tabBar();
        klick(bar, bar->tabRect(t).center());
        ASSERT_EQ(eingabe().SSTab->Tab(), t);
    }
    QPoint zelle(int grid, int r, int c) const
    {
        ui::FlexGrid* g = eingabe().msgFLX[grid];
        return bei(g->viewport(), g->cellRect(r, c).center());
    }
    void zelleKlicken(int grid, int r, int c)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, zelle(grid, r, c));
        QApplication::processEvents();
    }
    // Double click on the cell, the text typed, Enter.
    void tippen(int grid, int r, int c, const QString& text)
    {
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, zelle(grid, r, c));
        tasten(text);
        QTest::keyClick(main->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Double click on the side cell of projection row r: the sides its list
    // offers.
    QStringList seitenliste(int r)
    {
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, zelle(4, r, 1));
        ui::ComboBox* cbo = eingabe().cboFLX[4];
        EXPECT_FALSE(cbo->isHidden());
        QStringList liste;
        for (int k = 0; k < cbo->ListCount(); ++k)
            liste << cbo->List(k);
        return liste;
    }
    // The side chosen in the open list, Enter.
    void seiteWaehlen(const QString& seite)
    {
        ui::ComboBox* cbo = eingabe().cboFLX[4];
        chooseInList(main->windowHandle(), cbo, seite);
        QTest::keyClick(main->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(cbo->isHidden());
    }
    void zeileEinfuegen(int grid)
    {
        QWidget* b = eingabe().cmdH[grid];
        klick(b, b->rect().center());
    }
    void textfeld(ui::TextBox* t, const QString& text)
    {
        klick(t, t->rect().center());
        tasten(text);
    }
    void ok()
    {
        QWidget* p = main->stbMAIN->Panels(8);
        klick(p, p->rect().center());
    }

    // A section's rows of a record in E3 of a database.
    static QStringList e3(db::Connection& c, int id)
    {
        db::Recordset rs;
        rs.open(
            QStringLiteral("SELECT [I1],[I2],[KEN],[RW],[HW],[H] FROM [E3] WHERE [ID]=%1 ORDER BY [I1],[I2]").arg(id),
            c);
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList z;
            for (int k = 0; k < 6; ++k)
                z << (rs.field(k).isNull() ? QStringLiteral("<N>") : rs.field(k).toString());
            out << z.join(u'|');
        }
        return out;
    }
    // The same from the project database, after Datei/Speichern.
    QStringList e3Projekt(int id)
    {
        main->mnuSPEICHERN_Click();
        EXPECT_FALSE(main->BOGEAENDERT());
        db::Connection c;
        c.open(L.projectDb, db::OpenMode::ReadOnly);
        return e3(c, id);
    }

    // Neuberechnen: the site plan and the section page of the active record.
    void zeichnen()
    {
        main->mnuAUSWERTEN_Click();
        main->mnuNEUBERECHNEN_Click();
        QApplication::processEvents();
        plan = nullptr;
        schnitt = nullptr;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            if (auto* p = qobject_cast<mdiSEITE1*>(sub->widget()))
                plan = p;
            if (auto* s = qobject_cast<mdiSEITE2*>(sub->widget()))
                schnitt = s;
        }
        ASSERT_NE(plan, nullptr);
        ASSERT_NE(schnitt, nullptr);
    }
    void seitenSchliessen() { main->stbMAIN_PanelClick(15); }
    // Datei/Öffnen, the first record of the list (GESAMT) chosen.
    void gesamtOeffnen()
    {
        ui::setModalHook([](QDialog& d) { static_cast<frmAUSWAHL*>(&d)->cmdOK->click(); });
        main->mnuOEFFNEN_Click();
        ui::setModalHook({});
    }

    static QPointF seitenpunkt(const Seitenfenster& s, double x, double y)
    {
        float xp = 0, yp = 0;
        s.BILDOBJEKT()->KOORDTRANS(float(x), float(y), xp, yp);
        return {xp, yp};
    }
    static bool gleich(QPointF a, float x, float y) { return std::abs(a.x() - x) < 0.05 && std::abs(a.y() - y) < 0.05; }
    // A line between a and b, either way round.
    static bool linie(const std::vector<ui::Primitive>& bild, QPointF a, QPointF b)
    {
        for (const ui::Primitive& q : bild)
            if (q.kind == ui::Primitive::Kind::Line && ((gleich(a, q.ux1, q.uy1) && gleich(b, q.ux2, q.uy2)) ||
                                                        (gleich(b, q.ux1, q.uy1) && gleich(a, q.ux2, q.uy2))))
                return true;
        return false;
    }

    // The site plan draws the section through its points and nowhere else,
    // each point numbered beside it with its place in the section where the
    // record numbers them.
    void lageplanPruefen(const QList<Punkt>& punkte, bool nummeriert = true)
    {
        const std::vector<ui::Primitive>& bild = plan->picBILD11->primitives();
        QList<QPointF> p;
        for (const Punkt& q : punkte)
            p << seitenpunkt(*plan, q.RW, q.HW);
        for (int k = 0; k < p.size(); ++k) {
            SCOPED_TRACE(k);
            if (k > 0) {
                EXPECT_TRUE(linie(bild, p[k - 1], p[k]));
            }
            // Every line from the point ends at its neighbours.
            for (const ui::Primitive& q : bild) {
                if (q.kind != ui::Primitive::Kind::Line)
                    continue;
                QPointF anderes;
                if (gleich(p[k], q.ux1, q.uy1))
                    anderes = QPointF(q.ux2, q.uy2);
                else if (gleich(p[k], q.ux2, q.uy2))
                    anderes = QPointF(q.ux1, q.uy1);
                else
                    continue;
                const bool nachbar = (k > 0 && gleich(p[k - 1], anderes.x(), anderes.y())) ||
                                     (k + 1 < p.size() && gleich(p[k + 1], anderes.x(), anderes.y()));
                EXPECT_TRUE(nachbar) << "a line to " << anderes.x() << ", " << anderes.y();
            }
            bool nummer = !nummeriert;
            const QPointF n = p[k] + QPointF(1, -1);
            for (const ui::Primitive& q : bild)
                nummer = nummer || (q.kind == ui::Primitive::Kind::Text && q.text == QString::number(k) &&
                                    std::hypot(q.ux1 - n.x(), q.uy1 - n.y()) < 3);
            EXPECT_TRUE(nummer);
        }
    }

    // The section page draws the ground line through the points at their
    // stations and heights, and the borehole named.
    void schnittPruefen(const QList<Punkt>& punkte, const QString& bohrung)
    {
        const std::vector<ui::Primitive>& bild = schnitt->picBILD21->primitives();
        double L = 0;
        for (int k = 1; k < punkte.size(); ++k) {
            SCOPED_TRACE(k);
            const double L2 = L + std::hypot(punkte[k].RW - punkte[k - 1].RW, punkte[k].HW - punkte[k - 1].HW);
            EXPECT_TRUE(linie(bild, seitenpunkt(*schnitt, L, punkte[k - 1].H), seitenpunkt(*schnitt, L2, punkte[k].H)));
            L = L2;
        }
        int texte = 0;
        for (const ui::Primitive& q : bild)
            texte += q.kind == ui::Primitive::Kind::Text && q.text == bohrung;
        EXPECT_GE(texte, 1) << bohrung.toStdString();
    }

    // A drawing as text, to compare two drawings; without the circles and
    // dots of the soil symbols, which are strewn at random.
    static QStringList alsText(const std::vector<ui::Primitive>& bild)
    {
        QStringList out;
        for (const ui::Primitive& q : bild)
            if (q.kind != ui::Primitive::Kind::Ellipse && q.kind != ui::Primitive::Kind::Point)
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                           .arg(int(q.kind))
                           .arg(q.color)
                           .arg(q.ux1, 0, 'f', 3)
                           .arg(q.uy1, 0, 'f', 3)
                           .arg(q.ux2, 0, 'f', 3)
                           .arg(q.uy2, 0, 'f', 3)
                           .arg(q.text);
        return out;
    }

    mdiSEITE1* plan = nullptr;
    mdiSEITE2* schnitt = nullptr;
};

const QStringList kGesamt = {"0|0|A-A|4512300|5345850|312,5", "0|1|A-A|4512375|5345835|311,5",
                             "0|2|A-A|4512430|5345822|310,75", "1|0|B-B|4512300|5345772|310,75",
                             "1|1|B-B|4512440|5345760|309,5"};
const QList<Punkt> kAA = {{4512300, 5345850, 312.5}, {4512375, 5345835, 311.5}, {4512430, 5345822, 310.75}};

// Rows inserted above a section's first point, inside it and after the
// last, left empty: no point is stored for them, and the record draws as
// before.
TEST_F(Schnittpunkte, EmptyRowsInsertedIntoTheOverviewRecordAreNoPoints)
{
    ASSERT_EQ(e3(*main->cnnX(), 1), kGesamt);
    zeichnen();
    const QStringList lageplanVorher = alsText(plan->picBILD11->primitives());
    const QStringList schnittVorher = alsText(schnitt->picBILD21->primitives());
    seitenSchliessen();

    gesamtOeffnen();
    ASSERT_NE(main->recordInput(), nullptr);
    tab(1);
    ui::FlexGrid& g = *eingabe().msgFLX[0];
    zelleKlicken(0, 1, 1);
    zeileEinfuegen(0);
    zelleKlicken(0, 3, 1);
    zeileEinfuegen(0);
    // Enter in the last cell appends a row.
    zelleKlicken(0, g.Rows() - 1, 5);
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(g.Rows(), 9);
    QStringList nummern;
    for (int r = 1; r < g.Rows(); ++r)
        nummern << g.TextMatrix(r, 1) + u' ' + g.TextMatrix(r, 2);
    // Rows without coordinates are numbered as no point.
    EXPECT_EQ(nummern, (QStringList{"A-A ", "A-A 0", "A-A ", "A-A 1", "A-A 2", "B-B 0", "B-B 1", "B-B "}));

    Responder::get().wholeMessage("OK", "Soll der vorhandene Datensatz GESAMT überschrieben werden?", ui::vbYes);
    ok();
    ASSERT_EQ(main->recordInput(), nullptr);
    EXPECT_EQ(e3(*main->cnnX(), 1), kGesamt);
    EXPECT_EQ(e3Projekt(1), kGesamt);

    zeichnen();
    lageplanPruefen(kAA);
    lageplanPruefen({{4512300, 5345772, 310.75}, {4512440, 5345760, 309.5}});
    schnittPruefen(kAA, QStringLiteral("B1"));
    EXPECT_EQ(alsText(plan->picBILD11->primitives()), lageplanVorher);
    EXPECT_EQ(alsText(schnitt->picBILD21->primitives()), schnittVorher);
    seitenSchliessen();

    // Opened again, the grid shows the points stored.
    gesamtOeffnen();
    ASSERT_NE(main->recordInput(), nullptr);
    nummern.clear();
    const ui::FlexGrid& g2 = *eingabe().msgFLX[0];
    for (int r = 1; r < g2.Rows(); ++r)
        nummern << g2.TextMatrix(r, 1) + u' ' + g2.TextMatrix(r, 2);
    EXPECT_EQ(nummern, (QStringList{"A-A 0", "A-A 1", "A-A 2", "B-B 0", "B-B 1"}));
    main->stbMAIN_PanelClick(9);
}

// An empty row inserted into A-A before its second point; then B3 put on
// the segment from that point to the next, chosen from the list by the
// number the grid shows at the point. The list offers the sides as they are
// stored, B3 is stored on its segment and drawn there.
TEST_F(Schnittpunkte, AProjectionChosenAfterAnEmptyRowIsStoredOnItsSegment)
{
    zeichnen();
    const QStringList schnittVorher = alsText(schnitt->picBILD21->primitives());
    seitenSchliessen();

    gesamtOeffnen();
    ASSERT_NE(main->recordInput(), nullptr);
    tab(1);
    ui::FlexGrid& g = *eingabe().msgFLX[0];
    zelleKlicken(0, 2, 1);
    zeileEinfuegen(0);
    ASSERT_EQ(g.TextMatrix(3, 3), QStringLiteral("4512375"));
    const QString seite = g.TextMatrix(3, 2);

    tab(5);
    ui::FlexGrid& p = *eingabe().msgFLX[4];
    ASSERT_EQ(p.TextMatrix(3, 4), QStringLiteral("B3"));
    // Put on another side first, so that the choice is seen to land.
    tippen(4, 3, 1, QStringLiteral("0"));
    ASSERT_EQ(p.TextMatrix(3, 1), QStringLiteral("0"));
    EXPECT_EQ(seitenliste(3), (QStringList{"0", "1"})); // A-A has three points
    seiteWaehlen(seite);
    ASSERT_EQ(p.TextMatrix(3, 1), seite);

    Responder::get().wholeMessage("OK", "Soll der vorhandene Datensatz GESAMT überschrieben werden?", ui::vbYes);
    ok();
    ASSERT_EQ(main->recordInput(), nullptr);
    EXPECT_EQ(e3(*main->cnnX(), 1), kGesamt);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [I1],[I2],[KEN],[NR] FROM [E8] WHERE [ID]=1 AND [I3]=2"), *main->cnnX());
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.field(0).toLong(), 0);
    EXPECT_EQ(rs.field(1).toLong(), 1); // from the second point of A-A to its third
    EXPECT_EQ(rs.field(2).toLong(), 0);
    EXPECT_EQ(rs.field(3).toLong(), 2); // B3
    rs.close();

    // Stored as it was before: the section page is drawn as it was, B3
    // on its segment.
    zeichnen();
    schnittPruefen(kAA, QStringLiteral("B3"));
    EXPECT_EQ(alsText(schnitt->picBILD21->primitives()), schnittVorher);
    seitenSchliessen();
}

// B-B renamed A-A: two sections now share a label. The label names the
// first of them, as the save codes it, so the side list offers the sides of
// A-A's own three points and not sides running on into the second section.
TEST_F(Schnittpunkte, TheSideListOfALabelTwoSectionsShareIsThatOfTheFirst)
{
    gesamtOeffnen();
    ASSERT_NE(main->recordInput(), nullptr);
    tab(1);
    ui::FlexGrid& g = *eingabe().msgFLX[0];
    ASSERT_EQ(g.TextMatrix(4, 1), QStringLiteral("B-B"));
    tippen(0, 4, 1, QStringLiteral("A-A"));
    QStringList zeilen;
    for (int r = 1; r < g.Rows(); ++r)
        zeilen << g.TextMatrix(r, 0) + u' ' + g.TextMatrix(r, 1) + u' ' + g.TextMatrix(r, 2);
    ASSERT_EQ(zeilen, (QStringList{"0 A-A 0", "0 A-A 1", "0 A-A 2", "1 A-A 0", "1 A-A 1"}));

    tab(5);
    ui::FlexGrid& p = *eingabe().msgFLX[4];
    ASSERT_EQ(p.TextMatrix(3, 0), QStringLiteral("A-A"));
    ASSERT_EQ(p.TextMatrix(3, 4), QStringLiteral("B3"));
    EXPECT_EQ(seitenliste(3), (QStringList{"0", "1"}));
    seiteWaehlen(QStringLiteral("0"));
    ASSERT_EQ(p.TextMatrix(3, 1), QStringLiteral("0"));

    Responder::get().message("OK", "Soll der vorhandene Datensatz GESAMT überschrieben werden?", ui::vbYes);
    ok();
    ASSERT_EQ(main->recordInput(), nullptr);
    QStringList gespeichert = kGesamt;
    for (QString& z : gespeichert)
        z.replace(QStringLiteral("B-B"), QStringLiteral("A-A"));
    EXPECT_EQ(e3(*main->cnnX(), 1), gespeichert);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [I1],[I2] FROM [E8] WHERE [ID]=1 AND [I3]=2"), *main->cnnX());
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.field(0).toLong(), 0); // the first section of the label
    EXPECT_EQ(rs.field(1).toLong(), 0);
}

// A new record: its section typed with empty rows first, between the points
// and last; one borehole projected onto it.
TEST_F(Schnittpunkte, ANewRecordsSectionIsStoredAndDrawnWithoutItsEmptyRows)
{
    main->mnuNEU_Click();
    ASSERT_NE(main->recordInput(), nullptr);
    QApplication::processEvents();
    mdiEINGABE& w = eingabe();
    textfeld(w.txtKEN, QStringLiteral("NEU"));
    ASSERT_EQ(w.txtKEN->text(), QStringLiteral("NEU"));
    textfeld(w.txtRWMIN, QStringLiteral("4512290"));
    textfeld(w.txtRWMAX, QStringLiteral("4512440"));
    textfeld(w.txtHWMIN, QStringLiteral("5345740"));
    textfeld(w.txtHWMAX, QStringLiteral("5345860"));
    if (w.cboBOS->ListIndex() != 1) {
        klick(w.cboBOS, w.cboBOS->rect().center());
        QTest::keyClick(main->windowHandle(), Qt::Key_Down);
        QTest::keyClick(main->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(w.cboBOS->ListIndex(), 1);

    tab(1);
    ui::FlexGrid& g = *w.msgFLX[0];
    tippen(0, 1, 1, QStringLiteral("N-N"));
    const QStringList werte[3] = {
        {"4512300", "5345850", "312,5"}, {"4512375", "5345835", "311,5"}, {"4512430", "5345822", "310,75"}};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            zelleKlicken(0, g.Rows() - 1, 5);
            QTest::keyClick(main->windowHandle(), Qt::Key_Return);
            QApplication::processEvents();
        }
        for (int c = 0; c < 3; ++c)
            tippen(0, g.Rows() - 1, 3 + c, werte[k][c]);
    }
    ASSERT_EQ(g.Rows(), 4);
    zelleKlicken(0, 1, 3);
    zeileEinfuegen(0); // above the first point
    zelleKlicken(0, 3, 3);
    zeileEinfuegen(0); // between the first two
    zelleKlicken(0, g.Rows() - 1, 5);
    QTest::keyClick(main->windowHandle(), Qt::Key_Return); // after the last
    QApplication::processEvents();
    ASSERT_EQ(g.Rows(), 7);
    QStringList nummern;
    for (int r = 1; r < g.Rows(); ++r)
        nummern << g.TextMatrix(r, 1) + u' ' + g.TextMatrix(r, 2);
    EXPECT_EQ(nummern, (QStringList{"N-N ", "N-N 0", "N-N ", "N-N 1", "N-N 2", "N-N "}));

    tab(2);
    tippen(1, 1, 1, QStringLiteral("B1"));
    ASSERT_FALSE(w.msgFLX[1]->TextMatrix(1, 3).isEmpty());
    tab(5);
    tippen(4, 1, 0, QStringLiteral("N-N"));
    tippen(4, 1, 1, QStringLiteral("0"));
    tippen(4, 1, 3, QStringLiteral("TESKARO"));
    tippen(4, 1, 4, QStringLiteral("B1"));

    ok();
    ASSERT_EQ(main->recordInput(), nullptr);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID] FROM [E1] WHERE [KEN]='NEU'"), *main->cnnX());
    ASSERT_FALSE(rs.isEOF());
    const int id = int(rs.field(0).toLong());
    const QStringList gespeichert = {"0|0|N-N|4512300|5345850|312,5", "0|1|N-N|4512375|5345835|311,5",
                                     "0|2|N-N|4512430|5345822|310,75"};
    EXPECT_EQ(e3(*main->cnnX(), id), gespeichert);
    EXPECT_EQ(e3Projekt(id), gespeichert);

    zeichnen();
    lageplanPruefen(kAA, false); // a new record numbers no points on its plan
    schnittPruefen(kAA, QStringLiteral("B1"));
    seitenSchliessen();
}

} // namespace
