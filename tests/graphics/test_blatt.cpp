// Draws one A4 page that uses every drawing member (axes with labels, texts
// with markup and rotation, every joining form and mark, arcs crossing the
// border, ground hatching, level triangles, loads) under the header and footer
// of the output pages, to a PNG through the picture box and to a PDF through
// the printer, for a person to look at (build folder: bin/grafik_blatt.png,
// bin/grafik_blatt.pdf).

#include "GrafikFixture.h"
#include "PdfWoerter.h"

#include "graphics/VersionInfo.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/ui/FontObject.h"

#include <QFile>
#include <QImage>

namespace {

// The picture's place on the page, mm: between the header block (15 mm to
// about 34 mm) and the footer (from about 192 mm). Its own margins keep its
// ink some 7 mm below its top and 10 mm above its bottom edge.
constexpr float kLinks = 15, kOben = 34, kBreite = 267, kHoehe = 157;

vb::Variant liste(std::initializer_list<double> werte)
{
    vb::VariantList l;
    for (double w : werte)
        l.append(vb::Variant(float(w)));
    return vb::Variant(l);
}

ui::Rgb farbe(int r, int g, int b) { return ui::rgbColor(r, g, b); }

void kopfFuss(ui::DrawTarget& ziel)
{
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&ziel, &ziel);
    kf.BEARBEITER("Maier");
    kf.COPYRIGHT(graphics::kLegalCopyright);
    kf.EBOKFS(true);
    kf.KENNZEICHNUNG(vb::Variant("B1"));
    kf.DATUM(vb::dateSerial(2024, 3, 5));
    kf.KOMMENTAR("Erweiterung Schulzentrum");
    kf.SEITE(1);
    kf.SEITENANZAHL(1);
    kf.PROGRAMMIERER(graphics::kLegalTrademarks);
    kf.PROJEKT("TE0815.01");
    kf.UEBERSCHRIFT(graphics::kProductName);
    kf.UHRZEIT(vb::timeSerial(9, 5, 0));
    kf.KOPFFUSSZEILE();
}

// The picture: 0..200 by 0..100 world units.
void bildZeichnen(clsGRAFIK& g)
{
    g.EXDL(kLinks);
    g.EYDO(kOben);
    g.ELX(kBreite);
    g.ELY(kHoehe);
    g.ELXMIN(liste({0, 100, 200}));
    g.ELXDIFF(liste({200}));
    g.ELXIT(liste({20}));
    g.ELXGIT(liste({4}));
    g.ELXZL(liste({10}));
    g.ELYMIN(liste({0, 100}));
    g.ELYDIFF(liste({100}));
    g.ELYIT(liste({10}));
    g.ELYGIT(liste({2}));
    g.ELYZL(liste({5}));
    g.ETEXTX("Abstand [m]");
    g.ETEXTY("Höhe [m{h,1}2]");
    g.EYMOD(0);
    g.SKALEN(0);

    // texts with markup and rotation
    g.SCHRIFTEINSTELLUNGEN("Arial", 10, true, false, false, farbe(0, 0, 128));
    g.TEXT(5, 97, "Schlagzahl n{t,2}10 {c,176}C {g,1}a{g,1}b m{h,1}2 1.5E+03 {s,1}3 {s,1}5", 1);
    g.SCHRIFTEINSTELLUNGEN("Arial", 9);
    g.TEXT(193, 75, "gedreht 90", 1, 90, 1, 1);
    g.TEXT(150, 52, "gedreht 30 I{t,1}D", 1, 30);
    g.TEXT(100, 96, "zentriert", 1, 0, 1, 1);

    // every joining form, each closing onto an anchor point of its own, with
    // every symbol, numbers, labels and arrowheads
    for (int k = 0; k < 9; ++k) {
        g.LINIENEINSTELLUNGEN(int16_t(k % 5), 0.25f, farbe(0, 0, 0));
        g.EPTYP(int16_t(k));
        SingleFeld x, y;
        x.ReDim(-1, 4);
        y.ReDim(-1, 4);
        x(-1) = 4 + 22 * k;
        y(-1) = 20;
        for (int i = 0; i < 5; ++i) {
            x(i) = 6 + 22 * k + 3.5f * i;
            y(i) = 24 + 6 * (i % 3) + k;
        }
        g.POLYGON(x, y, -2, int16_t(k % 7), int16_t(k == 0 ? 2 : 0), QStringLiteral("F%1").arg(k), int16_t(k % 15),
                  int16_t(k % 7), true);
    }
    g.EPTYP(0);
    g.LINIENEINSTELLUNGEN(0, 0.35f, farbe(0, 128, 0));
    SingleFeld px{20, 60, 100, 140}, py{52, 70, 57, 75};
    g.POLYGON(px, py, 2, 6, -2, "parallel", 0, 3);

    // arcs crossing the border, with arrowheads and points at their ends
    g.LINIENEINSTELLUNGEN(0, 0.3f, farbe(255, 0, 0));
    g.KREIS(0, 60, 15);
    g.KREIS(100, 0, 15, 0, graphics::PI, 3);
    g.KREIS(200, 100, 25);
    g.KREIS(100, 64, 10, 0.5f, 4.0f, 4);
    g.KREIS(122, 64, 7, 0, 0, 0, true);

    // ground hatching, level triangles (2 mm, as the pages draw them), a load
    // diagram and section forces
    g.LINIENEINSTELLUNGEN(0, 0.2f, 0);
    g.GELAENDESCHRAFFUR(25, 86, 1.5f, 3, 0, 2);
    g.GELAENDESCHRAFFUR(55, 84, 1.5f, 3, 20, 2);
    for (int voll = 0; voll <= 3; ++voll) {
        float dh = 2 * g.bildsatz().MY;
        g.KOTENDREIECK(140 + 10 * voll, 88, dh, 0, int16_t(voll % 2), int16_t(voll));
    }
    SingleFeld lx{20, 70}, ly{5, 5};
    LastFeld p{};
    p[0][0] = 10;
    p[0][1] = 20;
    p[1][0] = 3;
    p[2][0] = 5;
    p[2][1] = 5;
    g.LASTFLAECHEN(lx, ly, p, 4);
    g.SCHNITTKRAFT(130, 12, 190, 12, 10, 1, 1);
    g.SCHNITTKRAFT(130, 4, 190, 4, 10, 2, 1);

    // a box filled in a colour, in page millimetres
    float x1, y1, x2, y2;
    g.KOORDTRANS(75, 76, x1, y1);
    g.KOORDTRANS(85, 82, x2, y2);
    g.LINIENEINSTELLUNGEN();
    g.LINIE(x1, y1, x2, y2, vb::Variant(int32_t(farbe(255, 220, 0))));
}

// The page as the output pages draw it: header and footer, then the picture.
void seiteZeichnen(ui::DrawTarget& ziel)
{
    kopfFuss(ziel);
    clsGRAFIK g;
    g.EOBJEKT(&ziel);
    bildZeichnen(g);
}

} // namespace

TEST_F(GrafikTest, PageWithHeaderAndFooterOnPictureBoxAndPrinter)
{
    g0(1, 0, 200, 0, 100, 20, 10, 10, 20, 1, 1, 0, 0);
    cnn->execute(QStringLiteral("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[SG],[FB],[WI],"
                                "[ARX],[ARY]) VALUES (1,11,0,1,110,86,'gespeicherter Text',8,12,0,0,2)"));

    // screen: A4 landscape at 96 dpi, in millimetres
    pic = std::make_unique<ui::PictureBox>();
    pic->resize(1123, 794);
    pic->setScaleMode(ui::vbMillimeters);
    seiteZeichnen(*pic);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    const QString png = QStringLiteral(VELDRANO_BIN_DIR "/grafik_blatt.png");
    QFile::remove(png);
    ASSERT_TRUE(pic->saveImage(png));
    const QImage bild(png);
    ASSERT_FALSE(bild.isNull());
    ASSERT_EQ(bild.size(), QSize(1123, 794));
    auto dunkel = [&](double l, double o, double r, double u) { // mm
        const double k = 56.7 / 15;
        int n = 0;
        for (int y = int(o * k); y < int(u * k); ++y)
            for (int x = int(l * k); x < int(r * k); ++x)
                n += qGray(bild.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(dunkel(15, 14, 45, 22), 50);                                                        // the title
    EXPECT_GT(dunkel(250, 14, 282, 22), 20);                                                      // the project
    EXPECT_GT(dunkel(15, 190, 45, 198), 20);                                                      // the editor
    EXPECT_GT(dunkel(kLinks + 20, kOben + 10, kLinks + kBreite - 10, kOben + kHoehe - 20), 2000); // the plot
    EXPECT_EQ(dunkel(0, 0, 14, 210), 0);                    // the left margin is free
    EXPECT_EQ(dunkel(0, kOben + 0.5, 297, kOben + 5), 0);   // header and picture stay apart
    EXPECT_EQ(dunkel(0, kOben + kHoehe - 10, 297, 192), 0); // picture and footer too

    // printer: the same page on the A4 sheet
    const QString pdf = QStringLiteral(VELDRANO_BIN_DIR "/grafik_blatt.pdf");
    QFile::remove(pdf);
    ui::Printer drucker;
    drucker.setOutputFileName(pdf);
    drucker.setScaleMode(ui::vbMillimeters);
    seiteZeichnen(drucker);
    drucker.EndDoc();
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    const auto ws = pdfWoerter(pdf);
    ASSERT_FALSE(ws.empty());
    const QString text = pdfText(ws);
    for (const char* s : {// header
                          "Veldrano", "Datensatz B1", "Erweiterung Schulzentrum", "Seite 1/1", "Projekt TE0815.01",
                          // footer
                          "Bearbeiter: Maier", "05.03.2024", "09:05", "Programmentwicklung: The Veldrano developers",
                          "© Veldrano-Entwickler",
                          // picture
                          "Schlagzahl", "zentriert", "gespeicherter Text", "Abstand [m]", "200"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in: " << text.toStdString();
    for (const Wort& w : ws)
        EXPECT_EQ(w.seite, 1) << w.text.toStdString(); // one page

    // Header above the picture, footer below it, the picture's texts inside.
    const auto titel = wort(ws, "Veldrano");
    const auto projekt = wort(ws, "TE0815.01");
    const auto kommentar = wort(ws, "Schulzentrum"); // the header's last line
    const auto bearbeiter = wort(ws, "Bearbeiter:");
    const auto achse = wort(ws, "Abstand");
    const auto notiz = wort(ws, "gespeicherter");
    ASSERT_TRUE(titel && projekt && kommentar && bearbeiter && achse && notiz);
    EXPECT_NEAR(titel->x0, 15, 1.5);
    EXPECT_NEAR(titel->y0, 15, 2);
    EXPECT_LT(titel->y1, kOben);
    EXPECT_LT(projekt->y1, kOben);
    EXPECT_LT(kommentar->y1, kOben);
    EXPECT_NEAR(projekt->x1, 297 - 15, 1.5);
    EXPECT_GT(bearbeiter->y0, kOben + kHoehe);
    EXPECT_NEAR(bearbeiter->y1, 210 - 15, 1.5);
    for (const auto& w : {*achse, *notiz}) {
        EXPECT_GT(w.y0, kOben) << w.text.toStdString();
        EXPECT_LT(w.y1, kOben + kHoehe) << w.text.toStdString();
        EXPECT_GT(w.x0, kLinks) << w.text.toStdString();
    }
}
