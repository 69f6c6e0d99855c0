#pragma once

// The polyline tool on a copy of the sample project: a page window with a
// page picture (Tag "11" or "21", millimetres) stands for the active child
// window of the main window; the tool is opened over it as the menu does.

#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsSEITE.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/DrawTarget.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "tools/frmPOLYGON.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A page: its picture is the active control; WERKZEUG counts the redraws.
class PolygonSeite : public QWidget, public clsSEITE {
public:
    explicit PolygonSeite(int bildnummer)
    {
        resize(900, 700);
        picBILD = new ui::PictureBox(this);
        picBILD->setGeometry(10, 10, 760, 640);
        picBILD->setScaleMode(ui::vbMillimeters);
        picBILD->setTag(QString::number(bildnummer));
        picBILD->setFocusPolicy(Qt::StrongFocus);
        show();
        picBILD->setFocus();
    }
    void BILD(int16_t, float, float, BildZiel) override {}
    void DRUCKEN() override {}
    void SEITEA(BildZiel, bool) override {}
    void KONTEXT(bool, bool, int32_t, int32_t) override {}
    void WERKZEUG() override { ++neuGezeichnet; }
    int16_t SEITE() const override { return 1; }
    bool BOKF() const override { return false; }
    bool BOKFS() const override { return false; }

    ui::PictureBox* picBILD = nullptr;
    int neuGezeichnet = 0;
};

class PolygonTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vorlage().reset(); }
    static std::unique_ptr<std::pair<QTemporaryDir, fixtures::SampleLayout>>& vorlage()
    {
        static std::unique_ptr<std::pair<QTemporaryDir, fixtures::SampleLayout>> v;
        return v;
    }

    void SetUp() override
    {
        auto& v = vorlage();
        if (!v) {
            v = std::make_unique<std::pair<QTemporaryDir, fixtures::SampleLayout>>();
            v->second = fixtures::buildSample(v->first.path());
        }
        ASSERT_TRUE(dir.isValid());
        const QString projekt = fixtures::useProjectCopy(v->second, dir.path(), cnn);
        data::runState().PROJEKTSPFAD = QFileInfo(projekt).absolutePath();
        data::runState().PROJEKT = QFileInfo(projekt).fileName();
        data::runState().stbMAIN_PanelClick = [this](int n) { panels.push_back(n); };
        Werkzeug::anschluss() = {};
        Werkzeug::anschluss().aktivesKind = [this]() -> QWidget* { return seite.get(); };
        Werkzeug::anschluss().tagLeeren = [this] { ++tagGeleert; };
    }
    void TearDown() override
    {
        werkzeuge::alleEntfernen();
        seite.reset();
        Werkzeug::anschluss() = {};
        data::runState().stbMAIN_PanelClick = nullptr;
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // Opens the tool over a page of picture bildnummer.
    frmPOLYGON& oeffnen(int bildnummer = 11)
    {
        seite = std::make_unique<PolygonSeite>(bildnummer);
        frmPOLYGON* w = frmPOLYGON::zeigen();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // World coordinates of a page point by the picture record's ranges,
    // margins and scales (G0 of record 1), as the tool must convert it.
    QPointF welt(float X, float Y) const
    {
        const int ido = seite->picBILD->Tag().toInt();
        const auto g = [&](const char* c) {
            return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=%2").arg(c).arg(ido)).toDouble();
        };
        const double W = seite->picBILD->ScaleWidth(), H = seite->picBILD->ScaleHeight();
        double MX = (g("XMAX") - g("XMIN")) / (W - g("RL") - g("RR"));
        double MY = (g("YMAX") - g("YMIN")) / (H - g("RO") - g("RU"));
        if (g("MYMX") > 0) {
            if (MX > MY)
                MY = g("MYMX") * MX;
            else
                MX = MY / g("MYMX");
        }
        return {g("XMIN") + (X - g("RL")) * MX, g("YMAX") - (Y - g("RO")) * MY};
    }

    // One press-move-release gesture on the page picture as the pages report it.
    void geste(float X, float Y)
    {
        const int16_t ido = int16_t(seite->picBILD->Tag().toInt());
        Werkzeug::MAUSKOORD(ido, QStringLiteral("POLYGON"), X, Y);
        Werkzeug::KLICK(ido, X, Y);
    }

    void sql(const QString& s) { cnn->execute(s); }
    vb::Variant wert(const QString& s) const
    {
        db::Recordset rs;
        rs.open(s, *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    int anzahl(const QString& tabelle, const QString& wo) const
    {
        return wert(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2").arg(tabelle, wo)).toLong();
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<PolygonSeite> seite;
    std::vector<int> panels;
    int tagGeleert = 0;
};
