// The CAD surface's set-up, settings, scales, axes, stored annotations and
// transforms, on a copy of the sample project; the set-up is read back from
// the written DXF file with ezdxf.
#include "acad/clsAGRAFIK.h"

#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "platform/cad/Cad.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Boxes each value as a Single, the element type SKALEN accepts for its data arrays. A list built
// from double literals is refused with a message, as a test further down shows, so keep the float
// parameter type.
vb::Variant liste(std::initializer_list<float> werte)
{
    vb::VariantList l;
    for (float w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

// Each value is narrowed to 16 bits so that the list holds Integers, the type used here for the
// tables of tick, grid and label counts. Values outside -32768..32767 would not survive the cast.
vb::Variant ganzListe(std::initializer_list<int> werte)
{
    vb::VariantList l;
    for (int w : werte)
        l.append(vb::Variant(int16_t(w)));
    return vb::Variant(l);
}

// Hands the written DXF file to a Python reader, which gets the path of the picture to render as
// its second argument, and parses the JSON it prints. The checks are EXPECTs, so after a failure
// the caller still receives an object, possibly an empty one. Callers that index into a result
// should therefore assert its size first.
QJsonObject dxfLesen(const QString& pfad, const QString& png)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VELDRANO_SOURCE_DIR "/tests/cad/read_dxf.py"), pfad, png});
    // The process has to end before its exit code and output are read. The limit is two minutes.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_TRUE(o.value("errors").toArray().isEmpty());
    return o;
}

// What reached the figures, with the settings in force at that moment.
struct Aufruf {
    // One record type serves four kinds of call, so the coordinates change meaning. For lines they
    // are the two ends, for texts x1, y1 is the position, for polylines they are the first and
    // last point, and for arcs x1, y1 is the centre while x2, y2 hold the two angles.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
    int16_t ko = 0, al = 0, arx = 0, ary = 0, bosk = 0;
    // Number of polyline points. It stays 0 for the other kinds of call.
    int n = 0;
    int farbe = 0, gewicht = 0;
    QString typ;
    // Text height in force at the call, except for arcs, where KREIS overwrites it with the
    // radius.
    double hoehe = 0;
    bool kursiv = false, fett = false;
};

// The surface with its figures recorded, so that the axes and the stored
// annotations are seen as the calls they make.
class Protokoll : public clsAGRAFIK {
public:
    // One list for each kind of figure, in the order of the calls. The order between a line and a
    // text, for example, is not kept.
    QList<Aufruf> linien, texte, polygone, kreise;

    // The override records and does not call the base class, so a line drawn through this surface
    // leaves no entity in the document. Coordinates are stored exactly as passed, before any
    // transform, which lets tests compare with page millimetres or world values directly.
    void LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant&, int16_t BOSK) override
    {
        Aufruf a = stand();
        a.x1 = XP1, a.y1 = YP1, a.x2 = XP2, a.y2 = YP2, a.bosk = BOSK;
        linien << a;
    }
    void TEXT(float X, float Y, const QString& T, int16_t KO, int16_t AL, int16_t ARX, int16_t ARY) override
    {
        Aufruf a = stand();
        a.x1 = X, a.y1 = Y, a.text = T, a.ko = KO, a.al = AL, a.arx = ARX, a.ary = ARY;
        texte << a;
    }
    // The mark type goes into the field al, and n is counted from the array's own bounds. Element
    // 0 is read as the first point whatever the lower bound is, so the arrays must contain index
    // 0.
    void POLYGON(SingleFeld& X, SingleFeld& Y, int16_t, int16_t PSTYP, int16_t, const QString& T, int16_t, int16_t,
                 bool, const vb::Variant&) override
    {
        Aufruf a = stand();
        a.n = X.UBound() - X.LBound() + 1;
        a.x1 = X(0), a.y1 = Y(0), a.x2 = X(X.UBound()), a.y2 = Y(Y.UBound());
        a.text = T;
        a.al = PSTYP;
        polygone << a;
    }
    // Arcs reuse fields: the angles go to x2 and y2, in radians as they arrive, the radius to
    // hoehe and the arrow position to al. The text height that stand() put into hoehe is lost for
    // arcs.
    void KREIS(float XM, float YM, float R, float AL1, float AL2, int16_t LAGEPFEIL, bool, const vb::Variant&) override
    {
        Aufruf a = stand();
        a.x1 = XM, a.y1 = YM, a.x2 = AL1, a.y2 = AL2, a.hoehe = R, a.al = LAGEPFEIL;
        kreise << a;
    }
    // Lines of the axes at a fixed page y (horizontal) or x (vertical).
    int waagrecht(float y, float x1, float x2) const
    {
        // The match is directional: a line from x2 to x1 is not counted. Tests with a reversed
        // axis must therefore swap the two ends. The tolerance of 0.001 mm absorbs single
        // precision rounding.
        int n = 0;
        for (const Aufruf& a : linien)
            n += std::fabs(a.y1 - y) < 1e-3 && std::fabs(a.y2 - y) < 1e-3 && std::fabs(a.x1 - x1) < 1e-3 &&
                 std::fabs(a.x2 - x2) < 1e-3;
        return n;
    }

private:
    // Takes the snapshot of colour, lineweight, line type and text style that each recorded call
    // starts from. It has to be taken during the call, because SKALEN changes these settings
    // between figures and puts defaults in force at its end.
    Aufruf stand() const
    {
        Aufruf a;
        a.farbe = farbnummer().toLong();
        a.gewicht = liniengewicht().toLong();
        a.typ = linientyp();
        a.hoehe = schrifthoehe();
        // Before a document is bound there is no text style to ask, so italic and bold then stay
        // false.
        if (dokument() && dokument()->ActiveTextStyle()) {
            a.kursiv = dokument()->ActiveTextStyle()->italic();
            a.fett = dokument()->ActiveTextStyle()->bold();
        }
        return a;
    }
};

// The sample project is built once for the suite and copied into a new temporary directory for
// each test, so tests may change the database freely without affecting one another. Tests look at
// the surface in two ways: flaeche() records the figure calls, while echt() draws entities that
// are written to DXF and read back.
class AgrafikTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory must exist first, as the sample is built inside it. Teardown releases the
        // two in the reverse order.
        quelle = new QTemporaryDir;
        muster = new fixtures::SampleLayout(fixtures::buildSample(quelle->path()));
    }
    static void TearDownTestSuite()
    {
        delete muster;
        delete quelle;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its project directory.
        ASSERT_TRUE(dir.isValid());
        fixtures::useProjectCopy(*muster, dir.path(), cnn);
        doc = app.Documents_Add();
    }
    void TearDown() override
    {
        // The surfaces go first, then the shared run state loses its connection pointer, and the
        // connection itself is closed last. Were the connection released earlier, the run state
        // could keep a pointer to a destroyed object into the next test.
        bild.reset();
        echt_.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // A new surface set up as the pages do, bound to the document.
    Protokoll& flaeche(int16_t ido = 21, bool bogr = true, int32_t eid = -1)
    {
        // Assigning the new surface destroys the one before it, so a reference returned by an
        // earlier call dangles from here on. Tests that make a second surface must be finished
        // with the first.
        bild = std::make_unique<Protokoll>();
        // With the default of -1 the number is not set and the surface finds its record itself.
        // The test with record 40000 depends on that.
        if (eid >= 0)
            bild->EID(eid);
        // The picture number has to come before EOBJEKT, since binding the document creates and
        // names the layer from it. Set afterwards, the layer would carry the default number 11.
        bild->EIDOBJEKT(ido);
        bild->EBOGRENZEN(bogr);
        bild->EOBJEKT(doc);
        bild->EXDL(0);
        bild->EYDO(0);
        // A page of 297 x 210 mm. With the sample's margins this gives the plot box that the
        // expected values use throughout: x from 25 to 282 and y from 30 to 190, which is 257 mm
        // wide and 160 mm high, with page y growing downwards.
        bild->ELX(297);
        bild->ELY(210);
        return *bild;
    }
    // Linear tables that keep the sample's section window 0..160 x 285..320.
    void schnittTabellen(clsBILD& b)
    {
        // The x range of 160 is divided into 10 intervals of 16, with 5 grid intervals, so every
        // second tick gets a grid line. The y range of 35 gives 7 intervals of 5 and a grid line
        // at each of its 8 ticks. Many expected counts in the tests follow from these numbers, so
        // a change here reaches far.
        b.ELXMIN(liste({0, 500}));
        b.ELXDIFF(liste({160}));
        b.ELXIT(ganzListe({10}));
        b.ELXGIT(ganzListe({5}));
        b.ELYMIN(liste({0, 285, 400}));
        b.ELYDIFF(liste({35}));
        b.ELYIT(ganzListe({7}));
        b.ELYGIT(ganzListe({7}));
    }
    // SKALEN on the picture record's window as it stands, without axes: the
    // stored annotations alone.
    static void nurAnmerkungen(clsBILD& b)
    {
        // Empty bound tables leave the axes without a division, and the two zeros switch the axes
        // off. What SKALEN then still does is compute the scales and draw the stored annotations.
        b.ELXMIN(vb::Variant());
        b.ELYMIN(vb::Variant());
        b.EAXEX(0);
        b.EAXEY(0);
        b.SKALEN(-1);
    }
    void sql(const QString& s) { cnn->execute(s); }
    vb::Variant g0Wert(const QString& spalte, int id = 1, int ido = 21)
    {
        // Reads the value from the database and not from the surface, which is how tests tell that
        // SKALEN wrote its result back. If there is no such row the result is an empty Variant.
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=%2 AND [IDOBJEKT]=%3").arg(spalte).arg(id).arg(ido),
                *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    QJsonObject schreibenUndLesen(const QString& name = QStringLiteral("bild"))
    {
        // The file lands in the test's own directory. A second call with the same name in one test
        // writes to the same path again, so the result has to be used as the returned object, not
        // reread from disk.
        const QString pfad = dir.filePath(name + QStringLiteral(".dxf"));
        doc->SaveAs(pfad);
        // also rendered beside the test binary, for a person to look at
        const QString png = QStringLiteral("agrafik_") + name + QStringLiteral(".png");
        return dxfLesen(pfad, QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(png));
    }
    // A surface that draws its figures into the document.
    clsAGRAFIK& echt(int16_t ido, bool bogr)
    {
        // Same order of set-up as flaeche(), but with the real class, so figures become entities
        // of the document. It takes no record number; a test that needs a particular record sets
        // EID on the result before calling SKALEN.
        echt_ = std::make_unique<clsAGRAFIK>();
        echt_->EIDOBJEKT(ido);
        echt_->EBOGRENZEN(bogr);
        echt_->EOBJEKT(doc);
        echt_->EXDL(0);
        echt_->EYDO(0);
        echt_->ELX(297);
        echt_->ELY(210);
        return *echt_;
    }
    static QList<QJsonObject> vomTyp(const QJsonObject& o, const QString& typ)
    {
        // Keeps the order of the entities as the reader lists them. Tests rely on this when they
        // match the n-th line with the n-th drawing call.
        QList<QJsonObject> r;
        for (const QJsonValue& v : o["entities"].toArray())
            if (v.toObject()["type"].toString() == typ)
                r << v.toObject();
        return r;
    }

    // Shared by all tests of the suite and created in SetUpTestSuite. Tests work on their copy and
    // must not alter these.
    static QTemporaryDir* quelle;
    static fixtures::SampleLayout* muster;
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> cnn;
    cad::Application app;
    cad::Document* doc = nullptr;
    std::unique_ptr<Protokoll> bild;
    std::unique_ptr<clsAGRAFIK> echt_;
};

QTemporaryDir* AgrafikTest::quelle = nullptr;
fixtures::SampleLayout* AgrafikTest::muster = nullptr;

// ---- set-up --------------------------------------------------------------

TEST_F(AgrafikTest, BindingLoadsLineTypesStylesAndMakesThePictureLayerCurrent)
{
    for (int16_t ido : {int16_t(11), int16_t(21)}) {
        SCOPED_TRACE(ido);
        // A new document for each picture number, so that the layer and styles found belong to
        // this binding and not to the previous round of the loop.
        doc = app.Documents_Add();
        Protokoll& b = flaeche(ido);
        // In DXF, -3 stands for the default lineweight. It is in force after binding, whereas
        // SKALEN leaves 0 behind.
        EXPECT_EQ(b.liniengewicht().toLong(), -3);
        EXPECT_EQ(b.farbnummer().toLong(), 7);
        EXPECT_DOUBLE_EQ(b.schrifthoehe(), 1.9);
        const QString ebene = QStringLiteral("BILD%1").arg(ido);
        ASSERT_TRUE(doc->ActiveLayer());
        EXPECT_EQ(doc->ActiveLayer()->Name, ebene);

        const QJsonObject o = schreibenUndLesen();
        EXPECT_TRUE(o["layers"].toObject().contains(ebene));
        EXPECT_EQ(o["header"].toObject()["$CLAYER"].toString(), ebene);
        EXPECT_EQ(o["header"].toObject()["$TEXTSTYLE"].toString(), "GeoArial");
        const QJsonObject lt = o["linetypes"].toObject();
        const struct {
            const char* name;
            // Dash pattern as the reader returns it: positive numbers are strokes, negative ones
            // gaps. {12, -3} is a 12 unit dash followed by a 3 unit gap.
            QList<double> muster;
        } typen[] = {{"ACAD_ISO02W100", {12, -3}},
                     {"ACAD_ISO07W100", {0.5, -3}},
                     {"ACAD_ISO04W100", {24, -3, 0.5, -3}},
                     {"ACAD_ISO12W100", {12, -3, 0.5, -3, 0.5, -3}}};
        for (const auto& t : typen) {
            ASSERT_TRUE(lt.contains(t.name)) << t.name;
            QList<double> gelesen;
            for (const QJsonValue& v : lt[t.name].toObject()["pattern"].toArray())
                gelesen << v.toDouble();
            EXPECT_EQ(gelesen, t.muster) << t.name;
        }
        EXPECT_TRUE(lt.contains("Continuous"));
        const QJsonObject st = o["styles"].toObject();
        ASSERT_TRUE(st.contains("GeoArial") && st.contains("GeoSymbol"));
        EXPECT_EQ(st["GeoArial"].toObject()["font"].toString(), "txt.shx");
        EXPECT_DOUBLE_EQ(st["GeoArial"].toObject()["height"].toDouble(), 1.9);
    }
}

TEST_F(AgrafikTest, SecondBindingAddsNothingAndLatePictureNumberKeepsTheEarlierLayer)
{
    flaeche(21);
    // Counted after the first binding, so the comparison covers what the second one would add to
    // the same document: line types, text styles and layers must each be found again and not
    // duplicated.
    const int typen = doc->getLinetypes()->Count(), stile = doc->getTextStyles()->Count();
    const int ebenen = doc->getLayers()->Count();
    flaeche(21);
    EXPECT_EQ(doc->getLinetypes()->Count(), typen);
    EXPECT_EQ(doc->getTextStyles()->Count(), stile);
    EXPECT_EQ(doc->getLayers()->Count(), ebenen);
    EXPECT_EQ(doc->ActiveLayer()->Name, "BILD21");

    // The picture number names the layer only when it is set before the document.
    bild = std::make_unique<Protokoll>();
    // Here the document is bound while the picture number still has its default of 11, so layer
    // BILD11 becomes current. Setting 21 afterwards does not switch it back, although BILD21
    // already exists in this document.
    bild->EOBJEKT(doc);
    bild->EIDOBJEKT(21);
    EXPECT_EQ(doc->ActiveLayer()->Name, "BILD11");
}

TEST_F(AgrafikTest, CancelInTheSetUpLeavesTheRestOfIt)
{
    // No document: the first failing step of the set-up is cancelled, so
    // neither the other line types nor the layer are tried.
    Responder::get().errorBox("INIT", "91", false).errorBox("Schrifteinstellungen", "91", false);
    bild = std::make_unique<Protokoll>();
    bild->EOBJEKT(nullptr);
    // The lineweight has its start value although the set-up was cancelled, while the colour
    // number was never assigned and is still empty. Together they show how far the set-up got.
    EXPECT_EQ(bild->liniengewicht().toLong(), -3);
    EXPECT_TRUE(bild->farbnummer().isEmpty());
}

TEST_F(AgrafikTest, RecordIdAbove32767IsKeptAndItsPictureDrawn)
{
    // The number is changed in the record table and in the tables of picture, text and arc alike,
    // so that the rows still belong together. 40000 does not fit a signed 16-bit integer, whose
    // largest value is 32767.
    for (const char* t : {"E1", "G0", "G1", "G3"})
        sql(QStringLiteral("UPDATE [%1] SET [ID]=40000 WHERE [ID]=1").arg(QLatin1String(t)));
    Protokoll& b = flaeche(11);
    EXPECT_EQ(b.EID(), 40000);
    b.EAXEX(0);
    b.EAXEY(0);
    b.SKALEN(-1);
    // A scale other than zero shows that the picture record was found under the large number. The
    // text and the arc below show the same for the annotation tables.
    EXPECT_NE(b.bildsatz().MX, 0.0f);
    ASSERT_EQ(b.texte.size(), 1);
    EXPECT_EQ(b.texte[0].text, "Baufeld Nord");
    EXPECT_EQ(b.kreise.size(), 1);
}

TEST_F(AgrafikTest, DefaultsAndExyitStoredAsWholeNumber)
{
    clsAGRAFIK neu;
    EXPECT_EQ(neu.EID(), 1);
    EXPECT_EQ(neu.EIDOBJEKT(), 11);
    EXPECT_TRUE(neu.EBOGRENZEN());
    EXPECT_EQ(neu.EAXEX(), 1);
    EXPECT_EQ(neu.EAXEY(), 1);
    EXPECT_EQ(neu.ESKZX(), "####0");
    EXPECT_TRUE(neu.liniengewicht().isEmpty());
    EXPECT_TRUE(neu.farbnummer().isEmpty());
    Protokoll& b = flaeche();
    // EXYIT is held as a whole number, and halves go to the even neighbour: 2.5 becomes 2 while
    // 3.5 becomes 4. Ordinary rounding up would give 3 for the first.
    for (auto [ein, aus] : {std::pair{2.5f, 2.0f}, {3.5f, 4.0f}, {1.2f, 1.0f}}) {
        b.EXYIT(ein);
        EXPECT_EQ(b.EXYIT(), aus) << ein;
    }
}

// ---- line and text settings -----------------------------------------------

TEST(AgrafikEinstellungen, ColourNumbers)
{
    // Three ranges are covered. 0 to 15 and -1 go through the palette, for example 4 gives 1.
    // Numbers from 16 to 255 are taken as CAD colours and pass unchanged. Larger values are read
    // as colour values with red in the low byte, so 0x000080 gives 1 just as palette entry 4 does.
    // Whatever matches nothing, such as 300, -5 or 0x123456, becomes 7.
    const std::pair<int32_t, int32_t> faelle[] = {
        {0, 7},          {1, 5},        {2, 104},       {3, 132},        {4, 1},         {5, 6},
        {6, 2},          {7, 9},        {8, 8},         {9, 140},        {10, 3},        {11, 4},
        {12, 11},        {13, 13},      {14, 14},       {15, 255},       {-1, 255},      {100, 100},
        {30, 30},        {250, 250},    {300, 7},       {-5, 7},         {0x000080, 1},  {0x800000, 5},
        {0x008000, 104}, {0xC0C0C0, 9}, {0x0000FF, 11}, {0xFFFFFF, 255}, {0x00FFFF, 14}, {0x123456, 7}};
    for (auto [farbe, nummer] : faelle)
        EXPECT_EQ(clsAGRAFIK::farbNummer(farbe), nummer) << farbe;
}

TEST(AgrafikEinstellungen, LineweightsLineTypesAndTextHeights)
{
    // The index is the line width setting and the entry the lineweight in hundredths of a
    // millimetre, so setting 3 means 0.50 mm.
    const int16_t gewichte[] = {0, 15, 30, 50, 70, 90, 100, 120, 140, 158, 200, 211};
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(clsAGRAFIK::liniengewichtStufe(float(i)), gewichte[i]) << i;
    // Widths that are not one of the whole steps 0 to 11 are not rounded to a neighbour: 2.5 gives
    // 0, neither 30 nor 50.
    for (float b : {0.4f, 2.5f, 12.0f, -1.0f})
        EXPECT_EQ(clsAGRAFIK::liniengewichtStufe(b), 0) << b;

    const char* typen[] = {"Continuous",     "ACAD_ISO02W100", "ACAD_ISO07W100", "ACAD_ISO04W100",
                           "ACAD_ISO12W100", "Continuous",     "Continuous"};
    // Kinds 5 and 6 have no line type of their own and fall back to the continuous line.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(clsAGRAFIK::linientypName(int16_t(i)), typen[i]) << i;

    // Known point sizes map to fixed heights, so 10 gives 2.4 mm and 12 gives 3.0 mm. Sizes
    // without an entry pass through as millimetres, which is why 5 gives 5.0 and even -2 stays
    // -2.0. Size 0 behaves like 8.
    const std::pair<int, double> hoehen[] = {{0, 1.9},  {8, 1.9}, {6, 1.5}, {10, 2.4},  {12, 3.0},
                                             {25, 6.4}, {5, 5.0}, {1, 1.0}, {30, 30.0}, {-2, -2.0}};
    for (auto [g, mm] : hoehen)
        EXPECT_DOUBLE_EQ(clsAGRAFIK::schrifthoeheMm(int16_t(g)), mm) << g;
}

TEST_F(AgrafikTest, SettingsSelectStyleFontHeightAndOneColourForLinesAndTexts)
{
    Protokoll& b = flaeche();
    b.LINIENEINSTELLUNGEN(3, 2, 4);
    EXPECT_EQ(b.linientyp(), "ACAD_ISO04W100");
    EXPECT_EQ(b.liniengewicht().toLong(), 30);
    EXPECT_EQ(b.farbnummer().toLong(), 1);
    // The Variant's type shows which way the colour came: a palette colour is stored as Integer, a
    // CAD number passed through as Long.
    EXPECT_EQ(b.farbnummer().type(), vb::VType::Integer);
    b.LINIENEINSTELLUNGEN(0, 0, 250);
    EXPECT_EQ(b.farbnummer().type(), vb::VType::Long); // a CAD number passed through

    b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Symbol"), 12, true, false, true, 12);
    cad::TextStyle* s = doc->ActiveTextStyle();
    EXPECT_EQ(s->Name, "GeoSymbol");
    EXPECT_EQ(s->typeface(), "greekC");
    EXPECT_TRUE(s->bold());
    EXPECT_TRUE(s->italic());
    EXPECT_DOUBLE_EQ(s->Height, 3.0);
    // The text's colour is the next line's colour too.
    EXPECT_EQ(b.farbnummer().toLong(), 11);
    b.LINIE(0, 0, 1, 1, {}, 0);
    EXPECT_EQ(b.linien.last().farbe, 11);

    // The font name is compared with its case: "symbol" is not "Symbol" and selects the ordinary
    // style, as do any other name and an empty one.
    for (const char* name : {"Arial", "symbol", ""}) {
        b.SCHRIFTEINSTELLUNGEN(QLatin1String(name), 5);
        EXPECT_EQ(doc->ActiveTextStyle()->Name, "GeoArial") << name;
        EXPECT_EQ(doc->ActiveTextStyle()->typeface(), "txt") << name;
        EXPECT_DOUBLE_EQ(doc->ActiveTextStyle()->Height, 5.0);
    }
    const QJsonObject st = schreibenUndLesen()["styles"].toObject();
    EXPECT_EQ(st["GeoSymbol"].toObject()["font"].toString(), "greekC.shx");
}

// ---- scales, frame and axes ---------------------------------------------------

TEST_F(AgrafikTest, ScalesComputedWrittenBackAndAxesDrawn)
{
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.ETEXTX(QStringLiteral("Abstand [m]"));
    b.ETEXTY(QStringLiteral("Höhe [mNN]"));
    b.SKALEN(-1);
    const auto& s = b.bildsatz();
    EXPECT_FLOAT_EQ(s.XMAX, 160);
    EXPECT_FLOAT_EQ(s.YMAX, 320);
    // The scale is world units per millimetre of page: 160 over a plot 257 mm wide gives about
    // 0.623, and 35 over 160 mm gives 0.21875.
    EXPECT_FLOAT_EQ(s.MX, 160.0f / 257);
    EXPECT_FLOAT_EQ(s.MY, 35.0f / 160);
    EXPECT_FLOAT_EQ(g0Wert("MX").toSingle(), s.MX);
    EXPECT_FLOAT_EQ(g0Wert("MY").toSingle(), s.MY);

    // x axis along the lower edge of the plot box (y 190), once per tick
    // index, and the y axis's grid line at its lowest tick
    EXPECT_EQ(b.waagrecht(190, 25, 282), 11 + 1);
    int gitter = 0, striche = 0;
    for (const Aufruf& a : b.linien) {
        EXPECT_EQ(a.bosk, 1);
        // Two kinds of line match this condition: x grid lines over the full plot height, and the
        // y axis line itself, which stands on the left edge. The expected sum is therefore 6 grid
        // lines at ticks 0, 2, 4, 6, 8 and 10 plus 8 repeats of the axis line.
        gitter += a.x1 == a.x2 && std::fabs(a.y1 - 190) < 1e-3 && std::fabs(a.y2 - 30) < 1e-3;
        striche += a.x1 == a.x2 && std::fabs(a.y1 - 190) < 1e-3 && std::fabs(a.y2 - 191.5) < 1e-3;
    }
    EXPECT_EQ(striche, 11);
    // every second of the ten intervals, and the y axis line once per y tick index
    EXPECT_EQ(gitter, 6 + 8);
    QStringList xl;
    for (const Aufruf& a : b.texte)
        if (a.al == 0 && std::fabs(a.y1 - 192) < 1e-3)
            xl << a.text;
    // Labels sit 2 mm below the axis at every second tick: 160 / 10 x 2 = 32 between neighbours.
    // The test for al == 0 keeps the turned y labels out.
    EXPECT_EQ(xl, QStringList({"0", "32", "64", "96", "128", "160"}));
    // titles 6 mm off the axes (more than one label interval), in the middle
    const Aufruf* tx = nullptr;
    const Aufruf* ty = nullptr;
    for (const Aufruf& a : b.texte) {
        if (a.text == "Abstand [m]")
            tx = &a;
        if (a.text == QStringLiteral("Höhe [mNN]"))
            ty = &a;
    }
    ASSERT_TRUE(tx && ty);
    // The middle of the plot box is 25 + 128.5 = 153.5 in x and (30 + 190) / 2 = 110 in y. The
    // titles lie 6 mm outside, at 190 + 6 and 25 - 6.
    EXPECT_FLOAT_EQ(tx->x1, 25 + 257.0f / 2);
    EXPECT_FLOAT_EQ(tx->y1, 196);
    EXPECT_EQ(tx->ary, 0);
    EXPECT_FLOAT_EQ(ty->x1, 19);
    EXPECT_FLOAT_EQ(ty->y1, 110);
    EXPECT_EQ(ty->al, 90);
    EXPECT_EQ(ty->ary, 2);
}

TEST_F(AgrafikTest, AxisOffTheEdgeTitleDistanceAndNoAxes)
{
    // y axis 5 mm beyond the right edge with x growing to the left
    sql("UPDATE [G0] SET [OX]=-1 WHERE [ID]=1 AND [IDOBJEKT]=21");
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    // A single grid interval also leaves a single label interval here. That reduces the title
    // distance from 6 mm to 2 mm, since there are no labels between the ends for the title to
    // clear.
    b.ELXGIT(ganzListe({1}));
    b.EAXEY(-5);
    b.ETEXTX(QStringLiteral("x"));
    b.SKALEN(-1);
    int senkrecht = 0;
    for (const Aufruf& a : b.linien)
        senkrecht += std::fabs(a.x1 - 287) < 1e-3 && std::fabs(a.x2 - 287) < 1e-3 && std::fabs(a.y1 - 190) < 1e-3;
    EXPECT_EQ(senkrecht, 8); // x1 (the right edge, 282) + 5, once per tick index
    // one label interval: labels at the first and last tick, title 2 mm off
    QStringList xl;
    float titel = 0;
    for (const Aufruf& a : b.texte) {
        if (a.al == 0 && a.text != "x")
            xl << a.text;
        if (a.text == "x")
            titel = a.y1;
    }
    EXPECT_EQ(xl, QStringList({"0", "160"}));
    EXPECT_FLOAT_EQ(titel, 192);

    Protokoll& c = flaeche(21);
    schnittTabellen(c);
    c.EAXEX(0);
    c.EAXEY(0);
    c.SKALEN(-1);
    EXPECT_TRUE(c.linien.isEmpty());
    EXPECT_EQ(c.texte.size(), 1); // the stored text only
    EXPECT_EQ(c.polygone.size(), 1);
}

TEST_F(AgrafikTest, AutomaticBoundsFromDataSnappedAndWrittenBack)
{
    Protokoll& b = flaeche(21);
    b.ELXMIN(liste({0, 100}));
    b.ELXDIFF(liste({50, 100, 200}));
    b.ELXIT(ganzListe({5, 10, 10}));
    b.ELXGIT(ganzListe({0, 5, 2}));
    b.ELXZL(ganzListe({5, 10, 5}));
    b.ELYMIN(vb::Variant());
    b.EBOXMIN(true);
    b.EBOXMAX(true);
    b.EAXEY(0);
    // The data run from 3 to 140. The lower bound snaps down to 0, and the upper one ends at 100,
    // the largest value in the bounds table, even though 140 lies beyond it. The range of 100 then
    // matches the second entry of ELXDIFF and so selects 10 ticks, 5 grid and 10 label intervals.
    b.SKALEN(-1, liste({3, 140, 70}), vb::Variant());
    EXPECT_FLOAT_EQ(b.bildsatz().XMIN, 0);
    EXPECT_FLOAT_EQ(b.bildsatz().XMAX, 100);
    EXPECT_FLOAT_EQ(g0Wert("XMIN").toSingle(), 0);
    EXPECT_FLOAT_EQ(g0Wert("XMAX").toSingle(), 100);
    QStringList xl;
    // The stored text is placed in world coordinates and turned by 15 degrees, so this condition
    // leaves it out and counts axis labels and the title alone.
    for (const Aufruf& a : b.texte)
        if (a.ko == 0 && a.al == 0)
            xl << a.text;
    EXPECT_EQ(xl.size(), 11 + 1); // ten label intervals and the (empty) title
}

TEST_F(AgrafikTest, ModeTwoFixesRangesOnlyAndWrongDataDrawsNothing)
{
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.EBOXMAX(true);
    // In mode 2 the bound is still found and stored, here 400 raised to the table's 500, but no
    // scale is computed, so MX in the record stays 0, and nothing is drawn.
    b.SKALEN(2, liste({10, 400}), vb::Variant());
    EXPECT_FLOAT_EQ(g0Wert("XMAX").toSingle(), 500);
    EXPECT_EQ(g0Wert("MX").toSingle(), 0.0f);
    EXPECT_TRUE(b.linien.isEmpty() && b.texte.isEmpty() && b.polygone.isEmpty());

    Responder::get().message("Skalen", QStringLiteral("Single-Feld für X"), ui::vbOK);
    // Doubles in place of Singles. SKALEN reports the wrong type and stops before drawing. XMAX is
    // already 500 from the first half of this test, so the check that follows shows that the
    // refused data left the stored value as it was.
    vb::VariantList doppelt{vb::Variant(1.0), vb::Variant(2.0)};
    Protokoll& c = flaeche(21);
    schnittTabellen(c);
    c.EBOXMAX(true);
    c.SKALEN(-1, vb::Variant(doppelt), vb::Variant());
    EXPECT_FLOAT_EQ(g0Wert("XMAX").toSingle(), 500);
    EXPECT_TRUE(c.linien.isEmpty() && c.texte.isEmpty());
}

TEST_F(AgrafikTest, ScrollOffsetOnlyForTheVisiblePart)
{
    // With MX at 0.5 the 160 units of the window need 320 mm, 63 mm more than the plot is wide.
    // The bar at half of its range shifts the picture by half of that, -31.5 mm.
    sql("UPDATE [G0] SET [MX]=0.5, [MY]=0.2 WHERE [ID]=1 AND [IDOBJEKT]=21");
    QScrollBar balken(Qt::Horizontal);
    balken.setRange(0, 10000);
    balken.setValue(5000);
    // A widget counts as visible only after it has been shown, and the surface distinguishes a
    // visible bar from a hidden one. Without this call the first case would behave like the
    // second.
    balken.show();
    struct Fall {
        bool bogr, sichtbar;
        float versatz;
        bool achsen;
    } faelle[] = {
        {true, true, 0.5f * (257 - 320), false}, {true, false, 0.5f * (257 - 320), true}, {false, true, 0, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.bogr << f.sichtbar);
        balken.setVisible(f.sichtbar);
        Protokoll& b = flaeche(21, f.bogr);
        schnittTabellen(b);
        b.EXBALKEN(&balken);
        b.SKALEN(-1);
        EXPECT_FLOAT_EQ(b.bildsatz().XVERSATZ, f.versatz);
        // An unbounded surface does not keep the bar at all, which is why its offset is zero in
        // the third case even though the bar is visible.
        EXPECT_EQ(b.EXBALKEN() != nullptr, f.bogr);
        EXPECT_EQ(!b.linien.isEmpty(), f.achsen);
        float xp = 0, yp = 0;
        b.KOORDTRANS(0, 320, xp, yp);
        EXPECT_FLOAT_EQ(xp, 25 + f.versatz);
        // the stored annotations are drawn either way
        EXPECT_EQ(b.polygone.size(), 1);
    }
}

TEST_F(AgrafikTest, LogarithmicAxisGridAndLabelsAndDecadeSearchStart)
{
    sql("UPDATE [G0] SET [XMIN]=0.5, [XMAX]=200 WHERE [ID]=1 AND [IDOBJEKT]=21");
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.ESKTX(1);
    b.ELXMIN(liste({0.1f, 0.5f, 200, 1000}));
    b.ELXIT(ganzListe({1}));
    b.ELXGIT(ganzListe({1}));
    b.EAXEY(0);
    b.SKALEN(-1);
    // On a logarithmic axis the picture record in memory holds exponents, not the world values:
    // 0.5 becomes -0.30103 and 200 becomes 2.30103.
    EXPECT_NEAR(b.bildsatz().XMIN, std::log10(0.5), 1e-6);
    EXPECT_NEAR(b.bildsatz().XMAX, std::log10(200.0), 1e-6);
    int gitter = 0;
    for (const Aufruf& a : b.linien)
        gitter += a.x1 == a.x2 && std::fabs(a.y2 - 30) < 1e-3;
    EXPECT_EQ(gitter, 5); // the ticks -0.30103, 0, 1, 2, 2.30103
    QStringList xl;
    for (const Aufruf& a : b.texte)
        if (a.al == 0 && std::fabs(a.y1 - 192) < 1e-3)
            xl << a.text;
    ASSERT_EQ(xl.size(), 5);
    // The label at the lower bound 0.5 is counted above, but its text is left out of the
    // comparison.
    EXPECT_EQ(xl.mid(1), QStringList({"1", "10", "100", "200"}));

    // labels only where their count equals the grid's
    Protokoll& c = flaeche(21);
    schnittTabellen(c);
    c.ESKTX(1);
    c.ELXMIN(liste({0.1f, 0.5f, 200, 1000}));
    c.ELXIT(ganzListe({1}));
    c.ELXGIT(ganzListe({1}));
    // Two label intervals against one grid interval: the counts differ, so the grid is still drawn
    // with its 5 lines but no tick gets a label.
    c.ELXZL(ganzListe({2}));
    c.EAXEY(0);
    c.SKALEN(-1);
    int cg = 0;
    for (const Aufruf& a : c.linien)
        cg += a.x1 == a.x2 && std::fabs(a.y2 - 30) < 1e-3;
    EXPECT_EQ(cg, 5);
    for (const Aufruf& a : c.texte)
        EXPECT_FALSE(a.al == 0 && std::fabs(a.y1 - 192) < 1e-3) << a.text.toStdString();

    // a lower bound far below 10^-10: the first whole decade is 10^-10
    sql("UPDATE [G0] SET [XMIN]=1E-15, [XMAX]=100 WHERE [ID]=1 AND [IDOBJEKT]=21");
    Protokoll& d = flaeche(21);
    schnittTabellen(d);
    d.ESKTX(1);
    d.ELXMIN(liste({1e-16f, 1e-15f, 1000}));
    d.ELXIT(ganzListe({1}));
    d.ELXGIT(ganzListe({1}));
    d.EAXEY(0);
    d.SKALEN(-1);
    float zehnHochMinus10 = 0, y = 0;
    // After SKALEN the transform expects the exponent on this axis, hence -10 and not 1e-10. The
    // window spans about 17 decades from -15 to 2, so the line is expected 5/17 of the way along,
    // at roughly 25 + 75.6 = 100.6 mm.
    d.KOORDTRANS(-10, 285, zehnHochMinus10, y);
    int treffer = 0;
    for (const Aufruf& a : d.linien)
        treffer += a.x1 == a.x2 && std::fabs(a.y2 - 30) < 1e-3 && std::fabs(a.x1 - zehnHochMinus10) < 1e-3;
    EXPECT_EQ(treffer, 1);
}

TEST_F(AgrafikTest, LogarithmicYAxisGridAndTurnedLabels)
{
    // y 2..300 on a logarithmic axis with ticks at whole decades, plot 30..190
    sql("UPDATE [G0] SET [YMIN]=2, [YMAX]=300 WHERE [ID]=1 AND [IDOBJEKT]=21");
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.ESKTY(1);
    b.ELYMIN(liste({1, 2, 300, 1000}));
    b.ELYIT(ganzListe({1}));
    b.ELYGIT(ganzListe({1}));
    b.EAXEX(0);
    b.SKALEN(-1);
    const double spanne = std::log10(300.0) - std::log10(2.0);
    // Independent calculation of the page position: the exponent's distance from the lower bound,
    // scaled to 160 mm and measured upwards from 190. For 10 that is 190 - 0.69897 x 160 /
    // 2.17609, about 138.6.
    auto seitenY = [&](double w) { return float(190 - (std::log10(w) - std::log10(2.0)) * 160 / spanne); };
    QList<float> gitter;
    for (const Aufruf& a : b.linien)
        if (a.y1 == a.y2 && std::fabs(a.x1 - 25) < 1e-3 && std::fabs(a.x2 - 282) < 1e-3)
            gitter << a.y1;
    ASSERT_EQ(gitter.size(), 4); // 2, 10, 100, 300
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(gitter[i], seitenY(std::array{2.0, 10.0, 100.0, 300.0}[i]), 1e-3) << i;
    QStringList beschriftung;
    for (const Aufruf& a : b.texte) {
        // The empty title and the sample's stored text also arrive as texts, and neither is an
        // axis label.
        if (a.text.isEmpty() || a.text == "Hangrutschung")
            continue;
        beschriftung << a.text;
        EXPECT_EQ(a.al, 90);
        EXPECT_FLOAT_EQ(a.x1, 23);
        EXPECT_EQ(a.ary, 2);
    }
    EXPECT_EQ(beschriftung, QStringList({"2", "10", "100", "300"}));
}

TEST_F(AgrafikTest, OneStoredScaleAndTheRequiredRatio)
{
    // x window 0..25.7 on a plot 257 mm wide: a computed MX is 0.1
    struct Fall {
        float mx, my, mymx, mxSoll, mySoll;
    } faelle[] = {{0, 0.5f, 2, 0.25f, 0.5f},    // MX below MY: MX = MY / ratio
                  {0, 0.5f, 0, 0.1f, 0.5f},     // no ratio
                  {0, 0, 2, 0.1f, 0.2f},        // MX above the computed MY (0.05): MY = ratio x MX
                  {0.3f, 0.5f, 2, 0.3f, 0.5f}}; // both stored: the ratio is not applied
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.mx << "/" << f.my << "/" << f.mymx);
        // A stored scale of 0 means that it is to be computed. The y window of 8 units on 160 mm
        // would give 0.05, the x window 0.1. In the third case 0.1 is the larger of the two, so MY
        // is raised to 2 x 0.1 = 0.2.
        sql(QStringLiteral("UPDATE [G0] SET [XMIN]=0, [XMAX]=25.7, [YMIN]=300, [YMAX]=308, [MX]=%1, [MY]=%2, "
                           "[MYMX]=%3 WHERE [ID]=1 AND [IDOBJEKT]=21")
                .arg(double(f.mx))
                .arg(double(f.my))
                .arg(double(f.mymx)));
        Protokoll& b = flaeche(21);
        nurAnmerkungen(b);
        EXPECT_FLOAT_EQ(b.bildsatz().MX, f.mxSoll);
        EXPECT_FLOAT_EQ(b.bildsatz().MY, f.mySoll);
        EXPECT_FLOAT_EQ(g0Wert("MX").toSingle(), f.mxSoll);
        EXPECT_FLOAT_EQ(g0Wert("MY").toSingle(), f.mySoll);
    }
}

TEST_F(AgrafikTest, GridAndLabelIndicesAdvanceByTheRoundedStep)
{
    // ten tick intervals 25.7 mm apart; the index step NTEIL / count is
    // rounded halves to even as it is added
    struct Fall {
        int git, zl;
        QList<int> gitter, beschriftet;
    } faelle[] = {{3, 3, {0, 3, 6, 9}, {0, 3, 6, 9}}, {1, 4, {0, 10}, {0, 2, 4, 6, 8, 10}}, {0, 1, {}, {0, 10}}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.git << "/" << f.zl);
        Protokoll& b = flaeche(21);
        schnittTabellen(b);
        // A worked case for 4 label intervals: the step is 10 / 4 = 2.5, and the index goes 0, 2.5
        // to 2, 4.5 to 4, 6.5 to 6, 8.5 to 8 and 10.5 to 10. This gives six labels and not five.
        // With 3 intervals the step of 3.33 gives 0, 3, 6, 9, and the last tick is left without a
        // line. Zero grid intervals mean no grid.
        b.ELXGIT(ganzListe({f.git}));
        b.ELXZL(ganzListe({f.zl}));
        b.EAXEY(0);
        b.SKALEN(-1);
        // Turns a page x back into its tick index. Rounding absorbs the small single precision
        // error of the drawn position.
        auto index = [](float x) { return int(std::lround((x - 25) / 25.7)); };
        QList<int> gitter, beschriftet;
        for (const Aufruf& a : b.linien)
            if (a.x1 == a.x2 && std::fabs(a.y1 - 190) < 1e-3 && std::fabs(a.y2 - 30) < 1e-3)
                gitter << index(a.x1);
        // Empty texts are skipped because with one label interval the empty title lies at y 192 as
        // well and would be taken for a label.
        for (const Aufruf& a : b.texte)
            if (!a.text.isEmpty() && std::fabs(a.y1 - 192) < 1e-3)
                beschriftet << index(a.x1);
        EXPECT_EQ(gitter, f.gitter);
        EXPECT_EQ(beschriftet, f.beschriftet);
    }
}

TEST_F(AgrafikTest, AxisPlacesInEveryCaseAndAxisDirection)
{
    // plot box 25..282 x 30..190; n mm off the edge for |EAXEX| > 1
    struct Fall {
        // Expected place of the axis, the direction from the axis towards its ticks and labels (+1
        // or -1 in page coordinates), and the alignment of the labels. Positive settings put the
        // axis at the lower or left edge, negative ones at the upper or right edge.
        int16_t ax;
        float lage, d;
        int16_t ary;
    } xfaelle[] = {{1, 190, 1, 0}, {-1, 30, -1, 2}, {4, 194, 1, 0}, {-4, 26, -1, 2}},
      yfaelle[] = {{1, 25, -1, 2}, {-1, 282, 1, 0}, {4, 21, -1, 2}, {-4, 286, 1, 0}};
    for (int richtung : {1, -1}) {
        sql(QStringLiteral("UPDATE [G0] SET [OX]=%1, [OY]=%1 WHERE [ID]=1 AND [IDOBJEKT]=21").arg(richtung));
        for (const Fall& f : xfaelle) {
            SCOPED_TRACE(testing::Message() << "x " << f.ax << " direction " << richtung);
            Protokoll& b = flaeche(21);
            schnittTabellen(b);
            b.EAXEX(f.ax);
            b.EAXEY(0);
            b.SKALEN(-1);
            // the line runs from the axis's first value to its last
            const float x0 = richtung == 1 ? 25 : 282;
            // The two plot edges add up to 25 + 282 = 307, so 307 - x0 is the opposite edge in
            // both directions. With a reversed axis the line must run from 282 to 25, which
            // waagrecht() tells apart.
            EXPECT_EQ(b.waagrecht(f.lage, x0, 307 - x0), 11);
            // the tick of the first value
            int striche = 0;
            for (const Aufruf& a : b.linien)
                striche += std::fabs(a.x1 - x0) < 1e-3 && a.x1 == a.x2 && std::fabs(a.y1 - f.lage) < 1e-3 &&
                           std::fabs(a.y2 - (f.lage + 1.5f * f.d)) < 1e-3;
            EXPECT_EQ(striche, 1);
            bool beschriftet = false;
            for (const Aufruf& a : b.texte)
                beschriftet = beschriftet || (a.text == "0" && std::fabs(a.x1 - x0) < 1e-3 &&
                                              std::fabs(a.y1 - (f.lage + 2 * f.d)) < 1e-3 && a.ary == f.ary);
            EXPECT_TRUE(beschriftet);
        }
        for (const Fall& f : yfaelle) {
            SCOPED_TRACE(testing::Message() << "y " << f.ax << " direction " << richtung);
            Protokoll& b = flaeche(21);
            schnittTabellen(b);
            b.EAXEX(0);
            b.EAXEY(f.ax);
            b.SKALEN(-1);
            int achse = 0;
            for (const Aufruf& a : b.linien)
                achse += std::fabs(a.x1 - f.lage) < 1e-3 && std::fabs(a.x2 - f.lage) < 1e-3 &&
                         std::fabs(std::fabs(a.y2 - a.y1) - 160) < 1e-3;
            EXPECT_EQ(achse, 8);
            const float y0 = richtung == 1 ? 190 : 30;
            bool beschriftet = false;
            for (const Aufruf& a : b.texte)
                beschriftet = beschriftet || (a.text == "285" && std::fabs(a.x1 - (f.lage + 2 * f.d)) < 1e-3 &&
                                              std::fabs(a.y1 - y0) < 1e-3 && a.al == 90 && a.ary == f.ary);
            EXPECT_TRUE(beschriftet);
        }
    }
}

TEST_F(AgrafikTest, AxesTakeThePagesSettingsAndTheDefaultsFollowWithoutAnnotations)
{
    // With the annotations gone, the recorded calls come from the axes alone, and any change of
    // settings seen afterwards is not left over from a stored figure.
    for (const char* t : {"G1", "G2_1", "G2_2", "G3"})
        sql(QStringLiteral("DELETE FROM [%1] WHERE [IDOBJEKT]=21").arg(QLatin1String(t)));
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.LINIENEINSTELLUNGEN(1, 3, 0);
    b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Symbol"), 12, false, false, true, 12);
    b.SKALEN(-1);
    ASSERT_FALSE(b.linien.isEmpty());
    ASSERT_FALSE(b.texte.isEmpty());
    for (const Aufruf& a : b.linien) {
        EXPECT_EQ(a.typ, "ACAD_ISO02W100");
        EXPECT_EQ(a.gewicht, 50);
        // The line colour was set to 0, which would be 7, but the font settings came after it with
        // colour 12. Lines and texts share one colour number, so the later call wins and the axis
        // lines get 11 as well.
        EXPECT_EQ(a.farbe, 11);
    }
    for (const Aufruf& a : b.texte) {
        EXPECT_DOUBLE_EQ(a.hoehe, 3.0);
        EXPECT_TRUE(a.kursiv);
    }
    EXPECT_TRUE(b.polygone.isEmpty() && b.kreise.isEmpty());
    EXPECT_EQ(b.linientyp(), "Continuous");
    EXPECT_EQ(b.liniengewicht().toLong(), 0);
    EXPECT_EQ(b.farbnummer().toLong(), 7);
    EXPECT_EQ(doc->ActiveTextStyle()->Name, "GeoArial");
    EXPECT_DOUBLE_EQ(doc->ActiveTextStyle()->Height, 1.9);
    EXPECT_FALSE(doc->ActiveTextStyle()->italic());
}

TEST_F(AgrafikTest, EachScalesCallDividesItsAxesAfresh)
{
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.EAXEY(0);
    b.SKALEN(-1);
    EXPECT_EQ(b.waagrecht(190, 25, 282), 11);
    // the same surface once more, now without a division of x: no ticks of
    // the first call are drawn again
    b.linien.clear();
    b.texte.clear();
    b.ELXMIN(vb::Variant());
    b.SKALEN(-1);
    EXPECT_EQ(b.waagrecht(190, 25, 282), 0);
    for (const Aufruf& a : b.texte)
        EXPECT_TRUE(a.text.isEmpty() || a.text == "Hangrutschung") << a.text.toStdString();
}

// ---- stored annotations ----------------------------------------------------------

TEST_F(AgrafikTest, StoredAnnotationsDrawnWithTheirSettingsThenDefaults)
{
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.EAXEX(0);
    b.EAXEY(0);
    b.SKALEN(-1);
    ASSERT_EQ(b.texte.size(), 1);
    const Aufruf& t = b.texte[0];
    EXPECT_EQ(t.text, "Hangrutschung");
    EXPECT_FLOAT_EQ(t.x1, 40);
    EXPECT_FLOAT_EQ(t.y1, 316);
    // 1 marks world coordinates, so the position above is in metres of the section and not in page
    // millimetres.
    EXPECT_EQ(t.ko, 1);
    EXPECT_EQ(t.al, 15);
    EXPECT_EQ(t.arx, 2);
    EXPECT_EQ(t.farbe, 5);          // palette blue
    EXPECT_DOUBLE_EQ(t.hoehe, 1.9); // 8 pt
    EXPECT_TRUE(t.kursiv);
    ASSERT_EQ(b.polygone.size(), 1);
    const Aufruf& p = b.polygone[0];
    EXPECT_EQ(p.text, QStringLiteral("Gleitfläche"));
    EXPECT_EQ(p.n, 4);
    EXPECT_FLOAT_EQ(p.x1, 10);
    EXPECT_FLOAT_EQ(p.y2, 302.5f);
    EXPECT_EQ(p.typ, "ACAD_ISO07W100");
    // A stored width is in millimetres and is multiplied by 100. It does not go through the step
    // table that LINIENEINSTELLUNGEN uses for its width setting.
    EXPECT_EQ(p.gewicht, 35); // 0.35 mm stored
    EXPECT_EQ(p.farbe, 1);    // palette red
    EXPECT_EQ(p.al, 7);
    // the defaults afterwards
    EXPECT_EQ(b.linientyp(), "Continuous");
    EXPECT_EQ(b.liniengewicht().toLong(), 0);
    EXPECT_EQ(b.farbnummer().toLong(), 7);
    EXPECT_FALSE(doc->ActiveTextStyle()->italic());

    Protokoll& c = flaeche(11);
    nurAnmerkungen(c);
    ASSERT_EQ(c.texte.size(), 1);
    EXPECT_EQ(c.texte[0].text, "Baufeld Nord");
    EXPECT_DOUBLE_EQ(c.texte[0].hoehe, 2.4);
    EXPECT_TRUE(c.texte[0].fett);
    ASSERT_EQ(c.kreise.size(), 1);
    const Aufruf& k = c.kreise[0];
    EXPECT_FLOAT_EQ(k.x2, 0);
    // Angles are stored in degrees and reach KREIS in radians: 270 degrees is about 4.712.
    EXPECT_FLOAT_EQ(k.y2, 270 * 0.017453292f);
    EXPECT_DOUBLE_EQ(k.hoehe, 12);
    EXPECT_EQ(k.al, 1);
    EXPECT_EQ(k.gewicht, 25);
    EXPECT_EQ(k.farbe, 104);
}

TEST_F(AgrafikTest, AGapInTheRunningNumbersLosesNoAnnotation)
{
    // The sample already has number 1, so the sequence becomes 1, 2, 4. Reading must go by the
    // rows that exist and not count upwards until a number is absent, or else the last text would
    // be lost.
    for (int nr : {2, 4})
        sql(QStringLiteral("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[FB]) "
                           "VALUES (1,21,0,%1,50,300,'Nr %1',0)")
                .arg(nr));
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.EAXEX(0);
    b.EAXEY(0);
    b.SKALEN(-1);
    QStringList texte;
    for (const Aufruf& a : b.texte)
        texte << a.text;
    EXPECT_EQ(texte, QStringList({"Hangrutschung", "Nr 2", "Nr 4"}));
    EXPECT_TRUE(b.kreise.isEmpty()); // no arc made up from a missing row
}

TEST_F(AgrafikTest, AnnotationsReadForTheSurfacesRecord)
{
    // record 2 is the selected one; the surface draws record 1
    sql("UPDATE [E1] SET [AKT]=(ID=2)");
    // The record number is passed explicitly here and must take precedence over the selected
    // record, both for the picture record and for the annotation tables.
    Protokoll& b = flaeche(11, true, 1);
    nurAnmerkungen(b);
    EXPECT_EQ(b.texte.size(), 1);
    EXPECT_EQ(b.kreise.size(), 1);

    // and the other way round: record 2 has none of its own
    sql("UPDATE [E1] SET [AKT]=(ID=1)");
    Protokoll& c = flaeche(11, true, 2);
    nurAnmerkungen(c);
    EXPECT_FLOAT_EQ(c.bildsatz().YMIN, 5345750); // record 2's picture record
    EXPECT_TRUE(c.texte.isEmpty());
    EXPECT_TRUE(c.kreise.isEmpty());
}

TEST_F(AgrafikTest, AStoredColourOutsideThePaletteKeepsTheSettingsBeforeIt)
{
    sql("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[SA],[SG],[FB]) "
        "VALUES (1,21,0,2,50,300,'Farbe 20','Arial',12,20)");
    // 9 is the Basic error for an index out of range: colour 20 lies outside the palette. The
    // error is answered by going on, so the text is still drawn although its own settings never
    // came into force. Its size of 12 would have given 3.0 mm.
    Responder::get().errorBox("Skalen", "9");
    Protokoll& b = flaeche(21);
    nurAnmerkungen(b);
    ASSERT_EQ(b.texte.size(), 2);
    EXPECT_EQ(b.texte[1].text, "Farbe 20");
    // drawn in the first text's colour, height and style
    EXPECT_EQ(b.texte[1].farbe, 5);
    EXPECT_DOUBLE_EQ(b.texte[1].hoehe, 1.9);
    EXPECT_TRUE(b.texte[1].kursiv);
    EXPECT_EQ(b.polygone.size(), 1);
}

// ---- coordinate transforms -----------------------------------------------------------

TEST_F(AgrafikTest, TransformsInEveryAxisDirection)
{
    struct Fall {
        // Axis directions. 1 is the normal one, and any other value acts as reversed, which the
        // pair 0 and 2 checks in addition to -1.
        int ox, oy;
    } faelle[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 2}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.ox << "/" << f.oy);
        sql(QStringLiteral("UPDATE [G0] SET [OX]=%1, [OY]=%2, [XMIN]=0, [XMAX]=2, [MX]=0.01, [MY]=0.25 "
                           "WHERE [ID]=1 AND [IDOBJEKT]=21")
                .arg(f.ox)
                .arg(f.oy));
        Protokoll& b = flaeche(21);
        b.ELXMIN(vb::Variant());
        b.ELYMIN(vb::Variant());
        // Shifting the page origin by 3 and 4 mm makes sure that both transforms include the
        // offset: the plot corner moves from (25, 30) to (28, 34).
        b.EXDL(3);
        b.EYDO(4);
        b.EAXEX(0);
        b.EAXEY(0);
        b.SKALEN(-1);
        const float x0 = 3 + 25, y0 = 4 + 30;
        float xp = 0, yp = 0;
        // the world corner at the plot's upper left
        b.KOORDTRANS(f.ox == 1 ? 0.0f : 2.0f, f.oy == 1 ? 320.0f : 285.0f, xp, yp);
        EXPECT_FLOAT_EQ(xp, x0);
        EXPECT_FLOAT_EQ(yp, y0);
        b.KOORDTRANS(f.ox == 1 ? 2.0f : 0.0f, f.oy == 1 ? 285.0f : 320.0f, xp, yp);
        // The window of 2 units at a scale of 0.01 covers 200 mm, and 35 units at 0.25 cover 140
        // mm.
        EXPECT_FLOAT_EQ(xp, x0 + 200);
        EXPECT_FLOAT_EQ(yp, y0 + 140);
        for (auto [wx, wy] : {std::pair{0.37f, 300.5f}, {1.9f, 286.0f}, {-1.0f, 400.0f}}) {
            float x = wx, y = wy;
            // Input and output are the same variables, so the transform has to read its arguments
            // before writing a result. The third pair lies outside the window, which shows that
            // nothing is clipped here.
            b.KOORDTRANS(x, y, x, y); // in place
            b.KOORDTRANSINV(x, y, x, y);
            EXPECT_NEAR(x, wx, 1e-5);
            EXPECT_NEAR(y, wy, 1e-4);
        }
        // with the power step, the left edge gives 10 to its exponent
        float wx = 0, wy = 0;
        // The last two arguments ask for the power of ten for x but not for y. The left edge has x
        // = 0 or, reversed, x = 2, giving 10^0 = 1 or 10^2 = 100, while y comes back unchanged.
        b.KOORDTRANSINV(x0, y0, wx, wy, 1, 0);
        EXPECT_FLOAT_EQ(wx, f.ox == 1 ? 1.0f : 100.0f);
        EXPECT_FLOAT_EQ(wy, f.oy == 1 ? 320.0f : 285.0f);
    }
}

TEST_F(AgrafikTest, FailedPictureRecordReadEndsScalesWithoutDrawing)
{
    // Renaming one column makes reading the picture record fail while the other columns remain, so
    // XMAX can still be queried at the end. Data up to 400 would otherwise have raised it to 500.
    sql("ALTER TABLE [G0] RENAME COLUMN [OY] TO [OY_ALT]");
    Responder::get().message("Datenfehler", "OY", ui::vbOK).errorBox("Skalen", "0");
    Protokoll& b = flaeche(21);
    schnittTabellen(b);
    b.EBOXMAX(true);
    b.SKALEN(-1, liste({10, 400}), vb::Variant());
    EXPECT_TRUE(b.linien.isEmpty() && b.texte.isEmpty() && b.polygone.isEmpty());
    EXPECT_FLOAT_EQ(g0Wert("XMAX").toSingle(), 160);
}

TEST_F(AgrafikTest, TransformBeforeScalesReportsBothAxes)
{
    Protokoll& b = flaeche(21);
    // Basic error 11 is division by zero. Before SKALEN has run there is no scale for either axis,
    // so the error is expected twice, once for x and once for y.
    Responder::get().errorBox("Koordinatentransformation", "11").errorBox("Koordinatentransformation", "11");
    float xp = -7, yp = -7;
    b.KOORDTRANS(1, 1, xp, yp);
}

// ---- drawn into the document and read back -----------------------------------------

TEST_F(AgrafikTest, LinesCarryColourNumberLineweightAndLineType)
{
    clsAGRAFIK& b = echt(21, false);
    b.EAXEX(0);
    b.EAXEY(0);
    b.SKALEN(-1);
    // SKALEN has already drawn the stored polyline into the document. Its lines come first in the
    // file, so the test's own line i is found at index vorher + i.
    int vorher = 0; // the stored annotations' lines
    for (const cad::Entity* e : doc->getModelSpace()->items())
        vorher += e->kind() == cad::Entity::Line;
    struct Fall {
        int16_t art;
        float breite;
        int32_t farbe;
        int aci, gewicht;
        const char* typ;
    } faelle[] = {{0, 0, 0, 7, 0, "Continuous"},
                  {1, 2, 4, 1, 30, "ACAD_ISO02W100"},
                  {2, 0.4f, 0x000080, 1, 0, "ACAD_ISO07W100"},
                  {3, 11, -1, 255, 211, "ACAD_ISO04W100"},
                  {4, 9, 250, 250, 158, "ACAD_ISO12W100"},
                  {0, 5, 15, 255, 90, "Continuous"},
                  {0, 1, 300, 7, 15, "Continuous"}};
    float y = 50;
    for (const Fall& f : faelle) {
        b.LINIENEINSTELLUNGEN(f.art, f.breite, f.farbe);
        b.LINIE(40, y, 100, y, {}, 0);
        y += 5;
    }
    const QJsonObject o = schreibenUndLesen(QStringLiteral("einstellungen"));
    const QList<QJsonObject> linien = vomTyp(o, "LINE");
    ASSERT_EQ(linien.size(), int(std::size(faelle)) + vorher);
    for (int i = 0; i < int(std::size(faelle)); ++i) {
        const QJsonObject& l = linien[vorher + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(l["layer"].toString(), "BILD21");
        EXPECT_EQ(l["color"].toInt(), faelle[i].aci);
        EXPECT_EQ(l["lineweight"].toInt(), faelle[i].gewicht);
        EXPECT_EQ(l["linetype"].toString(), faelle[i].typ);
        EXPECT_DOUBLE_EQ(l["start"].toArray()[1].toDouble(), 50 + 5 * i);
    }
}

TEST_F(AgrafikTest, SectionPictureWithAxesAndStoredAnnotations)
{
    clsAGRAFIK& b = echt(21, false);
    schnittTabellen(b);
    b.ETEXTX(QStringLiteral("Abstand [m]"));
    b.SKALEN(-1);
    const QJsonObject o = schreibenUndLesen(QStringLiteral("schnitt"));

    // the x axis along the plot box's lower edge, once per tick index
    int achse = 0;
    for (const QJsonObject& l : vomTyp(o, "LINE")) {
        const QJsonArray s = l["start"].toArray(), e = l["end"].toArray();
        // Either drawing direction is accepted, since the length is compared without its sign. 257
        // mm is the full width of the plot.
        achse += std::fabs(s[1].toDouble() - 190) < 1e-4 && std::fabs(e[1].toDouble() - 190) < 1e-4 &&
                 std::fabs(std::fabs(e[0].toDouble() - s[0].toDouble()) - 257) < 1e-3;
    }
    EXPECT_EQ(achse, 11 + 1); // and the y grid line at the lowest tick

    QStringList texte;
    QJsonObject gespeichert;
    for (const QJsonObject& t : vomTyp(o, "MTEXT")) {
        texte << t["plain"].toString();
        if (t["plain"].toString() == "Hangrutschung")
            gespeichert = t;
    }
    for (const char* s : {"0", "32", "160", "285", "320", "Abstand [m]"})
        EXPECT_TRUE(texte.contains(QLatin1String(s))) << s;
    ASSERT_FALSE(gespeichert.isEmpty());
    EXPECT_EQ(gespeichert["color"].toInt(), 5);
    EXPECT_NEAR(gespeichert["height"].toDouble(), 1.9, 1e-9);

    // the stored polyline: dotted, 0.35 mm, red
    int gleitflaeche = 0;
    for (const QJsonObject& l : vomTyp(o, "LINE"))
        gleitflaeche +=
            l["linetype"].toString() == "ACAD_ISO07W100" && l["lineweight"].toInt() == 35 && l["color"].toInt() == 1;
    // A polyline of four points gives three separate lines. Line type, weight and colour together
    // tell them from the axes and the grid.
    EXPECT_EQ(gleitflaeche, 3);
}

TEST_F(AgrafikTest, SitePlanArcOfTheSurfacesRecord)
{
    // another record is the selected one; the page's record is drawn
    cnn->execute(QStringLiteral("UPDATE [E1] SET [AKT]=(ID=3)"));
    clsAGRAFIK& b = echt(11, false);
    // Set after binding but before SKALEN, which is early enough, because the picture record and
    // the annotations are read there.
    b.EID(1);
    nurAnmerkungen(b);
    const QJsonObject o = schreibenUndLesen(QStringLiteral("lageplan"));
    const QList<QJsonObject> boegen = vomTyp(o, "ARC");
    ASSERT_EQ(boegen.size(), 1);
    EXPECT_EQ(boegen[0]["color"].toInt(), 104);
    EXPECT_EQ(boegen[0]["lineweight"].toInt(), 25);
    EXPECT_EQ(boegen[0]["layer"].toString(), "BILD11");
    bool text = false;
    for (const QJsonObject& t : vomTyp(o, "MTEXT"))
        text = text || t["plain"].toString() == "Baufeld Nord";
    EXPECT_TRUE(text);
}

TEST_F(AgrafikTest, StoredAnnotationsOnALogAxisAndPolylinesJoinedByTheSurface)
{
    // a logarithmic x axis from 1 to 1000 over the plot's 257 mm; the stored
    // polyline was digitised as points only, the surface joins it straight
    sql("UPDATE [G0] SET [XMIN]=1, [XMAX]=1000 WHERE [ID]=1 AND [IDOBJEKT]=21");
    sql("UPDATE [G1] SET [XP]=100 WHERE [ID]=1 AND [IDOBJEKT]=21");
    sql("UPDATE [G2_1] SET [PTYP]=3 WHERE [ID]=1 AND [IDOBJEKT]=21");
    clsAGRAFIK& b = echt(21, false);
    b.ESKTX(1);
    b.ELXMIN(liste({1, 1000}));
    b.ELXIT(ganzListe({1}));
    b.ELXGIT(ganzListe({1}));
    b.ELYMIN(vb::Variant());
    b.EAXEX(0);
    b.EAXEY(0);
    b.SKALEN(-1);
    // The stored kind 3 must not remain in force: the surface draws annotations with kind 0, which
    // joins the points, and that setting is still there after the call.
    EXPECT_EQ(b.EPTYP(), 0);
    const QJsonObject o = schreibenUndLesen(QStringLiteral("log_anmerkungen"));
    QJsonObject text;
    for (const QJsonObject& t : vomTyp(o, "MTEXT"))
        if (t["plain"].toString() == "Hangrutschung")
            text = t;
    ASSERT_FALSE(text.isEmpty());
    // The text at x = 100 has the exponent 2 on an axis of 3 decades, so it lies at 25 + 2 x 85.67
    // = 196.33. On the linear y axis 316 is 4 units below the top of 320, which gives 30 + 18.29 =
    // 48.29.
    EXPECT_NEAR(text["insert"].toArray()[0].toDouble(), 25 + 2 * 257.0 / 3, 1e-3);
    EXPECT_NEAR(text["insert"].toArray()[1].toDouble(), 30 + 4 * 160.0 / 35, 1e-3);
    QList<QJsonObject> zug;
    for (const QJsonObject& l : vomTyp(o, "LINE"))
        if (l["linetype"].toString() == "ACAD_ISO07W100")
            zug << l;
    ASSERT_EQ(zug.size(), 3);
    EXPECT_NEAR(zug[0]["start"].toArray()[0].toDouble(), 25 + 1 * 257.0 / 3, 1e-3); // log10(10) = 1
}

TEST_F(AgrafikTest, StoredArcsEndingAtZeroRunToTheFullTurn)
{
    sql("UPDATE [G3] SET [AL1]=0, [AL2]=0, [LAGEPFEIL]=0 WHERE [ID]=1 AND [IDOBJEKT]=11");
    // Copies the first arc under running number 2 with a start angle of 90, so that both kinds of
    // zero end are drawn: 0 to 0 and 90 to 0.
    sql("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR],[MPX],[MPY],[R],[AL1],[AL2],[LB],[LA],[LAGEPFEIL],[FB]) "
        "SELECT [ID],[IDOBJEKT],[KEN],2,[MPX],[MPY],[R],90,0,[LB],[LA],0,[FB] FROM [G3] "
        "WHERE [ID]=1 AND [IDOBJEKT]=11");
    clsAGRAFIK& b = echt(11, false);
    nurAnmerkungen(b);
    const QJsonObject o = schreibenUndLesen(QStringLiteral("boegen_null"));
    const QList<QJsonObject> boegen = vomTyp(o, "ARC");
    ASSERT_EQ(boegen.size(), 2);
    // An end angle of 0 counts as 360 degrees. The first arc therefore spans 360 and not nothing,
    // and the second spans 360 - 90 = 270.
    EXPECT_NEAR(boegen[0]["span"].toDouble(), 360, 1e-3);
    EXPECT_NEAR(boegen[1]["span"].toDouble(), 270, 1e-3);
}

} // namespace
