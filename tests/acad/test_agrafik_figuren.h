#pragma once

// A CAD surface on a small project (one active record, picture 21 with a
// plot box from x 20 to 180 and y 10 to 120 on a 200 x 130 mm picture,
// world 0..160 x 0..110, one world unit per mm), bound to a fresh document
// with the coordinate system "KELSTOR" active, as the export run prepares
// it. `lesen` finishes the page as the run does (every entity mirrored about
// the x axis, the originals deleted), writes the DXF file and reads it back
// with ezdxf.

#include "acad/clsAGRAFIK.h"

#include "common/DxfLesen.h"
#include "common/Responder.h"
#include "data/RunState.h"
#include "data/Schema.h"
#include "platform/cad/Cad.h"
#include "platform/db/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class FigurenTest : public ::testing::Test {
public:
    static QList<QJsonObject> von(const QJsonObject& o, const QString& typ)
    {
        QList<QJsonObject> r;
        for (const QJsonValue& v : o.value("entities").toArray())
            if (v.toObject().value("type").toString() == typ)
                r << v.toObject();
        return r;
    }

protected:
    static constexpr float kLinks = 20, kRechts = 180, kOben = 10, kUnten = 120;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString pfad = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        data::createDatabase(pfad, data::DbKind::Project);
        cnn = std::make_unique<db::Connection>();
        cnn->open(pfad);
        data::runState().cnnX = cnn.get();
        cnn->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (1,'A',true)"));
        cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],[RU],"
                                    "[OX],[OY],[MX],[MY],[MYMX]) VALUES (1,21,0,160,0,110,20,20,10,10,1,1,1,1,0)"));
    }
    void TearDown() override
    {
        s.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // A new document and a surface bound to it, scaled, with nothing drawn yet.
    clsAGRAFIK& flaeche(bool bogr = true, int ox = 1, int oy = 1)
    {
        cnn->execute(QStringLiteral("UPDATE [G0] SET [OX]=%1, [OY]=%2").arg(ox).arg(oy));
        doc = app.Documents_Add();
        welt = doc->ActiveUCS();
        doc->setActiveUCS(doc->getUserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "KELSTOR"));
        s = std::make_unique<clsAGRAFIK>();
        s->EIDOBJEKT(21);
        s->EBOGRENZEN(bogr);
        s->EOBJEKT(doc);
        s->EXDL(0);
        s->EYDO(0);
        s->ELX(200);
        s->ELY(130);
        s->EAXEX(0);
        s->EAXEY(0);
        s->ELXMIN(vb::Variant());
        s->ELYMIN(vb::Variant());
        s->SKALEN(0);
        std::vector<cad::Entity*> alle(doc->getModelSpace()->items());
        for (cad::Entity* e : alle)
            e->Delete();
        return *s;
    }
    cad::ModelSpace* ms() const { return doc->getModelSpace(); }

    QJsonObject lesen(const QString& name = QStringLiteral("bild"), const QString& png = {})
    {
        std::vector<cad::Entity*> alle(ms()->items());
        for (cad::Entity* e : alle)
            e->Mirror({0, 0, 0}, {1, 0, 0})->Update();
        for (cad::Entity* e : alle)
            e->Delete();
        doc->setActiveUCS(welt);
        const QString pfad = dir.filePath(name + QStringLiteral(".dxf"));
        doc->SaveAs(pfad);
        return dxfLesen(pfad, png);
    }

    // A point read back, in page millimetres (y downwards again).
    static QPointF seite(const QJsonValue& v)
    {
        const QJsonArray a = v.toArray();
        return {a[0].toDouble(), -a[1].toDouble()};
    }
    static bool nahe(const QPointF& a, const QPointF& b, double tol = 0.01)
    {
        return std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol;
    }
    static double winkelAbstand(double a, double b)
    {
        const double d = std::fmod(std::fabs(a - b), 360.0);
        return std::min(d, 360 - d);
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Connection> cnn;
    cad::Application app;
    cad::Document* doc = nullptr;
    cad::UCS* welt = nullptr;
    std::unique_ptr<clsAGRAFIK> s;
};
