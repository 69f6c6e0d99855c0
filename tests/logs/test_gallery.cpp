// The log gallery: every borehole of the sample project (with the showcase
// boreholes B7 and B8) drawn as a full log with its side columns, in natural
// colours and in ÖNORM group colours, with a fixed random start, to PNG
// through the picture box and to PDF through the printer, for a person to
// look at: <build>/gallery/logs/B1_natur.png, B1_oenorm.png, ..., logs.pdf.

#include "LogFixture.h"
#include "VollesProfil.h"

#include "graphics/PdfWoerter.h"
#include "platform/ui/Printer.h"

#include <QDir>
#include <QImage>

namespace {

struct Bohrung {
    int32_t id = 0;
    QString ken;
    float h = 0, rok = 0, tiefe = 0;
    int schichten = 0;
};

// The picture of one log, world x in paper mm from the soil column, world y
// in heights: from 105 mm left of the column, 34 mm of room above the ground
// for the legend block and the column headings.
constexpr float kLinks = -105, kOben = 34, kUnten = 12;
constexpr int16_t kSG = 6;

// 1:100, deeper logs 1:200; the showcase B7 with its long descriptions 1:50
// on the screen.
float massstab(const Bohrung& b, bool papier = false)
{
    if (b.ken == QLatin1String("B7") && !papier)
        return 0.05f;
    return b.tiefe <= 14.5f ? 0.1f : 0.2f;
}

bool allesZeigen(const Bohrung& b) { return b.ken == QLatin1String("B7"); }

// Paper mm from the ground line down to below the column and its
// descriptions (each at least one description block high).
float logHoehe(const Bohrung& b, float my)
{
    const float block = 0.4f * kSG * (allesZeigen(b) ? 3.7f : 1.7f);
    return std::max(b.tiefe / my, b.schichten * block);
}

// One borehole's full log on a prepared surface: the soil column, the side
// columns, the legend block and a caption.
void logZeichnen(clsBILD& flaeche, const Bohrung& b, int16_t farben, uint32_t start)
{
    clsPROFIL p;
    p.zufallsStart(start);
    p.EclsBILD(&flaeche);
    p.EH(b.h);
    p.ETAV(false);
    p.EOPTH(false);
    p.EYB(b.h);
    p.EROK(b.rok);

    // The showcase borehole B7 shows every option of the soil column too:
    // unit numbers with their legend, remarks, colour names, state marks.
    vollesprofil::Optionen o;
    o.farben = farben;
    if (allesZeigen(b)) {
        o.buv = o.bemv = o.bfv = o.bzsv = 1;
        p.ELBU(vb::Variant(vb::VariantList{"Deckschicht", "Hangschutt", "Talfüllung", "", "Auffüllung"}));
    }
    vollesprofil::Zugriffe dat(b.id);
    int16_t sg = kSG;
    vollesprofil::zeichnen(p, dat, o, sg);
    p.BESCHRIFTUNG(dat["E1"], 0, farben, sg, 180, -95.0f, b.h + (kOben - 4) * p.MY());

    flaeche.SCHRIFTEINSTELLUNGEN(QString(), 10, true);
    flaeche.TEXT(100, b.h + (kOben - 4) * p.MY(),
                 QStringLiteral("Bohrung %1 (%2)").arg(b.ken, farben == 1 ? "natürliche Farben" : "Farben nach ÖNORM"),
                 1);
}

} // namespace

class LogGallery : public LogTest {
protected:
    QList<Bohrung> bohrungen()
    {
        QList<Bohrung> r;
        db::Recordset rs;
        rs.open(QStringLiteral(
                    "SELECT [ID],[KEN],[H],[ROK],(SELECT MAX([TUKS]) FROM [E2] WHERE [E2].[ID]=[E1].[ID]), "
                    "(SELECT COUNT(*) FROM [E2] WHERE [E2].[ID]=[E1].[ID]) FROM [E1] WHERE [ID]<>0 ORDER BY [ID]"),
                teskaro());
        for (; !rs.isEOF(); rs.MoveNext())
            r.append({rs.field(0).toLong(), rs.field(1).toString(), rs.field(2).toSingle(), rs.field(3).toSingle(),
                      rs.field(4).toSingle(), rs.field(5).toLong()});
        return r;
    }

    // The G0 row of the log picture: breite x hoehe mm from world x xmin.
    void bildsatz(const Bohrung& b, float xmin, float breite, float hoehe, bool papier = false)
    {
        const float my = massstab(b, papier);
        const float ymax = b.h + kOben * my;
        cnn->execute(QStringLiteral("DELETE FROM [G0] WHERE [IDOBJEKT]=%1").arg(kBild));
        cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],"
                                    "[RU],[OX],[OY],[MX],[MY],[MYMX]) VALUES (1,?,?,?,?,?,0,0,0,0,1,1,1,?,0)"),
                     {vb::Variant(kBild), vb::Variant(xmin), vb::Variant(xmin + breite), vb::Variant(ymax - hoehe * my),
                      vb::Variant(ymax), vb::Variant(my)});
    }

    static float hoehe(const Bohrung& b, bool papier = false)
    {
        return kOben + logHoehe(b, massstab(b, papier)) + kUnten;
    }
};

TEST_F(LogGallery, EveryBoreholeAsAFullLogToPngAndPdf)
{
    const QString ordner = QStringLiteral(VELDRANO_BIN_DIR "/../gallery/logs");
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QList<Bohrung> alle = bohrungen();
    ASSERT_EQ(alle.size(), 8);
    constexpr float kBreite = 520;

    // Screen: one picture per borehole and colour mode.
    for (const Bohrung& b : alle) {
        for (int16_t farben : {int16_t(1), int16_t(2)}) {
            const float hoeheMm = hoehe(b);
            bildsatz(b, kLinks, kBreite, hoeheMm);
            neuesBild(kBreite, hoeheMm);
            logZeichnen(*bild, b, farben, kStart);
            EXPECT_TRUE(boxen.boxes.isEmpty()) << b.ken.toStdString() << ": " << boxen.summary().toStdString();
            boxen.boxes.clear();

            const QString png = ordner + QStringLiteral("/%1_%2.png").arg(b.ken, farben == 1 ? "natur" : "oenorm");
            QFile::remove(png);
            ASSERT_TRUE(pic->saveImage(png));
            const QImage img(png);
            ASSERT_FALSE(img.isNull());
            // Ink in the soil column (5 mm wide from x 0) over its depth, and
            // colour there: the boxes are filled.
            const double k = 56.7 / 15;
            int dunkel = 0, bunt = 0;
            for (int y = int((kOben + 1) * k); y < int((kOben + b.tiefe / massstab(b) - 1) * k); ++y)
                for (int x = int((-kLinks + 0.3) * k); x < int((-kLinks + 4.7) * k); ++x) {
                    const QRgb c = img.pixel(x, y);
                    dunkel += qGray(c) < 110;
                    bunt += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
                }
            EXPECT_GT(dunkel, 20) << png.toStdString();
            EXPECT_GT(bunt, 200) << png.toStdString();
        }
    }

    // Printer: each log over two A4 landscape sheets (the soil column with
    // the columns left of it and the first ones right of it, then the rest).
    const QString pdf = ordner + QStringLiteral("/logs.pdf");
    QFile::remove(pdf);
    {
        ui::Printer drucker;
        drucker.setOutputFileName(pdf);
        drucker.setScaleMode(ui::vbMillimeters);
        bool erste = true;
        for (const Bohrung& b : alle) {
            for (float xmin : {kLinks, kLinks + 267}) {
                if (!erste)
                    drucker.NewPage();
                erste = false;
                const float hoeheMm = std::min(hoehe(b, true), 200.0f);
                bildsatz(b, xmin, 267, hoeheMm, true);
                clsGRAFIK g;
                g.EIDOBJEKT(kBild);
                g.EOBJEKT(&drucker);
                g.EXDL(15);
                g.EYDO(5);
                surface(g, 267, hoeheMm);
                logZeichnen(g, b, 2, kStart);
            }
        }
        drucker.EndDoc();
    }
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    const auto ws = pdfWoerter(pdf);
    ASSERT_FALSE(ws.empty());
    int seiten = 0;
    for (const Wort& w : ws)
        seiten = std::max(seiten, w.seite);
    EXPECT_EQ(seiten, 2 * alle.size());
    const QString text = pdfText(ws);
    for (const char* s : {"Bohrung B1", "Bohrung B8", "312.25", "Mu", "[m]", "Lokales Koordinatensystem",
                          "Geodätisches Koordinatensystem", "Maßstab 1: 100", "Maßstab 1: 200", "Farben nach ÖNORM"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}
