// Draws one sheet that uses every drawing member, to a PNG through the
// picture box and to a PDF through the printer, for a person to look at
// (build folder: bin/grafik_blatt.png, bin/grafik_blatt.pdf).

#include "GrafikFixture.h"

#include "platform/ui/FontObject.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

vb::Variant liste(std::initializer_list<double> werte)
{
    vb::VariantList l;
    for (double w : werte)
        l.append(vb::Variant(float(w)));
    return vb::Variant(l);
}

ui::Rgb farbe(int r, int g, int b) { return ui::rgbColor(r, g, b); }

// The picture: 0..200 by 0..100 world units on a 277 x 190 mm picture.
void blattZeichnen(clsGRAFIK& g, float exdl, float eydo)
{
    g.EXDL(exdl);
    g.EYDO(eydo);
    g.ELX(277);
    g.ELY(190);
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
    g.TEXT(5, 95, "Schlagzahl n{t,2}10 {c,176}C {g,1}a{g,1}b m{h,1}2 1.5E+03 {s,1}3 {s,1}5", 1);
    g.SCHRIFTEINSTELLUNGEN("Arial", 9);
    g.TEXT(190, 50, "gedreht 90", 1, 90, 1, 1);
    g.TEXT(150, 10, "gedreht 30 I{t,1}D", 1, 30);
    g.TEXT(100, 90, "zentriert", 1, 0, 1, 1);

    // every joining form, with marks
    const int16_t formen[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int k = 0; k < 9; ++k) {
        g.LINIENEINSTELLUNGEN(int16_t(k % 5), 0.25f, farbe(0, 0, 0));
        g.EPTYP(formen[k]);
        SingleFeld x, y;
        x.ReDim(0, 4);
        y.ReDim(0, 4);
        for (int i = 0; i < 5; ++i) {
            x(i) = 5 + 22 * k + 4 * i;
            y(i) = 20 + 8 * (i % 3) + k;
        }
        g.POLYGON(x, y, -2, int16_t(k % 7), int16_t(k == 0 ? 2 : 0), QStringLiteral("F%1").arg(k), int16_t(k % 15),
                  int16_t(k % 7), true);
    }
    g.EPTYP(0);
    g.LINIENEINSTELLUNGEN(0, 0.35f, farbe(0, 128, 0));
    SingleFeld px{20, 60, 100, 140}, py{50, 70, 55, 75};
    g.POLYGON(px, py, 2, 6, -2, "parallel", 0, 3);

    // arcs crossing the border, with marks
    g.LINIENEINSTELLUNGEN(0, 0.3f, farbe(255, 0, 0));
    g.KREIS(0, 50, 20);
    g.KREIS(100, 0, 30, 0, grafik::PI, 3);
    g.KREIS(200, 100, 40);
    g.KREIS(100, 60, 12, 0.5f, 4.0f, 4);
    g.KREIS(120, 60, 8, 0, 0, 0, true);

    // ground hatching, level triangles, load diagram, section force
    g.LINIENEINSTELLUNGEN(0, 0.2f, 0);
    g.GELAENDESCHRAFFUR(30, 85, 1.5f, 3, 0, 2);
    g.GELAENDESCHRAFFUR(70, 85, 1.5f, 3, 20, 2);
    float dh = 4;
    g.KOTENDREIECK(150, 85, dh, 0, 1, 3);
    dh = 4;
    g.KOTENDREIECK(170, 85, dh, 0, 0, 1);
    SingleFeld lx{120, 180}, ly{30, 30};
    LastFeld p{};
    p[0][0] = 10;
    p[0][1] = 20;
    p[1][0] = 3;
    p[2][0] = 5;
    p[2][1] = 5;
    g.LASTFLAECHEN(lx, ly, p, 4);
    g.SCHNITTKRAFT(120, 15, 180, 15, 10, 1, 1);
    g.SCHNITTKRAFT(120, 8, 180, 8, 10, 2, 1);
    g.LINIENEINSTELLUNGEN();
    g.LINIE(0, 0, 20, 20, vb::Variant(int32_t(farbe(255, 255, 0))));
}

} // namespace

TEST_F(GrafikTest, SheetOnPictureBoxAndPrinter)
{
    g0(1, 0, 200, 0, 100, 20, 10, 10, 20, 1, 1, 0, 0);
    cnn->execute(QStringLiteral("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[SG],[FB],[WI],"
                                "[ARX],[ARY]) VALUES (1,11,0,1,10,5,'gespeicherter Text',8,12,0,0,2)"));

    // screen
    flaeche(277, 190);
    blattZeichnen(*bild, 0, 0);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    const QString png = QStringLiteral(VELDRANO_BIN_DIR "/grafik_blatt.png");
    ASSERT_TRUE(pic->saveImage(png));
    QImage bildDatei(png);
    ASSERT_FALSE(bildDatei.isNull());
    EXPECT_EQ(bildDatei.width(), pic->width());
    int dunkel = 0;
    for (int y = 0; y < bildDatei.height(); y += 2)
        for (int x = 0; x < bildDatei.width(); x += 2)
            dunkel += qGray(bildDatei.pixel(x, y)) < 128;
    EXPECT_GT(dunkel, 1000);

    // printer: the picture placed on the A4 sheet
    const QString pdf = QStringLiteral(VELDRANO_BIN_DIR "/grafik_blatt.pdf");
    QFile::remove(pdf);
    ui::Printer drucker;
    drucker.setOutputFileName(pdf);
    drucker.setScaleMode(ui::vbMillimeters);
    clsGRAFIK p;
    p.EOBJEKT(&drucker);
    blattZeichnen(p, 10, 10);
    drucker.EndDoc();
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString inhalt = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(inhalt.contains(QStringLiteral("Schlagzahl"))) << inhalt.toStdString();
    EXPECT_TRUE(inhalt.contains(QStringLiteral("gespeicherter Text")));
    EXPECT_TRUE(inhalt.contains(QStringLiteral("Abstand [m]")));
    EXPECT_TRUE(inhalt.contains(QStringLiteral("200")));
}
