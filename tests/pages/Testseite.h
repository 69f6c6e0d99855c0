#pragma once

// The page base with a page of the test's own: it draws a frame, a circle
// and a text on the surface its window chooses (screen, printer or the CAD
// surface the export hands over), and records each drawing. The page lives
// in an MDI area of its own on a copy of the sample project.

#include "common/PageServices.h"
#include "common/Responder.h"

#include "acad/clsAGRAFIK.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsGRAFIK.h"
#include "pages/Datensatzzugriffe.h"
#include "pages/Seitenfenster.h"
#include "pages/Seitenwahl.h"
#include "pages/Zeichenziel.h"
#include "platform/db/Connection.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Testseite : public Seitenfenster, public pages::Datensatzzugriffe {
public:
    struct Zeichnung {
        int16_t OBJ;
        float XDL, YDO;
        std::optional<bool> BOGRENZEN; // the CAD surface's switch; unset: no CAD surface
        bool operator==(const Zeichnung&) const = default;
    };

    // naechste: the page that PageDown shows, vorige the one PageUp shows.
    Testseite(pages::Seitentyp typ, pages::Seitendienste& d, std::optional<pages::Seitentyp> naechste = {},
              std::optional<pages::Seitentyp> vorige = {})
        : Seitenfenster(typ, d, nullptr), naechste_(naechste), vorige_(vorige)
    {
    }

    void Form_Load()
    {
        ladenBeginnen();
        zugriffeOeffnen(*this);
        KOPFFUSSZEILE(0);
        BILD(0);
    }

    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel dokument = {}) override
    {
        Zeichnung z{OBJ, XDL, YDO, std::nullopt};
        std::unique_ptr<clsBILD> b;
        if (OBJ == 2) {
            b = cadFlaecheNehmen();
            if (auto* cad = dynamic_cast<clsAGRAFIK*>(b.get()))
                z.BOGRENZEN = cad->EBOGRENZEN();
        } else {
            b = std::make_unique<clsGRAFIK>();
        }
        zeichnungen.push_back(z);
        if (!b)
            return;
        if (OBJ == 1 && druckFehler)
            vb::raise(vb::errInvalidCall);
        if (OBJ == 0)
            bildBox()->Cls();

        vb::Guard g(QStringLiteral("Testbild"), vb::errorPrefix());
        pages::Zeichenziel ziel;
        ziel.xBalken = xLeiste();
        ziel.yBalken = yLeiste();
        ziel.objekt = OBJ == 0 ? BildZiel(bildBox()) : OBJ == 1 ? BildZiel(&ui::printer()) : dokument;
        if (OBJ != 0) {
            ziel.XDL = (OBJ == 1 ? float(bildBox()->Left() / 56.7) : 0) + XDL;
            ziel.YDO = (OBJ == 1 ? float(bildBox()->Top() / 56.7) : 0) + YDO;
            ziel.LX = float(bildBox()->Width() / 56.7);
            ziel.LY = float(bildBox()->Height() / 56.7);
            ziel.dokument = OBJ == 2;
        }
        const auto nummer = int16_t(QString::fromLatin1(pages::seitenart(typ()).bild).toInt());
        pages::binden(g, *b, ID, nummer, ziel);
        g([&] {
            b->EAXEX(0);
            b->EAXEY(0);
            b->ELXMIN(vb::Variant());
            b->ELYMIN(vb::Variant());
            b->SKALEN(0);
        });
        // A line, a circle and a text, in millimetres on the picture.
        g([&] { b->LINIE(10, 10, 90, 60); });
        g([&] { b->KREIS(50, 35, 15, 0, 0, 0, false, vb::Variant(int16_t(0))); });
        g([&] { b->TEXT(20, 20, QStringLiteral("Prüfbild"), 2); });
        bild_ = std::move(b);
        if (OBJ == 2 && !g.failed() && !dokument.leer() && bild_->EOBJEKT().roh == dokument.roh)
            cadZiel_ = dokument.roh;
    }

    void Form_Unload() override
    {
        Seitenfenster::Form_Unload();
        if (entladen)
            entladen(*this);
    }

    void einstellungsdialog() override {}
    const QStringList& legende() const override { return legende_; }

    ui::PictureBox* bild() const { return bildBox(); }

    std::vector<Zeichnung> zeichnungen;
    bool druckFehler = false; // the drawing on the printer fails
    // Called once the page base has unloaded the page.
    std::function<void(const Testseite&)> entladen;

protected:
    int16_t SEITENANZAHL() const override { return 1; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override
    {
        return KeyCode == 34 ? naechste_ : KeyCode == 33 ? vorige_ : std::nullopt;
    }

private:
    std::optional<pages::Seitentyp> naechste_, vorige_;
    QStringList legende_;
};

class SeitenTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vorlage().reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto& v = vorlage();
        if (!v) {
            v = std::make_unique<Vorlage>();
            v->layout = fixtures::buildSample(v->dir.path());
        }
        const QString projektDir = fixtures::useProjectCopy(v->layout, dir.path(), cnn);
        data::RunState& rs = data::runState();
        rs.PROJEKTSPFAD = QFileInfo(projektDir).absolutePath();
        rs.PROJEKT = QFileInfo(projektDir).fileName();
        rs.SPRACHE = 3;
        cnn->execute(QStringLiteral("UPDATE [E1] SET [AKT]=([ID]=1)"));
        bereich.resize(1200, 900);
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : bereich.subWindowList())
            delete sub;
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // Loads a page of that kind in the area, maximised and in front.
    Testseite& laden(pages::Seitentyp typ, std::optional<pages::Seitentyp> naechste = {},
                     std::optional<pages::Seitentyp> vorige = {})
    {
        auto* seite = new Testseite(typ, dienste, naechste, vorige);
        // The child window as the program makes it for a page.
        QMdiSubWindow* sub = pages::seitenFensterAnlegen(bereich);
        sub->setWidget(seite);
        seite->Form_Load();
        bereich.setActiveSubWindow(sub);
        return *seite;
    }
    // The area shown as a window of its own, active.
    void zeigen()
    {
        bereich.show();
        bereich.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bereich));
    }

    // Texts drawn on the window itself (header and footer) and on the picture.
    static QStringList texte(const ui::PictureBox& p)
    {
        QStringList r;
        for (const ui::Primitive& x : p.primitives())
            if (x.kind == ui::Primitive::Kind::Text)
                r << x.text;
        return r;
    }

    QString pfad(const QString& name) const { return dir.filePath(name); }

    struct Vorlage {
        QTemporaryDir dir;
        fixtures::SampleLayout layout;
    };
    static std::unique_ptr<Vorlage>& vorlage()
    {
        static std::unique_ptr<Vorlage> v;
        return v;
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Connection> cnn;
    FakePageServices dienste;
    QMdiArea bereich;
};
