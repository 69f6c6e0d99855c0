// The CAD object model, written as DXF and read back with ezdxf.
#include "common/DxfLesen.h"
#include "common/OwnFileSystem.h"
#include "platform/cad/Cad.h"
#include "platform/sys/Files.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string_view>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace cad;

namespace {

const double kPi = M_PI;
double rad(double deg) { return deg * kPi / 180; }

// Reads the file with the independent reader; with png also renders it.
QJsonObject readBack(const QString& path, const QString& png = {}) { return dxfLesen(path, png); }

QJsonObject saveAndRead(const Document& doc, const QString& path, const QString& png = {})
{
    doc.SaveAs(path);
    return readBack(path, png);
}

QList<QJsonObject> entitiesOf(const QJsonObject& o, const QString& type)
{
    QList<QJsonObject> r;
    for (const QJsonValue& v : o.value("entities").toArray())
        if (v.toObject().value("type").toString() == type)
            r << v.toObject();
    return r;
}

double angleDiff(double a, double b)
{
    double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// The export's set-up: line types, text styles, the layer, the UCS.
struct ExportDoc {
    Application app;
    Document* doc = app.Documents_Add();
    UCS* world = nullptr;

    ExportDoc()
    {
        for (auto n : {"ACAD_ISO02W100", "ACAD_ISO07W100", "ACAD_ISO04W100", "ACAD_ISO12W100"})
            doc->getLinetypes()->Load(QLatin1String(n), QStringLiteral("acadiso.lin"));
        doc->getTextStyles()->Add(QStringLiteral("GeoSymbol"))->SetFont("greekC", false, false, 0, 0);
        TextStyle* arial = doc->getTextStyles()->Add(QStringLiteral("GeoArial"));
        arial->SetFont("txt", false, false, 0, 0);
        arial->Height = 1.9;
        doc->setActiveTextStyle(arial);
        doc->setActiveLayer(doc->getLayers()->Add(QStringLiteral("BILD21")));
        doc->SetVariable("PDMODE", vb::Variant(int16_t(0)));
        doc->SetVariable("PDSIZE", vb::Variant(int16_t(1)));
        doc->SetVariable("CELTSCALE", vb::Variant(0.35));
        world = doc->ActiveUCS();
        doc->setActiveUCS(doc->getUserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "KELSTOR"));
    }
    ModelSpace* ms() { return doc->getModelSpace(); }
    // A text as the surface writes it: made at the origin, turned, placed.
    MTextEntity* text(double x, double y, const QString& s, double deg, int attachment)
    {
        MTextEntity* t = ms()->AddMText({0, 0, 0}, s.size() * 1.9 + 1, s);
        t->setHeight(1.9);
        t->Rotate({0, 0, 0}, rad(deg));
        t->setAttachmentPoint(attachment);
        t->InsertionPoint = {x, y, 0};
        return t;
    }
    // What the run does after the page has drawn: mirror about the x axis,
    // drop the originals, restore the UCS, set the limits.
    // With inPlace the entities are turned where they stand.
    void finish(bool inPlace = false)
    {
        if (inPlace) {
            ms()->mirrorAll({0, 0, 0}, {1, 0, 0});
        } else {
            std::vector<Entity*> list(ms()->items());
            for (Entity* e : list)
                e->Mirror({0, 0, 0}, {1, 0, 0})->Update();
            for (Entity* e : list)
                e->Delete();
        }
        doc->setActiveUCS(world);
        doc->setLimits({0, 0, 297, -297});
        app.ZoomAll();
    }
};

// A page of every entity kind, the lines enough to take many blocks of
// storage; the entities in the order drawn.
std::vector<Entity*> zeichnen(ExportDoc& x)
{
    ModelSpace* ms = x.ms();
    std::vector<Entity*> neu;
    for (int i = 0; i < 1500; ++i) {
        LineEntity* l = ms->AddLine({double(i), 2, 0}, {i + 0.5, -3.25, 0});
        l->setColor(1 + i % 255);
        l->setLinetype(i % 3 ? "ACAD_ISO02W100" : "ByLayer");
        l->setLineweight(i % 2 ? 30 : 211);
        neu.push_back(l);
    }
    LWPolylineEntity* pl = ms->AddLightWeightPolyline({0, 0, 5, 0, 5, 5});
    pl->Bulges[1] = 0.5;
    pl->Closed = true;
    pl->setColor(3);
    ArcEntity* a = ms->AddArc({20, 20, 0}, 3, rad(30), rad(200));
    a->setLineweight(50);
    CircleEntity* c = ms->AddCircle({30, 30, 0}, 2);
    c->setLinetype("ACAD_ISO07W100");
    PointEntity* p = ms->AddPoint({7, 8, 0});
    MTextEntity* t = x.text(40, 50, QStringLiteral("Hängt µ²° \\ {s}"), 30, 6);
    t->setColor(5);
    HatchEntity* h = ms->AddHatch(1, "SOLID", true);
    LineEntity* r1 = ms->AddLine({0, 0, 0}, {4, 0, 0});
    LineEntity* r2 = ms->AddLine({4, 0, 0}, {4, 4, 0});
    LineEntity* r3 = ms->AddLine({4, 4, 0}, {0, 0, 0});
    h->AppendOuterLoop({r1, r2, r3});
    CircleEntity* rund = ms->AddCircle({50, 50, 0}, 1.5);
    h->AppendOuterLoop({rund});
    h->setColor(4);
    neu.insert(neu.end(), {pl, a, c, p, t, h, r1, r2, r3, rund});
    return neu;
}

// The error number a call raises, 0 when it raises none.
template <class F>
int raises(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(CadTest, TablesHeaderAndPropertiesAreWrittenAsSet)
{
    ExportDoc x;
    LineEntity* l = x.ms()->AddLine({10, 10, 0}, {100, 10, 0});
    l->setColor(104);
    l->setLineweight(50);
    l->setLinetype("ACAD_ISO04W100");
    x.doc->setActiveLayer(x.doc->getLayers()->Add("BILD11"));
    PointEntity* p = x.ms()->AddPoint({5, 6, 0});
    p->setColor(255);
    x.finish();
    QJsonObject o = saveAndRead(*x.doc, file("tables.dxf"));

    QJsonObject lts = o.value("linetypes").toObject();
    struct {
        const char* name;
        std::vector<double> pattern;
    } cases[] = {
        {"ACAD_ISO02W100", {12, -3}},
        {"ACAD_ISO07W100", {0.5, -3}},
        {"ACAD_ISO04W100", {24, -3, 0.5, -3}},
        {"ACAD_ISO12W100", {12, -3, 0.5, -3, 0.5, -3}},
    };
    for (auto& c : cases) {
        QJsonArray got = lts.value(c.name).toObject().value("pattern").toArray();
        ASSERT_EQ(got.size(), int(c.pattern.size())) << c.name;
        for (size_t i = 0; i < c.pattern.size(); ++i)
            EXPECT_NEAR(got[int(i)].toDouble(), c.pattern[i], 1e-9) << c.name;
    }
    EXPECT_TRUE(lts.contains("Continuous"));

    QJsonObject styles = o.value("styles").toObject();
    EXPECT_EQ(styles.value("GeoArial").toObject().value("font").toString(), "txt.shx");
    EXPECT_DOUBLE_EQ(styles.value("GeoArial").toObject().value("height").toDouble(), 1.9);
    EXPECT_EQ(styles.value("GeoSymbol").toObject().value("font").toString(), "greekC.shx");

    QJsonObject layers = o.value("layers").toObject();
    EXPECT_TRUE(layers.contains("BILD21"));
    EXPECT_TRUE(layers.contains("BILD11"));
    EXPECT_TRUE(layers.contains("0"));

    QJsonObject ucs = o.value("ucs").toObject().value("KELSTOR").toObject();
    EXPECT_EQ(ucs.value("yaxis").toArray(), (QJsonArray{0.0, -1.0}));

    QJsonObject h = o.value("header").toObject();
    EXPECT_EQ(h.value("$PDMODE").toInt(), 0);
    EXPECT_EQ(h.value("$PDSIZE").toDouble(), 1);
    EXPECT_DOUBLE_EQ(h.value("$CELTSCALE").toDouble(), 0.35);
    // Limits (0, 0, 297, -297) come out with the lower left below the upper right.
    EXPECT_EQ(h.value("$LIMMIN").toArray(), (QJsonArray{0.0, -297.0}));
    EXPECT_EQ(h.value("$LIMMAX").toArray(), (QJsonArray{297.0, 0.0}));
    EXPECT_EQ(h.value("$TEXTSTYLE").toString(), "GeoArial");

    auto lines = entitiesOf(o, "LINE");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value("layer").toString(), "BILD21");
    EXPECT_EQ(lines[0].value("color").toInt(), 104);
    EXPECT_EQ(lines[0].value("lineweight").toInt(), 50);
    EXPECT_EQ(lines[0].value("linetype").toString(), "ACAD_ISO04W100");
    auto points = entitiesOf(o, "POINT");
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].value("layer").toString(), "BILD11");
    EXPECT_EQ(points[0].value("color").toInt(), 255);
    EXPECT_EQ(points[0].value("lineweight").toInt(), -1); // ByLayer unless set
    EXPECT_EQ(points[0].value("location").toArray(), (QJsonArray{5.0, -6.0}));
}

// The page is drawn in page millimetres (y down) with the UCS "KELSTOR"
// active and then mirrored about the x axis: what the file shows must read
// as the page does.
TEST_F(CadTest, ExportedPageStandsRightSideUp)
{
    ExportDoc x;
    // Frame of the page: its top edge at page y 0.
    x.ms()->AddLine({0, 0, 0}, {297, 0, 0});
    x.ms()->AddLine({0, 210, 0}, {297, 210, 0});
    // An arc from 0 to 90 degrees (picture with both axes normal) reaches the
    // surface as (pi, 3 pi / 2); a full circle as (pi, 3 pi).
    x.ms()->AddArc({100, 100, 0}, 10, kPi, 1.5 * kPi);
    x.ms()->AddArc({150, 100, 0}, 5, kPi, 3 * kPi);
    // Texts: stored at 30 degrees, a polyline label on a side rising at 45
    // degrees, a vertical one and one hanging below its point.
    x.text(50, 50, "Text 30", 30, 1);
    x.text(60, 60, "Label 45", 45, 8);
    x.text(70, 70, "Achse", 90, 4);
    x.text(80, 80, "hangs", 0, 2);
    x.finish();
    ASSERT_EQ(x.ms()->Count(), 8);
    QJsonObject o = saveAndRead(*x.doc, file("page.dxf"));

    for (const QJsonValue& v : o.value("entities").toArray()) {
        for (const char* k : {"start", "end", "insert"}) {
            if (v.toObject().contains(k)) {
                EXPECT_LE(v.toObject().value(k).toArray()[1].toDouble(), 1e-9) << k;
            }
        }
    }
    auto lines = entitiesOf(o, "LINE");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("start").toArray(), (QJsonArray{0.0, 0.0}));
    EXPECT_EQ(lines[1].value("start").toArray(), (QJsonArray{0.0, -210.0}));

    auto arcs = entitiesOf(o, "ARC");
    ASSERT_EQ(arcs.size(), 2);
    EXPECT_NEAR(angleDiff(arcs[0].value("start_angle").toDouble(), 0), 0, 1e-9);
    EXPECT_NEAR(angleDiff(arcs[0].value("end_angle").toDouble(), 90), 0, 1e-9);
    // Upper right quadrant of its centre (100, -100).
    EXPECT_NEAR(arcs[0].value("start_point").toArray()[0].toDouble(), 110, 1e-9);
    EXPECT_NEAR(arcs[0].value("end_point").toArray()[1].toDouble(), -90, 1e-9);
    EXPECT_NEAR(arcs[1].value("span").toDouble(), 360, 1e-9);

    auto texts = entitiesOf(o, "MTEXT");
    ASSERT_EQ(texts.size(), 4);
    struct {
        double rotation;
        int attachment;
        double x, y;
    } want[] = {{30, 1, 50, -50}, {45, 8, 60, -60}, {90, 4, 70, -70}, {0, 2, 80, -80}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(angleDiff(texts[i].value("rotation").toDouble(), want[i].rotation), 0, 1e-6) << i;
        EXPECT_EQ(texts[i].value("attachment").toInt(), want[i].attachment) << i;
        EXPECT_EQ(texts[i].value("insert").toArray(), (QJsonArray{want[i].x, want[i].y})) << i;
        EXPECT_EQ(texts[i].value("style").toString(), "GeoArial");
        EXPECT_DOUBLE_EQ(texts[i].value("height").toDouble(), 1.9);
    }
    // The text set to hang below its point lies below it, as the reader lays it out.
    QJsonArray box = texts[3].value("bbox").toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[3].toDouble(), -80, 1e-6);
    EXPECT_LT(box[1].toDouble(), -81);
    EXPECT_LT(box[0].toDouble(), 80);
    EXPECT_GT(box[2].toDouble(), 80);
}

TEST_F(CadTest, MirrorAboutAnInclinedLine)
{
    Application app;
    Document* doc = app.Documents_Add();
    ModelSpace* ms = doc->getModelSpace();
    const double phi = rad(30);
    const Point a{0, 0, 0}, b{std::cos(phi), std::sin(phi), 0};
    ArcEntity* arc = ms->AddArc({10, 0, 0}, 4, rad(10), rad(100));
    MTextEntity* t = ms->AddMText({10, 0, 0}, 20, "Text");
    t->Rotation = rad(20);
    LWPolylineEntity* pl = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10});
    pl->Bulges[0] = 0.5;
    ArcEntity* ma = static_cast<ArcEntity*>(arc->Mirror(a, b));
    MTextEntity* mt = static_cast<MTextEntity*>(t->Mirror(a, b));
    LWPolylineEntity* mp = static_cast<LWPolylineEntity*>(pl->Mirror(a, b));
    arc->Delete();
    t->Delete();
    pl->Delete();
    EXPECT_EQ(ms->Count(), 3);
    QJsonObject o = saveAndRead(*doc, file("mirror.dxf"));

    auto arcs = entitiesOf(o, "ARC");
    ASSERT_EQ(arcs.size(), 1);
    EXPECT_NEAR(angleDiff(arcs[0].value("start_angle").toDouble(), 60 - 100), 0, 1e-9);
    EXPECT_NEAR(angleDiff(arcs[0].value("end_angle").toDouble(), 60 - 10), 0, 1e-9);
    // The centre (10, 0) reflected about the line at 30 degrees.
    EXPECT_NEAR(arcs[0].value("center").toArray()[0].toDouble(), 10 * std::cos(2 * phi), 1e-9);
    EXPECT_NEAR(arcs[0].value("center").toArray()[1].toDouble(), 10 * std::sin(2 * phi), 1e-9);
    EXPECT_NEAR(ma->Center.x, 5, 1e-9);

    auto texts = entitiesOf(o, "MTEXT");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NEAR(angleDiff(texts[0].value("rotation").toDouble(), 60 - 20), 0, 1e-6);
    EXPECT_EQ(texts[0].value("plain").toString(), "Text"); // reads forwards
    EXPECT_NEAR(mt->InsertionPoint.y, 10 * std::sin(2 * phi), 1e-9);

    auto pls = entitiesOf(o, "LWPOLYLINE");
    ASSERT_EQ(pls.size(), 1);
    EXPECT_NEAR(pls[0].value("points").toArray()[0].toArray()[2].toDouble(), -0.5, 1e-9);
    EXPECT_NEAR(mp->Bulges[0], -0.5, 1e-12);
}

// Mirrored twice about the x axis, every entity is written as it was drawn:
// a copy carries every property of its original. The same page drawn three
// times, the first two deleted, gives the same handles, so the two files
// must be the same bytes. Enough entities to take many blocks of storage.
TEST_F(CadTest, AnEntityMirroredTwiceIsWrittenAsItWasDrawn)
{
    ExportDoc gespiegelt, gezeichnet;
    std::vector<Entity*> original = zeichnen(gespiegelt);
    std::vector<Entity*> einmal;
    for (Entity* e : original)
        einmal.push_back(e->Mirror({0, 0, 0}, {1, 0, 0}));
    for (Entity* e : einmal)
        e->Mirror({0, 0, 0}, {1, 0, 0});
    for (Entity* e : original)
        e->Delete();
    for (Entity* e : einmal)
        e->Delete();
    for (int k = 0; k < 3; ++k) {
        std::vector<Entity*> neu = zeichnen(gezeichnet);
        for (Entity* e : neu)
            if (k < 2)
                e->Delete();
    }
    ASSERT_EQ(gespiegelt.ms()->Count(), int(original.size()));
    const QByteArray a = gespiegelt.doc->dxf(), b = gezeichnet.doc->dxf();
    EXPECT_GT(a.size(), 1500 * 100);
    EXPECT_TRUE(a == b);
    // Deleted copies stay objects that refuse further calls.
    EXPECT_TRUE(einmal.front()->erased());
    EXPECT_THROW(einmal.back()->setColor(1), vb::RuntimeError);
}

// Turned where they stand, the entities are written as the copies that
// mirroring each and deleting the originals leave, handles and all; those
// deleted before stay out. Enough entities to be turned in several slices.
TEST_F(CadTest, MirroringAllInPlaceWritesWhatTheCopiesWould)
{
    ExportDoc kopiert, vorOrt;
    for (ExportDoc* x : {&kopiert, &vorOrt})
        for (int k = 0; k < 12; ++k)
            zeichnen(*x)[1504]->Delete();
    kopiert.finish();
    vorOrt.finish(true);
    ASSERT_EQ(vorOrt.ms()->Count(), kopiert.ms()->Count());
    EXPECT_GT(vorOrt.ms()->Count(), 2 * 8192);
    const QByteArray a = kopiert.doc->dxf(), b = vorOrt.doc->dxf();
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(b.contains("MTEXT"));
    EXPECT_TRUE(b.contains("HATCH"));
    EXPECT_THROW(vorOrt.ms()->mirrorAll({1, 1, 0}, {1, 1, 0}), vb::RuntimeError);
}

// The text made ahead on its own thread while the caller goes on: the save
// writes exactly what it would have made itself, once; the next save makes
// its own again. A failed save reports as before.
TEST_F(CadTest, ATextMadeAheadIsWrittenAsTheSaveWouldMakeIt)
{
    ExportDoc x;
    for (int k = 0; k < 30; ++k)
        zeichnen(x);
    x.finish(true);
    const QByteArray erwartet = x.doc->dxf();
    // Every line still where it was drawn: the last one drawn is the last written.
    EXPECT_EQ(erwartet.count("\nLINE\n"), 30 * 1503);
    EXPECT_TRUE(erwartet.contains("\n 10\n1499\n 20\n-2\n 30\n0\n 11\n1499.5\n 21\n3.25\n"));

    x.doc->prepareDxf();
    x.doc->SaveAs(file("voraus.dxf"));
    EXPECT_TRUE(lesen(file("voraus.dxf")) == erwartet);
    x.doc->SaveAs(file("danach.dxf"));
    EXPECT_TRUE(lesen(file("danach.dxf")) == erwartet);

    x.doc->prepareDxf();
    EXPECT_EQ(raises([&] { x.doc->SaveAs(file("missing/folder/page.dxf")); }), errFileWrite);
    x.doc->SaveAs(file("wieder.dxf"));
    EXPECT_TRUE(lesen(file("wieder.dxf")) == erwartet);
}

// A drawing changed through the document's calls after its text was
// started is written as it then is, never as the text made before; the
// change waits for that text, which reads the drawing meanwhile.
TEST_F(CadTest, AChangeAfterTheTextWasStartedIsWritten)
{
    const struct {
        const char* was;
        std::function<void(ExportDoc&, const std::vector<Entity*>&)> aendern;
    } faelle[] = {
        {"line added",
         [](ExportDoc& x, auto&) {
             x.ms()->AddLine({-7, -7, 0}, {-8, -8, 0});
         }},
        {"colour set", [](ExportDoc&, auto& e) { e[0]->setColor(77); }},
        {"entity deleted", [](ExportDoc&, auto& e) { e[1]->Delete(); }},
        {"text turned",
         [](ExportDoc&, auto& e) {
             e[1504]->Rotate({0, 0, 0}, 1);
         }},
        {"mirrored again",
         [](ExportDoc& x, auto&) {
             x.ms()->mirrorAll({0, 0, 0}, {0, 1, 0});
         }},
        {"variable set", [](ExportDoc& x, auto&) { x.doc->SetVariable("PDSIZE", vb::Variant(int16_t(3))); }},
        {"layer added", [](ExportDoc& x, auto&) { x.doc->getLayers()->Add("NEU"); }},
        {"limits set",
         [](ExportDoc& x, auto&) {
             x.doc->setLimits({0, 0, 100, -100});
         }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        ExportDoc x;
        std::vector<Entity*> e;
        for (int k = 0; k < 10; ++k)
            e = zeichnen(x);
        x.finish(true);
        const QByteArray vorher = x.doc->dxf();
        x.doc->prepareDxf();
        fall.aendern(x, e);
        x.doc->SaveAs(file("geaendert.dxf"));
        const QByteArray geschrieben = lesen(file("geaendert.dxf"));
        EXPECT_FALSE(geschrieben == vorher);
        EXPECT_TRUE(geschrieben == x.doc->dxf());
    }
}

// A document that goes while its text is still being made waits for it
// (run under ThreadSanitizer by scripts/tsan.sh, where a race fails it too).
TEST_F(CadTest, ADocumentThatGoesWhileItsTextIsMadeWaitsForIt)
{
    for (int runde = 0; runde < 3; ++runde) {
        auto weg = std::make_unique<Application>();
        Document* d = weg->ActiveDocument();
        for (int i = 0; i < 50000; ++i)
            d->getModelSpace()->AddLine({double(i), 0, 0}, {double(i), 1, 0});
        d->getModelSpace()->Item(7)->Delete();
        d->prepareDxf();
        weg.reset();
    }
}

// The save writes beside its file under the name the database's save gives
// its copy (the file's name, ".tmp-" and six letters or digits), which is
// what a process killed at the rename leaves. Such a leftover of this file
// goes with its next save; nothing else does.
TEST_F(CadTest, TheSavesTemporaryFileIsNamedAsTheCopysAndItsLeftoverGoes)
{
    Application app;
    Document* doc = app.ActiveDocument();
    doc->getModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
    const QString ziel = file("GESAMT_Schnitt.dxf");
    const QStringList fremde = {"GESAMT_Schnitt.dxf.lcexEe",      "GESAMT_Schnitt.dxf.tmp-abc12",
                                "GESAMT_Schnitt.dxf.tmp-abc1234", "GESAMT_Schnitt.dxf.tmp-ab_cde",
                                "GESAMT_Lageplan.dxf.tmp-abcdef", "GESAMT_Schnitt.dxf"};
    for (const QString& n : fremde + QStringList{"GESAMT_Schnitt.dxf.tmp-Xy09aB"}) {
        QFile f(file(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("eigen");
    }

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    doc->SaveAs(ziel);
    QStringList von, nach;
    alignas(inotify_event) char puffer[8192];
    for (ssize_t n; (n = ::read(watch, puffer, sizeof puffer)) > 0;)
        for (char* p = puffer; p < puffer + n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(p);
            (ev->mask & IN_MOVED_FROM ? von : nach) << QFile::decodeName(ev->name);
            p += sizeof(inotify_event) + ev->len;
        }
    ::close(watch);
    ASSERT_EQ(von.size(), 1);
    EXPECT_TRUE(sys::isCopyLeftover(von[0], ziel)) << von[0].toStdString();
    EXPECT_EQ(nach, QStringList{"GESAMT_Schnitt.dxf"});

    EXPECT_FALSE(QFile::exists(file("GESAMT_Schnitt.dxf.tmp-Xy09aB")));
    for (const QString& n : fremde)
        EXPECT_TRUE(QFile::exists(file(n))) << n.toStdString();
    EXPECT_EQ(entitiesOf(readBack(ziel), "LINE").size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), fremde.size());
}

// A save that fails says why, as the system says it (a disk full, a folder
// that is a file, a file larger than the process may write, a read-only
// folder or file system), in the run's language; the file there stays as it
// was and nothing is left beside it. A full or read-only file system is
// made where this process may mount one.
TEST_F(CadTest, AFailedSaveSaysWhy)
{
    Application app;
    Document* doc = app.ActiveDocument();
    for (int i = 0; i < 5000; ++i)
        doc->getModelSpace()->AddLine({double(i), 0, 0}, {double(i), 1, 0});
    const auto grund = [&](const QString& ziel) {
        try {
            doc->SaveAs(ziel);
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), errFileWrite);
            return e.description();
        }
        return QString();
    };
    const auto alteDatei = [](const QString& pfad) {
        QFile f(pfad);
        return f.open(QIODevice::WriteOnly) && f.write("alt") == 3;
    };
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (bool english : {false, true}) {
        vb::setEnglish(english);
        const QString text = grund(file("plain/page.dxf"));
        EXPECT_TRUE(text.startsWith(english ? QStringLiteral("The drawing could not be written to ")
                                            : QStringLiteral("Die Zeichnung konnte nicht geschrieben werden: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(sys::osErrorText(ENOTDIR))) << text.toStdString();
    }
    vb::setEnglish(false);

    // Larger than the process may write.
    {
        ASSERT_TRUE(alteDatei(file("gross.dxf")));
        rlimit vorher{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &vorher), 0);
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit klein = vorher;
        klein.rlim_cur = 100000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &klein), 0);
        const QString text = grund(file("gross.dxf"));
        ::setrlimit(RLIMIT_FSIZE, &vorher);
        std::signal(SIGXFSZ, signal);
        EXPECT_TRUE(text.contains(sys::osErrorText(EFBIG))) << text.toStdString();
        EXPECT_EQ(lesen(file("gross.dxf")), QByteArray("alt"));
    }

    // A read-only folder: by its permissions for a user, and for root, who
    // writes into such folders, a file system mounted read-only.
    {
        const QString ro = file("ro");
        OwnFileSystem fs(ro);
        ASSERT_TRUE(QDir().exists(ro));
        ASSERT_TRUE(alteDatei(ro + "/page.dxf"));
        const bool root = ::getuid() == 0;
        if (root ? fs.makeReadOnly() : QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
            const QString text = grund(ro + "/page.dxf");
            EXPECT_TRUE(text.contains(sys::osErrorText(root ? EROFS : EACCES))) << text.toStdString();
            EXPECT_EQ(lesen(ro + "/page.dxf"), QByteArray("alt"));
            EXPECT_EQ(QDir(ro).entryList(QDir::Files | QDir::Hidden).size(), 1);
            QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A full disk.
    const QString voll = file("voll");
    OwnFileSystem fs(voll, "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "no file system of its own to fill";
    ASSERT_TRUE(alteDatei(voll + "/page.dxf"));
    const QString text = grund(voll + "/page.dxf");
    EXPECT_TRUE(text.contains(sys::osErrorText(ENOSPC))) << text.toStdString();
    EXPECT_EQ(lesen(voll + "/page.dxf"), QByteArray("alt"));
    EXPECT_EQ(QDir(voll).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CadTest, EachEntityKindSurvivesTheRoundTrip)
{
    ExportDoc x;
    x.doc->setActiveUCS(x.world);
    ModelSpace* ms = x.ms();
    LineEntity* l = ms->AddLine({1, 2, 0}, {3, 4, 0});
    l->setLinetype("ACAD_ISO02W100");
    l->setLineweight(15);
    LWPolylineEntity* pl = ms->AddLightWeightPolyline({0, 0, 5, 0, 5, 5});
    pl->Closed = true;
    pl->setColor(3);
    ms->AddArc({20, 20, 0}, 3, rad(45), rad(300))->setLineweight(211);
    CircleEntity* c = ms->AddCircle({30, 30, 0}, 2);
    ms->AddPoint({7, 8, 0});
    MTextEntity* t = ms->AddMText({40, 40, 0}, 30, "Sand, schluffig");
    t->setAttachmentPoint(5);
    t->setColor(11);
    // A rectangle with solid fill from its four edges, and a filled circle.
    std::vector<Point> r{{50, 50, 0}, {60, 50, 0}, {60, 55, 0}, {50, 55, 0}};
    QList<Entity*> edges;
    for (int i = 0; i < 4; ++i)
        edges << ms->AddLine(r[size_t(i)], r[size_t((i + 1) % 4)]);
    HatchEntity* h = ms->AddHatch(1, "SOLID", true);
    h->AppendOuterLoop(edges);
    h->setColor(1);
    h->Evaluate();
    HatchEntity* hc = ms->AddHatch(1, "SOLID", true);
    hc->AppendOuterLoop({c});
    hc->Evaluate();
    QJsonObject o = saveAndRead(*x.doc, file("kinds.dxf"));

    auto one = [&](const char* type) {
        auto l = entitiesOf(o, type);
        EXPECT_FALSE(l.isEmpty()) << type;
        return l.isEmpty() ? QJsonObject() : l[0];
    };
    QJsonObject jl = one("LINE");
    EXPECT_EQ(jl.value("start").toArray(), (QJsonArray{1.0, 2.0}));
    EXPECT_EQ(jl.value("linetype").toString(), "ACAD_ISO02W100");
    EXPECT_EQ(jl.value("lineweight").toInt(), 15);
    QJsonObject jp = one("LWPOLYLINE");
    EXPECT_TRUE(jp.value("closed").toBool());
    EXPECT_EQ(jp.value("points").toArray().size(), 3);
    EXPECT_EQ(jp.value("color").toInt(), 3);
    QJsonObject ja = one("ARC");
    EXPECT_NEAR(ja.value("start_angle").toDouble(), 45, 1e-9);
    EXPECT_NEAR(ja.value("end_angle").toDouble(), 300, 1e-9);
    EXPECT_EQ(ja.value("lineweight").toInt(), 211);
    EXPECT_DOUBLE_EQ(one("CIRCLE").value("radius").toDouble(), 2);
    EXPECT_EQ(one("POINT").value("location").toArray(), (QJsonArray{7.0, 8.0}));
    QJsonObject jt = one("MTEXT");
    EXPECT_EQ(jt.value("plain").toString(), "Sand, schluffig");
    EXPECT_EQ(jt.value("attachment").toInt(), 5);
    EXPECT_EQ(jt.value("color").toInt(), 11);
    EXPECT_DOUBLE_EQ(jt.value("width").toDouble(), 30);

    auto hatches = entitiesOf(o, "HATCH");
    ASSERT_EQ(hatches.size(), 2);
    EXPECT_EQ(hatches[0].value("pattern").toString(), "SOLID");
    EXPECT_EQ(hatches[0].value("solid").toInt(), 1);
    EXPECT_EQ(hatches[0].value("color").toInt(), 1);
    QJsonArray path = hatches[0].value("paths").toArray()[0].toArray();
    ASSERT_EQ(path.size(), 4);
    EXPECT_EQ(path[2].toObject().value("start").toArray(), (QJsonArray{60.0, 55.0}));
    QJsonArray circ = hatches[1].value("paths").toArray()[0].toArray();
    ASSERT_EQ(circ.size(), 1);
    EXPECT_EQ(circ[0].toObject().value("type").toString(), "arc");
    EXPECT_NEAR(circ[0].toObject().value("end_angle").toDouble() - circ[0].toObject().value("start_angle").toDouble(),
                360, 1e-9);

    // Mirrored with the page, the filled rectangle's boundary is reflected.
    x.finish();
    QJsonObject m = saveAndRead(*x.doc, file("kinds_mirrored.dxf"));
    QJsonArray mpath = entitiesOf(m, "HATCH")[0].value("paths").toArray()[0].toArray();
    ASSERT_EQ(mpath.size(), 4);
    for (const QJsonValue& e : mpath)
        EXPECT_LE(e.toObject().value("start").toArray()[1].toDouble(), -50);
}

TEST_F(CadTest, MTextKeepsSpecialCharacters)
{
    const QString cases[] = {
        QStringLiteral("C:\\Daten\\{Bohrung}"),
        QStringLiteral("E{t,1}D [kN/m²]"),
        QString::fromUtf8("Schluff, tonig, Grußform ä ö ü Ä ß ² ³ ° µ ± αβγΔΩ"),
        QStringLiteral("Zeile 1\nZeile 2"),
        QString::fromUtf8("ä").repeated(200) + QStringLiteral("{}\\"),
        // Special codes and carets stay as typed.
        QStringLiteral("%%c 20 %%d %%p 100%"),
        QStringLiteral("x^2 ^J ^ "),
        // Beyond 16 bits: mathematical alpha, a smiley, a CJK character.
        QString::fromUtf8("\U0001D6FC \U0001F600 \U00020000 €"),
    };
    Application app;
    Document* doc = app.Documents_Add();
    for (const QString& s : cases)
        doc->getModelSpace()->AddMText({0, 0, 0}, 50, s);
    QJsonObject o = saveAndRead(*doc, file("umlauts.dxf"));
    auto texts = entitiesOf(o, "MTEXT");
    ASSERT_EQ(texts.size(), int(std::size(cases)));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].value("plain").toString(), cases[i]) << i;
    QFile f(file("umlauts.dxf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains("C:\\\\Daten\\\\\\{Bohrung\\}"));
    // Latin-1 characters as their code page bytes, the others escaped.
    EXPECT_TRUE(raw.contains("Gru\xDF"
                             "form \xE4"));
    EXPECT_TRUE(raw.contains("\\U+03B1\\U+03B2"));
    EXPECT_TRUE(raw.contains("\\U+D83D\\U+DE00"));
}

TEST_F(CadTest, EveryDocumentStartsEmpty)
{
    Application app;
    Document* first = app.Documents_Add();
    first->getModelSpace()->AddLine({0, 0, 0}, {1, 1, 0});
    first->getLayers()->Add("BILD11");
    Document* second = app.Documents_Add();
    EXPECT_NE(first, second);
    EXPECT_EQ(app.ActiveDocument(), second);
    EXPECT_EQ(second->getModelSpace()->Count(), 0);
    EXPECT_EQ(second->getLayers()->Item(QStringLiteral("BILD11")), nullptr);
    EXPECT_EQ(first->getModelSpace()->Count(), 1);
}

TEST_F(CadTest, ShowWritesTheFileAndOpensIt)
{
    QStringList opened;
    sys::setOpenDocumentHook([&](const QString& p) {
        opened << p;
        return true;
    });
    Application app;
    app.ActiveDocument()->getModelSpace()->AddCircle({0, 0, 0}, 1);
    app.Show(file("hidden.dxf"));
    EXPECT_TRUE(opened.isEmpty()); // not visible: written only
    EXPECT_TRUE(QFileInfo::exists(file("hidden.dxf")));
    app.Visible = true;
    app.Show(file("shown.dxf"));
    EXPECT_EQ(opened, QStringList{file("shown.dxf")});
    EXPECT_THROW(app.Show(file("missing/shown.dxf")), vb::RuntimeError);
    EXPECT_EQ(opened.size(), 1);
    sys::setOpenDocumentHook({});
    EXPECT_EQ(entitiesOf(readBack(file("shown.dxf")), "CIRCLE").size(), 1);
}

TEST_F(CadTest, TablesAnswerLikeTheAutomationServer)
{
    Application app;
    Document* doc = app.ActiveDocument();
    // Layers and styles: Add returns the existing entry of that name.
    LayerRecord* l = doc->getLayers()->Add("BILD21");
    EXPECT_EQ(doc->getLayers()->Add("bild21"), l);
    TextStyle* s = doc->getTextStyles()->Add("GeoArial");
    EXPECT_EQ(doc->getTextStyles()->Add("GeoArial"), s);
    // A new drawing holds the continuous line type; the ISO ones are loaded.
    EXPECT_EQ(doc->getLinetypes()->Count(), 3);
    EXPECT_NE(doc->getLinetypes()->Item(QStringLiteral("Continuous")), nullptr);
    doc->getLinetypes()->Load("ACAD_ISO02W100", "acadiso.lin");
    EXPECT_EQ(doc->getLinetypes()->Count(), 4);
    // The same UCS name twice replaces the first.
    UCS* u = doc->getUserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "KELSTOR");
    EXPECT_TRUE(u->zDown());
    EXPECT_EQ(doc->getUserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "KELSTOR"), u);
    EXPECT_EQ(doc->getUserCoordinateSystems()->Count(), 1);
    // With KELSTOR active a text turned by a turns by -a in world terms;
    // Rotate also carries the insertion point about the base point.
    doc->setActiveUCS(u);
    MTextEntity* t = doc->getModelSpace()->AddMText({10, 0, 0}, 10, "x");
    t->Rotate({0, 0, 0}, rad(90));
    EXPECT_NEAR(t->Rotation, rad(270), 1e-12);
    EXPECT_NEAR(t->InsertionPoint.y, -10, 1e-12);
    doc->setActiveUCS(nullptr);
    t->Rotate({0, 0, 0}, rad(90));
    EXPECT_NEAR(t->Rotation, 0, 1e-12);

    // Lineweights from millimetres: the nearest step.
    struct {
        double mm;
        int code;
    } weights[] = {{0, 0},     {0.13, 13}, {0.25, 25}, {0.3, 30},  {0.5, 50},
                   {0.55, 53}, {1.0, 100}, {1.1, 106}, {3.0, 211}, {-1, 0}};
    for (auto& w : weights)
        EXPECT_EQ(nearestLineweight(w.mm), w.code) << w.mm;
}

TEST_F(CadTest, FailingCallsRaiseAndTouchNothing)
{
    Application app;
    Document* doc = app.ActiveDocument();
    ModelSpace* ms = doc->getModelSpace();
    LineEntity* l = ms->AddLine({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(raises([&] { l->setLineweight(7); }), errInvalidInput);
    EXPECT_EQ(raises([&] { l->setColor(257); }), errInvalidInput);
    EXPECT_EQ(raises([&] { l->setLinetype("ACAD_ISO12W100"); }), errKeyNotFound);
    EXPECT_EQ(raises([&] { l->setLayer("BILD99"); }), errKeyNotFound);
    EXPECT_EQ(raises([&] { doc->getLinetypes()->Load("ACAD_ISO99W100", "acadiso.lin"); }), errKeyNotFound);
    EXPECT_EQ(raises([&] { doc->getLinetypes()->Load("ACAD_ISO02W100", "other.lin"); }), vb::errFileNotFound);
    doc->getLinetypes()->Load("ACAD_ISO02W100", "acadiso.lin");
    EXPECT_EQ(raises([&] { doc->getLinetypes()->Load("ACAD_ISO02W100", "acadiso.lin"); }), errDuplicateRecord);
    EXPECT_EQ(raises([&] { ms->AddArc({0, 0, 0}, 0, 0, 1); }), errInvalidInput);
    EXPECT_EQ(raises([&] { ms->AddMText({0, 0, 0}, 1, "a")->setAttachmentPoint(10); }), errInvalidInput);
    // An open boundary makes no hatch loop.
    HatchEntity* h = ms->AddHatch(1, "SOLID", true);
    LineEntity* a = ms->AddLine({0, 0, 0}, {5, 0, 0});
    LineEntity* b = ms->AddLine({5, 0, 0}, {5, 5, 0});
    EXPECT_EQ(raises([&] { h->AppendOuterLoop({a, b}); }), errInvalidInput);
    EXPECT_TRUE(h->loops().isEmpty());
    // A triangle given in any order and direction closes.
    LineEntity* c = ms->AddLine({0, 0, 0}, {5, 5, 0});
    h->AppendOuterLoop({c, a, b});
    EXPECT_EQ(h->loops().size(), 1);
    // A deleted entity answers no more.
    l->Delete();
    EXPECT_EQ(raises([&] { l->setColor(1); }), errObjectErased);
    EXPECT_EQ(raises([&] { l->Mirror({0, 0, 0}, {1, 0, 0}); }), errObjectErased);

    // Saving where no file can be made raises.
    EXPECT_EQ(raises([&] { doc->SaveAs(file("missing/folder/page.dxf")); }), errFileWrite);
    // its description in the run's language
    for (bool english : {false, true}) {
        vb::setEnglish(english);
        QString text;
        try {
            doc->SaveAs(file("missing/folder/page.dxf"));
        } catch (const vb::RuntimeError& e) {
            text = e.description();
        }
        EXPECT_TRUE(text.startsWith(english ? QStringLiteral("The drawing could not be written to ")
                                            : QStringLiteral("Die Zeichnung konnte nicht geschrieben werden: ")))
            << text.toStdString();
    }
    vb::setEnglish(false);
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(raises([&] { doc->SaveAs(file("plain/page.dxf")); }), errFileWrite);
}

// Saving into a folder that cannot be written raises; an existing file of
// that name stays as it was.
TEST_F(CadTest, FailedSaveLeavesTheOldFile)
{
    if (::getuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Application app;
    Document* doc = app.ActiveDocument();
    doc->getModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
    const QString ro = file("ro");
    QDir().mkpath(ro);
    const QString target = ro + "/page.dxf";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_THROW(doc->SaveAs(target), vb::RuntimeError);
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("old"));
}

// A drawing with every kind, rendered by the reader's drawing add-on, to be
// looked at: <build>/gallery/cad/export.png.
TEST_F(CadTest, GalleryPicture)
{
    ExportDoc x;
    ModelSpace* ms = x.ms();
    // Frame and a plot box.
    std::vector<Point> frame{{10, 10, 0}, {287, 10, 0}, {287, 200, 0}, {10, 200, 0}};
    for (int i = 0; i < 4; ++i)
        ms->AddLine(frame[size_t(i)], frame[size_t((i + 1) % 4)])->setLineweight(50);
    const char* types[] = {"Continuous", "ACAD_ISO02W100", "ACAD_ISO07W100", "ACAD_ISO04W100", "ACAD_ISO12W100"};
    for (int i = 0; i < 5; ++i) {
        LineEntity* l = ms->AddLine({20, 30.0 + 10 * i, 0}, {120, 30.0 + 10 * i, 0});
        l->setLinetype(types[i]);
        l->setColor(i + 1);
        l->setLineweight(30);
        x.text(125, 30.0 + 10 * i, types[i], 0, 4);
    }
    // Arcs 0..90 and a full circle, texts at 30 and 45 degrees.
    x.ms()->AddArc({60, 120, 0}, 20, kPi, 1.5 * kPi)->setColor(1);
    x.ms()->AddLine({60, 120, 0}, {85, 120, 0});
    x.ms()->AddLine({60, 120, 0}, {60, 95, 0});
    x.text(60, 120, "Bogen 0..90", 0, 1);
    x.ms()->AddArc({120, 120, 0}, 10, kPi, 3 * kPi)->setColor(5);
    x.text(150, 150, "Text 30 Grad", 30, 7);
    x.text(150, 170, QString::fromUtf8("Beschriftung 45° ä ß µ αβ {x}"), 45, 7);
    // A filled rectangle and a filled circle.
    std::vector<Point> r{{200, 40, 0}, {260, 40, 0}, {260, 70, 0}, {200, 70, 0}};
    QList<Entity*> edges;
    for (int i = 0; i < 4; ++i)
        edges << ms->AddLine(r[size_t(i)], r[size_t((i + 1) % 4)]);
    HatchEntity* h = ms->AddHatch(1, "SOLID", true);
    h->AppendOuterLoop(edges);
    h->setColor(3);
    CircleEntity* c = ms->AddCircle({230, 120, 0}, 15);
    HatchEntity* hc = ms->AddHatch(1, "SOLID", true);
    hc->AppendOuterLoop({c});
    hc->setColor(140);
    x.text(230, 140, "hangs below", 0, 2);
    x.finish();

    const QString gallery = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath("../gallery/cad");
    QDir().mkpath(gallery);
    const QString png = gallery + "/export.png";
    QFile::remove(png);
    QJsonObject o = saveAndRead(*x.doc, gallery + "/export.dxf", png);
    EXPECT_GT(o.value("entities").toArray().size(), 20);
    EXPECT_GT(QFileInfo(png).size(), 10000);
}

// Numbers are written as %.15g writes them, whichever way the writer takes:
// coordinates with a few decimals, whole numbers, tiny and huge values, values
// with more digits than a millionth, values from single precision, values at
// the powers of ten and exact ties in the sixteenth digit (rounded to even).
// So many points are written in several pieces, which keep their order.
TEST_F(CadTest, NumbersAreWrittenWithFifteenSignificantDigits)
{
    std::vector<double> werte = {0,
                                 1,
                                 -1,
                                 12.5,
                                 4512398.5,
                                 -0.0001,
                                 0.0001,
                                 0.00009,
                                 1e-5,
                                 5e-13,
                                 999999999.999999,
                                 1e9,
                                 123456789012.25,
                                 1e15,
                                 1e16,
                                 -2.5e20,
                                 0.1 + 0.2,
                                 1.0 / 3,
                                 2.0 / 3 * 1e6,
                                 5732145.123456,
                                 -0.000123456789,
                                 3.14159265358979,
                                 1234567890123.125,
                                 1234567890123.375,
                                 -98765432109.8125,
                                 0.000244140625,
                                 999999999999999.9,
                                 99999999999999.99,
                                 9.999999999999999e-5,
                                 0.00010000000000000002};
    for (int p = -4; p <= 15; ++p) {
        const double z = std::pow(10.0, p);
        for (double w : {z, std::nextafter(z, 0.0), std::nextafter(z, 1e300)})
            werte.push_back(w);
    }
    std::mt19937_64 zufall(7);
    std::uniform_real_distribution<double> exponent(-6, 17);
    std::uniform_int_distribution<long long> ganz(-999999999999LL, 999999999999LL);
    std::uniform_real_distribution<double> reell(-1e7, 1e7);
    for (int i = 0; i < 5000; ++i) {
        werte.push_back(double(ganz(zufall)) / 1000);  // millimetres
        werte.push_back(reell(zufall));                // full precision
        werte.push_back(double(float(reell(zufall)))); // single precision
        werte.push_back(std::pow(10.0, exponent(zufall)));
    }
    Application app;
    Document* doc = app.Documents_Add();
    for (double w : werte)
        doc->getModelSpace()->AddPoint({w, 0, 0});
    const QList<QByteArray> zeilen = doc->dxf().split('\n');
    std::vector<QByteArray> xs;
    for (int i = 0; i + 1 < zeilen.size(); ++i)
        if (zeilen[i] == "AcDbPoint" && i + 2 < zeilen.size())
            xs.push_back(zeilen[i + 2].trimmed());
    ASSERT_EQ(xs.size(), werte.size());
    for (size_t i = 0; i < werte.size(); ++i) {
        const double w = std::abs(werte[i]) < 1e-12 ? 0 : werte[i];
        char erwartet[40];
        std::snprintf(erwartet, sizeof erwartet, "%.15g", w);
        EXPECT_EQ(xs[i].toStdString(), std::string(erwartet)) << "value #" << i;
    }
}

// The entities of a large drawing are written by several threads: a receiver
// that fails ends the writing with its own error, and the next writing is
// whole again, in order.
TEST_F(CadTest, AReceiverThatFailsEndsTheWritingAndTheNextIsWhole)
{
    Application app;
    Document* doc = app.Documents_Add();
    for (int i = 0; i < 20000; ++i)
        doc->getModelSpace()->AddLine({double(i), 0, 0}, {double(i), 1, 0});
    int teile = 0;
    EXPECT_THROW(doc->writeDxf([&teile](std::string_view) {
        if (++teile == 4)
            throw std::runtime_error("disk full");
    }),
                 std::runtime_error);
    EXPECT_EQ(teile, 4);

    QByteArray ganz;
    doc->writeDxf([&ganz](std::string_view teil) { ganz.append(teil.data(), qsizetype(teil.size())); });
    EXPECT_EQ(ganz, doc->dxf());
    EXPECT_EQ(ganz.count("\nLINE\n"), 20000);
    const qsizetype erste = ganz.indexOf("\n 10\n0\n"), letzte = ganz.indexOf("\n 10\n19999\n");
    EXPECT_GT(erste, 0);
    EXPECT_GT(letzte, erste);
}
