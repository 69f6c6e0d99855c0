#pragma once

// The section page on the sample project: a page window made on a test's
// own copy of the sample, with the main window's hooks answered by the test.

#include "SectionFixture.h"
#include "common/PageServices.h"
#include "graphics/PdfWoerter.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "platform/ui/Printer.h"
#include "sections/mdiSEITE2.h"

#include <QDir>
#include <QImage>
#include <QPointF>

#include <memory>

class SeiteTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        data::runState().PROJEKTSPFAD = QFileInfo(projektDir).absolutePath();
        data::runState().PROJEKT = QFileInfo(projektDir).fileName();
        data::runState().SPRACHE = 3;
        data::runState().DEZIMALPUNKT = QStringLiteral(",");
    }
    void TearDown() override
    {
        seite.reset();
        data::runState().DEZIMALPUNKT.clear();
        SectionTest::TearDown();
    }

    // Makes and loads the page (1000 x 700 px, the picture box at its place).
    mdiSEITE2& laden()
    {
        seite = std::make_unique<mdiSEITE2>(dienste);
        seite->resize(1000, 700);
        seite->Form_Load();
        return *seite;
    }
    const std::vector<ui::Primitive>& bild() const { return seite->picBILD21->primitives(); }
    // Texts drawn on the picture.
    QStringList texte() const
    {
        QStringList r;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }
    // Texts drawn on the window itself (header and footer).
    QStringList fensterTexte() const
    {
        QStringList r;
        for (const ui::Primitive& p : seite->primitives())
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }
    void sql(const QString& s) { cnn->execute(s); }
    void sql(const QString& s, const vb::VariantList& p) { cnn->execute(s, p); }

    // Record 5 "PRUEF", made the active one: section 0 runs 100 m due east
    // from (4512300, 5345800) at height 300; boreholes B1 .. Bn (labels the
    // borehole database knows, cycling through B1..B6) stand 10 m north of it
    // at stations 10, 20, ...; picture 21 shows 0..100 by 280..310 m.
    // Every borehole-log option off but the soil column; no numbering.
    void pruefDatensatz(int bohrungen)
    {
        sql(QStringLiteral("UPDATE [E1] SET [AKT]=false"));
        sql(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[KOM],[AKT]) VALUES (5,'PRUEF','Prüfschnitt',true)"));
        sql(QStringLiteral(
            "INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (5,0,0,'P-P',4512300,5345800,300)"));
        sql(QStringLiteral(
            "INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (5,0,1,'P-P',4512400,5345800,300)"));
        sql(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU],[SAKT],[BOSNR],[BOPKTNR]) VALUES (5,false,0,0,0)"));
        sql(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[MX],[MY],[MYMX],"
                           "[RL],[RR],[RO],[RU],[OX],[OY]) VALUES (5,21,0,100,280,310,0,0,0,20,10,10,12,1,1)"));
        sql(QStringLiteral("INSERT INTO [E9_1] ([ID],[BOKEN],[VV],[GWV],[PROV],[STSV],[TPV],[KVV],[BILDV],[FDV],"
                           "[PRV],[SYMBOLE],[FARBEN]) VALUES (5,1,0,0,0,0,0,0,0,0,0,0,1)"));
        for (int i = 0; i < bohrungen; ++i)
            bohrung(i, i, 10.0 * (i + 1));
    }
    // Borehole NR at station L of section 0 of record 5, projection I3.
    void bohrung(int i3, int nr, double L, double VP = 0, double VTH = 0)
    {
        const QString ken = QStringLiteral("B%1").arg(nr % 6 + 1);
        sql(QStringLiteral("INSERT INTO [E4] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (5,?,?,?,5345810,300)"),
            {vb::Variant(int16_t(nr)), vb::Variant(ken), vb::Variant(4512300.0 + L)});
        sql(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (5,?,0,0,0,?)"),
            {vb::Variant(int16_t(i3)), vb::Variant(int16_t(nr))});
        sql(QStringLiteral("INSERT INTO [A2] ([ID],[I3],[I1],[I2],[KENEL],[KENM],[VTH],[VTV],[VP]) "
                           "VALUES (5,?,0,0,0,?,?,0,?)"),
            {vb::Variant(int16_t(i3)), vb::Variant(ken), vb::Variant(VTH), vb::Variant(VP)});
    }
    // Page millimetres of a world point of the latest drawing.
    QPointF seitenpunkt(float X, float Y) const
    {
        float xp = 0, yp = 0;
        seite->BILDOBJEKT()->KOORDTRANS(X, Y, xp, yp);
        return {xp, yp};
    }

    std::unique_ptr<mdiSEITE2> seite;
    FakePageServices dienste;
    std::vector<int>& panels = dienste.panels;
    int& beendet = dienste.quits;
};
