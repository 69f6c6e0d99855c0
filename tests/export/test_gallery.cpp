// The exported site plan and section page of the sample record, rendered by
// the reader's drawing add-on, beside the screen pictures of the same pages:
// <build>/gallery/cad_export/, to be looked at.

#include "ExportFixture.h"

#include "platform/ui/PictureBox.h"

TEST_F(ExportTest, GalleryOfExportedPagesBesideTheirScreenPictures)
{
    seitenZeigen();
    const QString ziel = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(QStringLiteral("../gallery/cad_export"));
    ASSERT_TRUE(QDir().mkpath(ziel));
    struct Fall {
        const char* seite;
        const char* name;
        Wahl wahl;
    };
    const Fall faelle[] = {{"mdiSEITE1", "lageplan", Wahl::Ja},
                           {"mdiSEITE2", "schnitt", Wahl::Ja},
                           {"mdiSEITE2", "schnitt_sichtbar", Wahl::Nein}};
    for (const Fall& f : faelle) {
        const QString basis = QDir(ziel).filePath(QString::fromLatin1(f.name));
        const QString dxf = basis + QStringLiteral(".dxf");
        QFile::remove(dxf);
        aktivieren(QString::fromLatin1(f.seite));
        exportieren(f.wahl, dxf);
        ASSERT_TRUE(QFile::exists(dxf)) << f.name;
        const QJsonObject o = dxfLesen(dxf, basis + QStringLiteral("_cad.png"));
        EXPECT_GT(entitaeten(o).size(), 50) << f.name;
        EXPECT_TRUE(QFile::exists(basis + QStringLiteral("_cad.png")));
        // The screen picture of the same page, as the page shows it now.
        ui::PictureBox* bild = nullptr;
        if (auto* p = seite<mdiSEITE1>(QString::fromLatin1(f.seite)))
            bild = p->picBILD11;
        else if (auto* p = seite<mdiSEITE2>(QString::fromLatin1(f.seite)))
            bild = p->picBILD21;
        ASSERT_NE(bild, nullptr);
        EXPECT_TRUE(bild->saveImage(basis + QStringLiteral("_bildschirm.png")));
    }
}
