// The site plan of every sample record, as a picture and as a printed sheet,
// under <build>/gallery/plan/ to be looked at.

#include "PlanFixture.h"

#include "graphics/PdfWoerter.h"
#include "platform/ui/Printer.h"

#include <QDir>
#include <QPixmap>

namespace {

class SitePlanGallery : public PlanTest {};

TEST_F(SitePlanGallery, SitePlanOfEverySampleRecord)
{
    const QString ziel = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(QStringLiteral("../gallery/plan"));
    ASSERT_TRUE(QDir().mkpath(ziel));
    // Record 3 was never evaluated: it gets its first evaluation here.
    sql(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (3,true)"));
    struct Fall {
        int id;
        const char* name;
        bool fenster; // the record's window with reductions, as the settings dialog stores it
    } faelle[] = {{1, "1_GESAMT", false},
                  {2, "2_NORD", false},
                  {2, "2_NORD_fenster", true},
                  {3, "3_LAGEPLAN", false},
                  {3, "3_LAGEPLAN_fenster", true}};
    for (const Fall& f : faelle) {
        aktiv(f.id);
        if (f.fenster)
            sql(QStringLiteral("UPDATE [A1] SET [BONEU]=false WHERE [ID]=%1").arg(f.id));
        if (f.fenster)
            sql(QStringLiteral("UPDATE [G0] SET [XMIN]=4512290, [XMAX]=4512440, [YMIN]=5345740, [YMAX]=5345860, "
                               "[ZMIN]=4512000, [ZMAX]=5345000, [MX]=0, [MY]=0 WHERE [ID]=%1 AND [IDOBJEKT]=11")
                    .arg(f.id));
        laden();
        ASSERT_NE(seite->BILDOBJEKT(), nullptr) << f.name;
        const QString basis = ziel + u'/' + QString::fromLatin1(f.name);
        EXPECT_TRUE(seite->picBILD11->saveImage(basis + QStringLiteral("_bild.png")));
        EXPECT_TRUE(seite->grab().save(basis + QStringLiteral("_seite.png")));
        ui::printer().setOutputFileName(basis + QStringLiteral(".pdf"));
        seite->DRUCKEN();
        const auto w = pdfWoerter(basis + QStringLiteral(".pdf"));
        EXPECT_TRUE(wort(w, QStringLiteral("Punktnummer"))) << f.name;
        EXPECT_FALSE(bild().empty());
    }
}

} // namespace
