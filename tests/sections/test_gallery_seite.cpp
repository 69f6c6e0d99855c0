// The section page of each sample record drawn to PNG and PDF under the
// build folder (gallery/sections), with the stored display options, with
// every option on, and with the logs' side columns off, for looking at.

#include "test_seite_fixture.h"

#include "sections/clsBERECHNEN.h"

#include <QDir>

namespace {

// mkpath also creates missing parent folders and accepts one that exists, so a rerun writes to the
// same place.
QString gallery()
{
    const QString d = QStringLiteral(VELDRANO_BIN_DIR "/../gallery/sections");
    QDir().mkpath(d);
    return QDir(d).absolutePath();
}

} // namespace

TEST_F(SeiteTest, GallerySectionPages)
{
    struct Blatt {
        int id;
        int sakt;
        QString name;
    };
    const Blatt blaetter[] = {
        {1, 0, QStringLiteral("GESAMT_A-A")}, {1, 1, QStringLiteral("GESAMT_B-B")}, {2, 0, QStringLiteral("NORD_C-C")}};
    const QString ziel = gallery();
    // The order matters because the passes change the same database: "standard" has to run before
    // any option is touched, and "schichten" starts from what "alle" switched on, turning off the
    // side columns but leaving FARBEN at 2.
    for (const QString& art : {QStringLiteral("standard"), QStringLiteral("alle"), QStringLiteral("schichten")}) {
        const bool alle = art == QLatin1String("alle");
        if (art == QLatin1String("schichten"))
            sql(QStringLiteral("UPDATE [E9_1] SET [VV]=0,[GWV]=0,[PROV]=0,[STSV]=0,[TPV]=0,[KVV]=0,[BILDV]=0,"
                               "[FDV]=0,[PRV]=0"));
        if (alle) {
            sql(QStringLiteral("UPDATE [E9_1] SET [BOKEN]=1,[VV]=1,[GWV]=1,[PROV]=1,[STSV]=1,[TPV]=1,[KVV]=1,"
                               "[BILDV]=1,[FDV]=1,[PRV]=1,[FARBEN]=2"));
            sql(QStringLiteral("UPDATE [E9_2] SET [BOKEN]=1,[BODAT]=1"));
            sql(QStringLiteral("UPDATE [E9_3] SET [BOKEN]=1,[BODAT]=1,[BOHINC]=1,[BOVINC]=1"));
            sql(QStringLiteral("UPDATE [E9_4] SET [BOKEN]=1,[BODAT]=1,[BOHH]=1,[BOWM]=1"));
            sql(QStringLiteral("UPDATE [E9_5] SET [BODAT]=1,[BOMS]=1"));
            sql(QStringLiteral("UPDATE [A1] SET [BOSNR]=1,[BOPKTNR]=1"));
            sql(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU],[SAKT],[BOSNR],[BOPKTNR]) "
                               "SELECT 3,false,0,1,1 WHERE NOT EXISTS (SELECT 1 FROM [A1] WHERE [ID]=3)"));
        }
        for (const Blatt& b : blaetter) {
            SCOPED_TRACE(b.name.toStdString());
            // Each row gets the result of the comparison, so one statement makes this record the
            // active one and clears the others.
            sql(QStringLiteral("UPDATE [E1] SET [AKT]=([ID]=%1)").arg(b.id));
            sql(QStringLiteral("UPDATE [A1] SET [SAKT]=%1 WHERE [ID]=%2").arg(b.sakt).arg(b.id));
            // Record 2 waits for its evaluation, as the main window runs it before the pages.
            if (anzahl(QStringLiteral("[A2] WHERE [ID]=%1").arg(b.id)) == 0) {
                // BERECHNUNG takes no record number, so AKT has to be set before it runs. Later
                // passes find the rows and skip this.
                ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
            }
            seite = std::make_unique<mdiSEITE2>(dienste);
            // 297 mm / 25.4 * 96 gives 1122.5 pixels and 210 mm gives 793.7, both rounded up.
            seite->resize(1123, 794); // A4 landscape at 96 dpi
            seite->Form_Load();
            ASSERT_FALSE(texte().isEmpty());
            const QString stamm = ziel + u'/' + b.name + u'_' + art;
            EXPECT_TRUE(seite->grab().save(stamm + QStringLiteral(".png")));
            // The file name belongs to the printer, not to the page, so it has to be set before
            // DRUCKEN.
            ui::printer().setOutputFileName(stamm + QStringLiteral(".pdf"));
            seite->DRUCKEN();
            EXPECT_TRUE(QFileInfo::exists(stamm + QStringLiteral(".pdf")));
            // A file that merely exists could be blank; finding this word shows that text reached
            // the PDF.
            EXPECT_TRUE(wort(pdfWoerter(stamm + QStringLiteral(".pdf")), QStringLiteral("L-Skala")));
        }
    }
}
