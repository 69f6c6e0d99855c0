#pragma once

// A project folder with an empty borehole database, a section picture in a
// picture box and a log object on it, for drawing one side column at a time
// and reading back the primitives.
//
// The picture: 200 x 150 mm, window x 0..200, y 0..15, 1 world unit per mm
// across and 0.1 m per mm in depth, no margins. With the y axis upward (OY 1,
// as on the section page) the ground line EYB 12 lies 30 mm from the top;
// with OY -1 the world y is the depth itself and EYB 3 lies 30 mm down.

#include "graphics/BoxLog.h"

#include "data/RunState.h"
#include "data/Schema.h"
#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "logs/clsPROFIL.h"
#include "platform/db/Connection.h"
#include "platform/ui/PictureBox.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class SaeulenTest : public ::testing::Test {
protected:
    using Kind = ui::Primitive::Kind;
    static constexpr float X0 = 60; // the column's world x (= page mm)

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("P")));
        data::RunState& s = data::runState();
        s = data::RunState{};
        s.PROJEKTSPFAD = dir.path();
        s.PROJEKT = QStringLiteral("P");
        const QString projekt = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        data::createDatabase(projekt, data::DbKind::Project);
        cnn = std::make_unique<db::Connection>();
        cnn->open(projekt);
        s.cnnX = cnn.get();
        cnn->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (1,'A',true)"));
        teskaroPfad = dir.filePath(QStringLiteral("P/TESKARO.mdb"));
        data::createDatabase(teskaroPfad, data::DbKind::Teskaro);
        tes = std::make_unique<db::Connection>();
        tes->open(teskaroPfad);
        // The drilling entries have no table in the borehole database; a
        // table of the same shape as the others stands in for it.
        tes->execute(QStringLiteral("CREATE TABLE [E8] ([ID] INT32, [I1] INT16, [VTB] REAL32, "
                                    "[VERF] VARCHAR(50) COLLATE VBTEXT, [DBL] REAL32)"));
    }

    void TearDown() override
    {
        profil.reset();
        daten.clear();
        bild.reset();
        pic.reset();
        tes.reset();
        data::runState() = data::RunState{};
        cnn.reset();
    }

    // The picture, the surface and a log on it; OY 1 heights upward, -1 depths downward.
    clsPROFIL& log(int oy = 1)
    {
        oy_ = oy;
        cnn->execute(QStringLiteral("DELETE FROM [G0]"));
        cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],"
                                    "[RO],[RU],[OX],[OY],[MX],[MY],[MYMX]) "
                                    "VALUES (1,21,0,200,0,15,0,0,0,0,1,%1,1,0.1,0)")
                         .arg(oy));
        pic = std::make_unique<ui::PictureBox>();
        pic->resize(int(std::lround(200 * 56.7 / 15)), int(std::lround(150 * 56.7 / 15)));
        pic->setScaleMode(ui::vbMillimeters);
        bild = std::make_unique<clsGRAFIK>();
        einrichten(*bild);
        profil = std::make_unique<clsPROFIL>();
        profil->zufallsStart(7);
        profil->EclsBILD(bild.get());
        profil->EYB(oy == 1 ? 12 : 3);
        profil->EH(100);
        return *profil;
    }

    // A surface on the picture box: the whole picture, no axes, nothing drawn yet.
    void einrichten(clsGRAFIK& flaeche)
    {
        flaeche.EIDOBJEKT(21);
        flaeche.EOBJEKT(pic.get());
        flaeche.ELX(200);
        flaeche.ELY(150);
        flaeche.ELXMIN(vb::Variant());
        flaeche.ELYMIN(vb::Variant());
        flaeche.EAXEX(0);
        flaeche.EAXEY(0);
        flaeche.SKALEN(0);
        pic->Cls();
    }

    // An accessor on a table of the borehole database, bound to borehole 1.
    clsDATEN& tabelle(const QString& name, int bohrung = 1)
    {
        auto d = std::make_unique<clsDATEN>();
        d->EMDB(QStringLiteral("TESKARO"));
        d->ETABELLE(name);
        d->ESPIDW(bohrung);
        daten.push_back(std::move(d));
        return *daten.back();
    }

    // A row of a borehole table: columns "ID I1 ..." and their values.
    void zeile(const QString& tabelle, const QString& spalten, const vb::VariantList& werte)
    {
        const QStringList s = spalten.split(u' ');
        QStringList marken;
        for (int i = 0; i < s.size(); ++i)
            marken << QStringLiteral("?");
        tes->execute(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (%3)")
                         .arg(tabelle, s.join(QStringLiteral("],[")), marken.join(u',')),
                     werte);
    }

    // Page millimetres of world points.
    float px(float x) const { return x; }
    float py(float y) const { return oy_ == 1 ? (15 - y) * 10 : y * 10; }
    // Page y of a depth below the ground line.
    float pt(float tiefe) const { return oy_ == 1 ? py(12 - tiefe) : py(3 + tiefe); }

    const std::vector<ui::Primitive>& prims() const { return pic->primitives(); }
    std::vector<ui::Primitive> nur(Kind k) const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : prims())
            if (p.kind == k)
                r.push_back(p);
        return r;
    }
    QStringList texte() const
    {
        QStringList t;
        for (const auto& p : nur(Kind::Text))
            t << p.text;
        return t;
    }
    // The text primitives of one text (a text in several runs: its first run).
    std::vector<ui::Primitive> text(const QString& s) const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : nur(Kind::Text))
            if (p.text == s)
                r.push_back(p);
        return r;
    }
    static bool nahe(float a, float b, float tol = 0.05f) { return std::fabs(a - b) <= tol; }
    // A line between two page points, either direction.
    bool linie(float x1, float y1, float x2, float y2, float tol = 0.05f) const
    {
        for (const auto& p : nur(Kind::Line))
            if ((nahe(p.ux1, x1, tol) && nahe(p.uy1, y1, tol) && nahe(p.ux2, x2, tol) && nahe(p.uy2, y2, tol)) ||
                (nahe(p.ux1, x2, tol) && nahe(p.uy1, y2, tol) && nahe(p.ux2, x1, tol) && nahe(p.uy2, y1, tol)))
                return true;
        return false;
    }
    // Vertical lines at page x (ticks, grid lines, bar ends).
    std::vector<ui::Primitive> senkrechte(float x, float tol = 0.05f) const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : nur(Kind::Line))
            if (nahe(p.ux1, x, tol) && nahe(p.ux2, x, tol) && !nahe(p.uy1, p.uy2, 1e-4f))
                r.push_back(p);
        return r;
    }
    int linienInFarbe(ui::Rgb farbe) const
    {
        int n = 0;
        for (const auto& p : nur(Kind::Line))
            n += p.color == farbe;
        return n;
    }
    QString linienText() const
    {
        QStringList s;
        for (const auto& p : nur(Kind::Line))
            s << QStringLiteral("(%1,%2)-(%3,%4)").arg(p.ux1).arg(p.uy1).arg(p.ux2).arg(p.uy2);
        return s.join(u' ');
    }

    QTemporaryDir dir;
    QString teskaroPfad;
    std::unique_ptr<db::Connection> cnn; // project working copy
    std::unique_ptr<db::Connection> tes; // the borehole database, for writing rows
    std::unique_ptr<ui::PictureBox> pic;
    std::unique_ptr<clsGRAFIK> bild;
    std::unique_ptr<clsPROFIL> profil;
    std::vector<std::unique_ptr<clsDATEN>> daten;
    BoxLog boxen;
    int oy_ = 1;
};
