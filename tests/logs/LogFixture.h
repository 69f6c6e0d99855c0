#pragma once

// The sample project (project database as the working connection, the
// borehole database TESKARO beside it) copied into a folder of the test's
// own, a picture of its own (picture number kBild of the active record 1) on
// a picture box in millimetres, and accessors on the borehole database.

#include "graphics/BoxLog.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsGRAFIK.h"
#include "logs/clsPROFIL.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Reaches the log's private members for the tests.
class ProfilZugang {
public:
    static int32_t FARBAUSWAHL(clsPROFIL& p, int16_t& FARBEN, const QString& FARBE, const QString& HPTB1)
    {
        return p.FARBAUSWAHL(FARBEN, FARBE, HPTB1);
    }
    static QString FARBBEZ(clsPROFIL& p, const QString& FARBE) { return p.FARBBEZ(FARBE); }
    static void UNTERGRUNDPROFIL(clsPROFIL& p, float X1, float Y1, float X2, float Y2, const QString& BODENART,
                                 QString& KORNFORM, int16_t SYMBOLE)
    {
        p.UNTERGRUNDPROFIL(X1, Y1, X2, Y2, BODENART, KORNFORM, SYMBOLE);
    }
    static void SYMBOLOENORM(clsPROFIL& p, float XP, float YP, const QString& BODENART, float GROESSE,
                             const QString& KORNFORM)
    {
        p.SYMBOLOENORM(XP, YP, BODENART, GROESSE, KORNFORM);
    }
    static void TIEFENPFEIL(clsPROFIL& p, float x, int16_t size) { p.TIEFENPFEIL(x, size); }
    static float MSKALA(clsPROFIL& p, float x, float y, float TIEF, float HOCH, float STEP, float LAENGE,
                        ByRef<int16_t> SG, const QString& TITEL, float YTICK)
    {
        return p.MSKALA(x, y, TIEF, HOCH, STEP, LAENGE, SG, TITEL, YTICK);
    }
    static void BODENZUSTAND(clsPROFIL& p, float X1, float Y1, float X2, float Y2, const QString& WORT)
    {
        p.BODENZUSTAND(X1, Y1, X2, Y2, WORT);
    }
    static int16_t ZUFALLSZAHL(clsPROFIL& p, int16_t LO, int16_t HI) { return p.ZUFALLSZAHL(LO, HI); }
    static QList<float> labelLagen(const clsPROFIL& p, const QList<float>& y, const QList<float>& hoeheMm)
    {
        return p.labelLagen(y, hoeheMm);
    }
    static float yTiefe(const clsPROFIL& p, float d) { return p.yTiefe(d); }
};

class LogTest : public ::testing::Test {
protected:
    static constexpr int16_t kBild = 61; // a picture number no page uses
    static constexpr uint32_t kStart = 4711;

    static void SetUpTestSuite()
    {
        vorlage() = std::make_unique<QTemporaryDir>();
        fixtures::SampleOptions o;
        o.logShowcase = true;
        layoutVorlage() = fixtures::buildSample(vorlage()->path(), o);
    }
    static void TearDownTestSuite() { vorlage().reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const fixtures::SampleLayout& v = layoutVorlage();
        projektDir = dir.filePath(QStringLiteral("PROJEKTE/") + v.project);
        ASSERT_TRUE(QDir().mkpath(projektDir));
        for (const QString& f : QDir(v.projectDir).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(v.projectDir + u'/' + f, projektDir + u'/' + f));
        cnn = std::make_unique<db::Connection>();
        cnn->open(projektDir + QStringLiteral("/VELDRANO.mdb"));
        data::RunState& rs = data::runState();
        rs.cnnX = cnn.get();
        rs.PROJEKTSPFAD = dir.filePath(QStringLiteral("PROJEKTE"));
        rs.PROJEKT = v.project;
    }
    void TearDown() override
    {
        teskaroCnn.reset();
        profil.reset();
        bild.reset();
        pic.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // The picture: a G0 row with the given window and scales (world units per
    // paper mm) on a picture box of breite x hoehe mm without axes.
    // oy 1: heights upward; -1: depths downward.
    clsGRAFIK& picture(float xmin, float xmax, float ymin, float ymax, float mx, float my, int16_t oy = 1,
                       float breite = 200, float hoehe = 150, float rand = 10)
    {
        cnn->execute(QStringLiteral("DELETE FROM [G0] WHERE [IDOBJEKT]=%1").arg(kBild));
        cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],"
                                    "[RU],[OX],[OY],[MX],[MY],[MYMX]) VALUES (?,?,?,?,?,?,?,?,?,?,1,?,?,?,0)"),
                     {vb::Variant(int32_t(1)), vb::Variant(kBild), vb::Variant(xmin), vb::Variant(xmax),
                      vb::Variant(ymin), vb::Variant(ymax), vb::Variant(rand), vb::Variant(rand), vb::Variant(rand),
                      vb::Variant(rand), vb::Variant(oy), vb::Variant(mx), vb::Variant(my)});
        return neuesBild(breite, hoehe);
    }

    // A new picture box of breite x hoehe mm with its surface on the picture
    // whose G0 row is stored.
    clsGRAFIK& neuesBild(float breite, float hoehe)
    {
        pic = std::make_unique<ui::PictureBox>();
        pic->resize(int(std::lround(breite * 56.7 / 15)), int(std::lround(hoehe * 56.7 / 15)));
        pic->setScaleMode(ui::vbMillimeters);
        bild = std::make_unique<clsGRAFIK>();
        bild->EIDOBJEKT(kBild);
        bild->EOBJEKT(pic.get());
        surface(*bild, breite, hoehe);
        return *bild;
    }

    // Sets up any surface on the picture as the section page does.
    static void surface(clsBILD& b, float breite, float hoehe)
    {
        b.EIDOBJEKT(kBild);
        b.ELX(breite);
        b.ELY(hoehe);
        b.ELXMIN(vb::Variant());
        b.ELYMIN(vb::Variant());
        b.EAXEX(0);
        b.EAXEY(0);
        b.SKALEN(0);
    }

    // A log on the picture with a fixed random start.
    clsPROFIL& log(float eh = 0, float eyb = 0, bool etav = false)
    {
        profil = std::make_unique<clsPROFIL>();
        profil->zufallsStart(kStart);
        profil->EclsBILD(bild.get());
        profil->EH(eh);
        profil->EYB(eyb);
        profil->ETAV(etav);
        return *profil;
    }

    // An accessor on a table of the borehole database for one borehole.
    static std::unique_ptr<clsDATEN> table(const QString& name, int32_t bohrung)
    {
        auto d = std::make_unique<clsDATEN>();
        d->EMDB(QStringLiteral("TESKARO"));
        d->ETABELLE(name);
        d->ESPIDW(bohrung);
        return d;
    }

    // The borehole database itself, to write rows of a test's own.
    db::Connection& teskaro()
    {
        if (!teskaroCnn) {
            teskaroCnn = std::make_unique<db::Connection>();
            teskaroCnn->open(projektDir + QStringLiteral("/TESKARO.mdb"));
        }
        return *teskaroCnn;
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
    QStringList texte() const
    {
        QStringList r;
        for (const auto& p : pic->primitives())
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }
    void leeren() { pic->Cls(); }

    static std::unique_ptr<QTemporaryDir>& vorlage()
    {
        static std::unique_ptr<QTemporaryDir> d;
        return d;
    }
    static fixtures::SampleLayout& layoutVorlage()
    {
        static fixtures::SampleLayout l;
        return l;
    }

    QTemporaryDir dir;
    QString projektDir;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<db::Connection> teskaroCnn;
    std::unique_ptr<ui::PictureBox> pic;
    std::unique_ptr<clsGRAFIK> bild;
    std::unique_ptr<clsPROFIL> profil;
    BoxLog boxen;
};
