#include "PlanFixture.h"

#include "common/DbDamage.h"
#include "common/QtWarnings.h"
#include "common/WindowInput.h"
#include "graphics/PdfWoerter.h"
#include "pages/frmKONTEXT.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Language.h"

#include <QApplication>
#include <QFile>

namespace {

using Kind = ui::Primitive::Kind;

class Seite : public PlanTest {
protected:
    QStringList fensterTexte() const
    {
        QStringList r;
        for (const ui::Primitive& p : seite->primitives())
            if (p.kind == Kind::Text)
                r << p.text;
        return r;
    }
    void zepSql(const QString& s)
    {
        db::Connection z;
        z.open(projektDir + QStringLiteral("/ZEP.mdb"));
        z.execute(s);
    }
    // Lines longer than 2 mm that start or end at a page point.
    int pfeile(QPointF p) const
    {
        int n = 0;
        for (const ui::Primitive& q : bild())
            if (q.kind == Kind::Line && std::hypot(q.ux2 - q.ux1, q.uy2 - q.uy1) > 2 &&
                (std::hypot(q.ux1 - p.x(), q.uy1 - p.y()) < 0.05 || std::hypot(q.ux2 - p.x(), q.uy2 - p.y()) < 0.05))
                ++n;
        return n;
    }
    QPointF ink(int i1)
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [RW],[HW] FROM [E6] WHERE [ID]=1 AND [I1]=%1").arg(i1), *cnn);
        return seitenpunkt(rs.field(0).toSingle(), rs.field(1).toSingle());
    }
};

// One sheet: the picture 12 mm from the left and 40 mm from the top, with
// header and footer; the window gets its header and a screen surface back.
TEST_F(Seite, PrintsToPdfAndRestoresTheWindow)
{
    laden();
    const QString pdf = dir->filePath(QStringLiteral("seite1.pdf"));
    ui::printer().setOutputFileName(pdf);
    const int vorher = seite->zeichnungen();
    seite->DRUCKEN();
    EXPECT_EQ(seite->zeichnungen(), vorher + 2);
    const std::vector<Wort> w = pdfWoerter(pdf);
    ASSERT_FALSE(w.empty());
    const QPointF b1 = seitenpunkt(4512300.0f, 5345850.0f); // point 0 of A-A on the window
    // the header's comment names the section too: the label is the one in the picture
    std::optional<Wort> ken;
    for (const Wort& x : w)
        if (x.text == QLatin1String("A-A") && x.y0 > 40)
            ken = x;
    ASSERT_TRUE(ken);
    // the label ends 2 mm left of the point, 3 mm further left and 5 mm lower than on the window
    EXPECT_NEAR(ken->x1, b1.x() - 3 + 15 - 2, 1.0);
    EXPECT_NEAR((ken->y0 + ken->y1) / 2, b1.y() + 5 + 35, 1.0);
    for (const char* t : {"Veldrano", "GESAMT", "Profil", "Rammsondierung", "Punktmarkierungen", "B1", "DPH1", "INK2"})
        EXPECT_TRUE(wort(w, QString::fromUtf8(t))) << t;
    for (const Wort& x : w)
        EXPECT_EQ(x.seite, 1);
    EXPECT_TRUE(fensterTexte().contains(QStringLiteral("Veldrano")));
    EXPECT_EQ(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD11);
}

// Header and footer switched off: none on paper and none back on the window.
TEST_F(Seite, PrintingWithoutHeaderLeavesItOffOnTheWindow)
{
    laden();
    seite->KONTEXT(false, true, 0xC0C0C0, 0xE0E0E0);
    EXPECT_FALSE(seite->BOKF());
    EXPECT_TRUE(fensterTexte().isEmpty());
    EXPECT_EQ(seite->BackColor(), 0xC0C0C0);
    EXPECT_EQ(seite->picBILD11->BackColor(), 0xE0E0E0);
    EXPECT_FALSE(bild().empty());
    const QString pdf = dir->filePath(QStringLiteral("ohne.pdf"));
    ui::printer().setOutputFileName(pdf);
    seite->DRUCKEN();
    const std::vector<Wort> w = pdfWoerter(pdf);
    EXPECT_TRUE(wort(w, QStringLiteral("A-A")));
    EXPECT_FALSE(wort(w, QStringLiteral("Veldrano")));
    EXPECT_TRUE(fensterTexte().isEmpty());
    seite->KONTEXT(true, true, 0xFFFFFF, 0xFFFFFF);
    EXPECT_TRUE(fensterTexte().contains(QStringLiteral("Veldrano")));
}

// A printer that cannot be opened: Cancel in the print error box discards
// the job, and the window keeps a screen surface for its mouse handlers.
TEST_F(Seite, CancelInThePrintErrorBoxLeavesNoSheet)
{
    laden();
    const QString pdf = dir->filePath(QStringLiteral("fehlt/abbruch.pdf"));
    ui::printer().setOutputFileName(pdf);
    expectQtWarning("QPainter::begin(): Returned false",
                    "the printer's file cannot be opened on purpose: Qt says so when the painter cannot begin");
    Responder::get().errorBox(QStringLiteral("Drucken von Seite 1"), QStringLiteral("482"), false);
    seite->DRUCKEN();
    Responder::get().verify();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ui::printer().pageCount(), 0);
    EXPECT_EQ(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD11);
    ui::printer().setOutputFileName(dir->filePath(QStringLiteral("danach.pdf")));
}

// Inclinometer labels reach the SQL quoted; an unknown label has no arrow.
TEST_F(Seite, InclinometerLabelsAreQuotedAndUnknownLabelsGetNoArrow)
{
    sql(QStringLiteral("UPDATE [E6] SET [KEN]='INK''1' WHERE [ID]=1 AND [KEN]='INK1'"));
    zepSql(QStringLiteral("UPDATE [E1] SET [KEN]='INK''1' WHERE [KEN]='INK1'"));
    sql(QStringLiteral("UPDATE [E6] SET [KEN]='X'' OR ''1''=''1' WHERE [ID]=1 AND [KEN]='INK2'"));
    laden(); // no box: nothing breaks the statement
    EXPECT_EQ(text(QStringLiteral("INK'1")).size(), 1u);
    EXPECT_EQ(pfeile(ink(0)), 1); // found: its arrow
    EXPECT_EQ(text(QStringLiteral("X' OR '1'='1")).size(), 1u);
    EXPECT_EQ(pfeile(ink(1)), 0); // not in ZEP: cross and label only
    EXPECT_EQ(beim(Kind::Line, ink(1)), 4);
}

// Without ZEP.mdb the inclinometers stand without arrows, said once.
TEST_F(Seite, WithoutTheInclinometerDatabaseNoArrowsAndOneNotice)
{
    projekt(false);
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("ZEP.mdb"), ui::vbOK);
    laden();
    seite->BILD11(0); // a second drawing says nothing more
    EXPECT_EQ(pfeile(ink(0)), 0);
    EXPECT_EQ(pfeile(ink(1)), 0);
    EXPECT_EQ(beim(Kind::Line, ink(0)), 4);
    EXPECT_EQ(text(QStringLiteral("INK1")).size(), 1u);
    EXPECT_FALSE(seite->legende().join(u'|').contains(QStringLiteral("Pfeil")));
    EXPECT_TRUE(seite->legende().contains(QStringLiteral("22:Vertikalinkl.")));
    EXPECT_TRUE(seite->legende().contains(QStringLiteral("25:Horizontalinkl.")));
}

// A damaged ZEP.mdb is there: it is said to be unreadable, not missing, in
// one box naming it, by the first of its three accessors.
TEST_F(Seite, DamagedInclinometerDatabaseIsSaidToBeUnreadable)
{
    const QString zep = projektDir + QStringLiteral("/ZEP.mdb");
    dbdamage::spoilHeader(zep);
    Responder::get().errorBox(QStringLiteral("Datenzugriff - Datenbank ZEP"),
                              QDir::toNativeSeparators(zep) +
                                  QStringLiteral("' ist keine Datenbank oder ist beschädigt"));
    laden();
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(pfeile(ink(0)), 0);
}

// A window without extent is refused, not drawn with a zero scale.
TEST_F(Seite, AZeroSpanWindowIsRefusedOnce)
{
    sql(QStringLiteral("UPDATE [G0] SET [XMAX]=[XMIN] WHERE [ID]=1 AND [IDOBJEKT]=11"));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("keine Ausdehnung"), ui::vbOK);
    laden();
    EXPECT_TRUE(bild().empty());
    EXPECT_EQ(seite->BILDOBJEKT(), nullptr);
    seite->picBILD_MouseMove(0, 0, 50, 50); // no surface, no tooltip, no fault
    EXPECT_TRUE(seite->picBILD11->toolTip().isEmpty());
    seite->BILD11(0);
    EXPECT_TRUE(bild().empty());
    sql(QStringLiteral("UPDATE [G0] SET [XMAX]=[XMIN]+150 WHERE [ID]=1 AND [IDOBJEKT]=11"));
    seite->BILD11(0);
    EXPECT_FALSE(bild().empty());
    Responder::get().verify();

    // after an evaluation: the record's own window without height
    aktiv(2);
    sql(QStringLiteral("UPDATE [E2] SET [HWMAX]=[HWMIN] WHERE [ID]=2"));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("keine Ausdehnung"), ui::vbOK);
    laden();
    EXPECT_TRUE(bild().empty());
    EXPECT_EQ(wert(QStringLiteral("SELECT [RL] FROM [G0] WHERE [ID]=2 AND [IDOBJEKT]=11")).toDouble(),
              25); // not rewritten
}

// The refused window's coordinates read as the user writes numbers.
TEST_F(Seite, AZeroSpanWindowsCoordinatesAreInTheUsersNumberFormat)
{
    struct Fall {
        bool englisch;
        char16_t trenner;
        const char* text;
    };
    const Fall faelle[] = {
        {false, u',', "(Rechtswerte 4512300,500 bis 4512300,500, Hochwerte 5345700,500 bis 5345900,500)"},
        {true, u'.', "(eastings 4512300.500 to 4512300.500, northings 5345700.500 to 5345900.500)"},
    };
    const QChar alt = vb::decimalSeparator();
    const bool altEnglisch = vb::english();
    sql(QStringLiteral("UPDATE [G0] SET [XMIN]=4512300.5, [XMAX]=4512300.5, [YMIN]=5345700.5, [YMAX]=5345900.5 "
                       "WHERE [ID]=1 AND [IDOBJEKT]=11"));
    for (const Fall& f : faelle) {
        vb::setDecimalSeparator(QChar(f.trenner));
        vb::setEnglish(f.englisch);
        Responder::get().message(QStringLiteral("HINWEIS"), QString::fromUtf8(f.text), ui::vbOK);
        laden();
        Responder::get().verify();
    }
    vb::setDecimalSeparator(alt);
    vb::setEnglish(altEnglisch);
}

// A picture without its settings is told by the page and the record's label,
// in the user's language.
TEST_F(Seite, APictureWithoutSettingsIsToldByPageAndRecord)
{
    const bool altEnglisch = vb::english();
    sql(QStringLiteral("DELETE FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11"));
    for (const bool englisch : {false, true}) {
        vb::setEnglish(englisch);
        Responder::get().message(
            QStringLiteral("Skalen"),
            englisch ? QStringLiteral("Site plan of record GESAMT: no picture settings are stored; nothing is drawn.")
                     : QStringLiteral("Lageplan des Datensatzes GESAMT: Es sind keine Bildeinstellungen gespeichert; "
                                      "es wird nichts gezeichnet."),
            ui::vbOK);
        laden();
        Responder::get().verify();
        EXPECT_TRUE(bild().empty());
    }
    vb::setEnglish(altEnglisch);
}

// Gaps in the running numbers and missing section points are no objects:
// nothing stands at the site origin.
TEST_F(Seite, MissingRowsAreSkippedNotDrawnAtTheOrigin)
{
    for (const char* t : {"E3", "E4", "E5", "E6", "E7", "E10"})
        sql(QStringLiteral("UPDATE [%1] SET [RW]=[RW]-4512290, [HW]=[HW]-5345740 WHERE [ID]=1")
                .arg(QString::fromLatin1(t)));
    sql(QStringLiteral("UPDATE [G0] SET [XMIN]=-10, [XMAX]=140, [YMIN]=-10, [YMAX]=110, [ZMIN]=0, [ZMAX]=0, [MX]=0, "
                       "[MY]=0 WHERE [ID]=1 AND [IDOBJEKT]=11"));
    sql(QStringLiteral("DELETE FROM [E3] WHERE [ID]=1 AND [I1]=0 AND [I2]=1")); // A-A: points 0 and 2
    sql(QStringLiteral("UPDATE [E3] SET [I1]=3 WHERE [ID]=1 AND [I1]=1"));      // sections 0 and 3
    for (const char* t : {"E4", "E5", "E6", "E7", "E10"})
        sql(QStringLiteral("UPDATE [%1] SET [I1]=[I1]+2 WHERE [ID]=1 AND [I1]>0").arg(QString::fromLatin1(t)));
    laden();
    const QPointF o = seitenpunkt(0, 0);
    ASSERT_GT(o.x(), seite->picBILD11->ScaleLeft());
    for (const ui::Primitive& q : bild()) {
        const bool amUrsprung = std::hypot(q.ux1 - o.x(), q.uy1 - o.y()) < 2 ||
                                (q.kind != Kind::Text && std::hypot(q.ux2 - o.x(), q.uy2 - o.y()) < 2);
        EXPECT_FALSE(amUrsprung) << int(q.kind) << " " << q.text.toStdString();
    }
    int kreise = 0;
    for (const ui::Primitive& q : bild())
        kreise += q.kind == Kind::Ellipse && q.fillStyle == 0;
    EXPECT_EQ(kreise, 6 + 1); // six boreholes and the legend's
    // A-A runs from point 0 straight to point 2, which carries its own number
    const QPointF p0 = seitenpunkt(10, 110), p2 = seitenpunkt(140, 82);
    bool gerade = false;
    for (const ui::Primitive& q : bild())
        gerade = gerade || (q.kind == Kind::Line && std::hypot(q.ux1 - p0.x(), q.uy1 - p0.y()) < 0.05 &&
                            std::hypot(q.ux2 - p2.x(), q.uy2 - p2.y()) < 0.05);
    EXPECT_TRUE(gerade);
    bool nummer2 = false;
    for (const ui::Primitive& q : bild())
        nummer2 = nummer2 || (q.kind == Kind::Text && q.text == QLatin1String("2") &&
                              std::hypot(q.ux1 - p2.x() - 1, q.uy1 - p2.y() + 1) < 3);
    EXPECT_TRUE(nummer2);
    EXPECT_EQ(text(QStringLiteral("A-A")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("B-B")).size(), 1u);
}

// The page-layout dialog gets the page's switches and colours; a tool's
// undo redraws only the picture it worked on.
TEST_F(Seite, LayoutDialogAndToolRedraw)
{
    laden();
    seite->KONTEXT(true, false, 0x808080, 0xF0F0F0);
    seite->Form_Click();
    {
        std::unique_ptr<frmKONTEXT> f(frmKONTEXT::geladen());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->chkBOKF->Tag(), QStringLiteral("1"));
        EXPECT_EQ(f->chkBOKFS->Tag(), QStringLiteral("0"));
        EXPECT_EQ(f->cdlFARBEN[0]->Color, 0x808080);
        EXPECT_EQ(f->cdlFARBEN[1]->Color, 0xF0F0F0);
    }

    seite->show();
    seite->activateWindow();
    seite->picBILD11->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(seite->focusWidget(), seite->picBILD11);
    const int n = seite->zeichnungen();
    seite->WERKZEUG(); // the tool worked on picture 11: redrawn
    EXPECT_EQ(seite->zeichnungen(), n + 1);
    seite->picBILD11->setTag(QStringLiteral("21"));
    seite->WERKZEUG(); // another page's picture: left alone
    EXPECT_EQ(seite->zeichnungen(), n + 1);
}

// The drawing tools get the picture positions; the right button opens the settings dialog.
TEST_F(Seite, MouseRoutesToTheToolsAndTheSettingsDialog)
{
    using graphics::Werkzeugart;
    std::vector<std::tuple<Werkzeugart, float, float>> maus;
    int klicks = 0, dialoge = 0;
    dienste.mouse = [&](int16_t, Werkzeugart w, float x, float y, int16_t, int16_t) { maus.emplace_back(w, x, y); };
    dienste.click = [&](int16_t, float, float, int16_t, int16_t) { ++klicks; };
    dienste.settings = [&](Seitenfenster&) { ++dialoge; };
    laden();
    seite->picBILD_MouseMove(1, 0, 50, 60); // no tool: nothing
    EXPECT_TRUE(maus.empty());
    for (Werkzeugart t : {Werkzeugart::TEXT, Werkzeugart::POLYGON, Werkzeugart::KREIS}) {
        dienste.tool = t;
        seite->picBILD_MouseMove(1, 0, 50, 60);
        seite->picBILD_MouseUp(1, 0, 50, 60);
    }
    EXPECT_EQ(maus, (std::vector<std::tuple<Werkzeugart, float, float>>{
                        {Werkzeugart::TEXT, 50, 60}, {Werkzeugart::POLYGON, 50, 60}, {Werkzeugart::KREIS, 50, 60}}));
    EXPECT_EQ(klicks, 1);
    seite->show();
    clickWindowAt(seite->picBILD11, {50, 60}, Qt::RightButton);
    EXPECT_EQ(dialoge, 1);
}

} // namespace

namespace {

// A fault in the drawing shows the box "Bild 11": OK goes on with the next
// step, Cancel leaves the rest of the picture undrawn.
TEST_F(Seite, DrawingFaultsShowTheBild11Box)
{
    ui::ProgressBar pgb;
    dienste.progress = &pgb;
    sql(QStringLiteral("UPDATE [E2] SET [BOINC]='ja' WHERE [ID]=1"));
    Responder::get().errorBox(QStringLiteral("Bild 11"), QString(), true);
    laden();
    Responder::get().verify();
    // OK: the flag stays off, the inclinometers are left out, the rest is drawn
    EXPECT_TRUE(seite->legende().contains(QStringLiteral("22:hydr. H. / Porenw.dr.")))
        << seite->legende().join(u'|').toStdString();
    EXPECT_TRUE(seite->legende().contains(QStringLiteral("25:Punktmarkierungen")));
    EXPECT_TRUE(text(QStringLiteral("INK1")).empty());
    EXPECT_EQ(pgb.Value(), 95);

    Responder::get().errorBox(QStringLiteral("Bild 11"), QString(), false);
    seite->BILD11(0);
    Responder::get().verify();
    EXPECT_FALSE(seite->legende().join(u'|').contains(QStringLiteral("Punktmarkierungen")));
    EXPECT_EQ(pgb.Value(), 32); // left before the inclinometers' end
    EXPECT_TRUE(text(QStringLiteral("PM1")).empty());
    EXPECT_EQ(text(QStringLiteral("B1")).size(), 1u);
}

} // namespace

namespace {

// The export run: its progress texts, nothing drawn into the document yet,
// and the window redrawn on screen; a scroll bar's change redraws too.
TEST_F(Seite, ExportRunAndScrollBarsRedrawTheScreen)
{
    QStringList& info = dienste.exportInfo;
    laden();
    const int n = seite->zeichnungen();
    EXPECT_FALSE(seite->SEITEA(nullptr, BildZiel(), false));
    seite->bildschirmNachExport();
    EXPECT_FALSE(seite->BOGR);
    EXPECT_EQ(info, (QStringList{"Der Lageplan wird gezeichnet.....", "Die Bildschirmansicht wird aktualisiert....."}));
    EXPECT_EQ(seite->zeichnungen(), n + 1);
    EXPECT_EQ(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD11);
    seite->leisteGeaendert();
    seite->leisteGeaendert();
    EXPECT_EQ(seite->zeichnungen(), n + 3);
}

} // namespace
