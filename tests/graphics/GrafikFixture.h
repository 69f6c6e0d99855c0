#pragma once

#include "BoxLog.h"

#include "data/RunState.h"
#include "data/Schema.h"
#include "graphics/clsGRAFIK.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A project database with one active record and a picture box in
// millimetres, for drawing through clsGRAFIK.
class GrafikTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pfad = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        data::createDatabase(pfad, data::DbKind::Project);
        cnn = std::make_unique<db::Connection>();
        cnn->open(pfad);
        data::runState().cnnX = cnn.get();
        cnn->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (1,'A',true)"));
    }
    void TearDown() override
    {
        data::runState().cnnX = nullptr;
        bild.reset();
        pic.reset();
        cnn.reset();
    }

    // A G0 row of picture 11 for record id.
    void g0(int id, float xmin, float xmax, float ymin, float ymax, float rl, float rr, float ro, float ru, int ox = 1,
            int oy = 1, float mx = 0, float my = 0, float mymx = 0, int idobjekt = 11)
    {
        cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],"
                                    "[RU],[OX],[OY],[MX],[MY],[MYMX]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {vb::Variant(int32_t(id)), vb::Variant(int16_t(idobjekt)), vb::Variant(xmin), vb::Variant(xmax),
                      vb::Variant(ymin), vb::Variant(ymax), vb::Variant(rl), vb::Variant(rr), vb::Variant(ro),
                      vb::Variant(ru), vb::Variant(int16_t(ox)), vb::Variant(int16_t(oy)), vb::Variant(mx),
                      vb::Variant(my), vb::Variant(mymx)});
    }

    vb::Variant g0Wert(const QString& spalte, int id = 1, int idobjekt = 11)
    {
        db::Recordset rs;
        rs.open(
            QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=%2 AND [IDOBJEKT]=%3").arg(spalte).arg(id).arg(idobjekt),
            *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }

    // A picture box of about breite x hoehe millimetres, in millimetre scale,
    // bound to a new surface.
    clsGRAFIK& flaeche(double breiteMm = 110, double hoeheMm = 100)
    {
        pic = std::make_unique<ui::PictureBox>();
        pic->resize(int(std::lround(breiteMm * 56.7 / 15)), int(std::lround(hoeheMm * 56.7 / 15)));
        pic->setScaleMode(ui::vbMillimeters);
        bild = std::make_unique<clsGRAFIK>();
        bild->EOBJEKT(pic.get());
        return *bild;
    }

    // Sets the picture to exactly the given size (the box's size in whole
    // pixels differs a little), without axes and without axis tables, so
    // that the stored window stays as it is.
    void groesse(float elx, float ely)
    {
        bild->ELX(elx);
        bild->ELY(ely);
        bild->ELXMIN(vb::Variant());
        bild->ELYMIN(vb::Variant());
        bild->EAXEX(0);
        bild->EAXEY(0);
    }
    void einrichten(float elx, float ely, int16_t nr = 0)
    {
        groesse(elx, ely);
        bild->SKALEN(nr);
    }

    const std::vector<ui::Primitive>& prims() const { return pic->primitives(); }
    std::vector<ui::Primitive> nur(ui::Primitive::Kind k) const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : pic->primitives())
            if (p.kind == k)
                r.push_back(p);
        return r;
    }
    void leeren() { pic->Cls(); }

    QTemporaryDir dir;
    QString pfad;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<ui::PictureBox> pic;
    std::unique_ptr<clsGRAFIK> bild;
    BoxLog boxen;
};
