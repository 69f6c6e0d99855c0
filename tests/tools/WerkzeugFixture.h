#pragma once

// The text and circle-arc tools on a copy of the sample project. A page
// stands for the main window's active child: its picture (Tag "11" or "21",
// millimetres) has the focus, and its WERKZEUG redraws the picture through a
// surface of its own, so that the stored annotations show as drawn
// primitives. The main window's hooks are answered by the test.

#include "common/PageServices.h"
#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/VersionInfo.h"
#include "graphics/clsGRAFIK.h"
#include "graphics/clsSEITE.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/DrawTarget.h"
#include "platform/ui/PictureBox.h"
#include "tools/Werkzeug.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class StandSeite : public QWidget, public clsSEITE {
public:
    StandSeite(int bildnummer, int32_t id) : id_(id)
    {
        resize(900, 700);
        picBILD = new ui::PictureBox(this);
        picBILD->setGeometry(10, 10, 760, 600);
        picBILD->setScaleMode(ui::vbMillimeters);
        picBILD->setTag(QString::number(bildnummer));
        picBILD->setFocusPolicy(Qt::StrongFocus);
        show();
        picBILD->setFocus();
        BILD();
    }
    // The picture with its stored annotations, as a page draws it.
    void BILD(int16_t = 0, float = 0, float = 0, BildZiel = {}) override
    {
        picBILD->Cls();
        grafik = std::make_unique<clsGRAFIK>();
        grafik->EID(id_);
        grafik->EIDOBJEKT(int16_t(picBILD->Tag().toInt()));
        grafik->EOBJEKT(picBILD);
        grafik->EAXEX(0);
        grafik->EAXEY(0);
        grafik->SKALEN(0);
        ++zeichnungen;
    }
    void DRUCKEN() override {}
    bool SEITEA(std::unique_ptr<clsBILD>, BildZiel, bool) override { return false; }
    void bildschirmNachExport() override {}
    void KONTEXT(bool, bool, int32_t, int32_t) override {}
    void WERKZEUG() override
    {
        ++werkzeugAufrufe;
        BILD();
    }
    int16_t SEITE() const override { return 1; }
    graphics::Seitentyp typ() const override { return graphics::Seitentyp::mdiSEITE1; }
    int32_t id() const { return id_; }
    bool BOKF() const override { return false; }
    bool BOKFS() const override { return false; }

    ui::PictureBox* picBILD = nullptr;
    std::unique_ptr<clsGRAFIK> grafik;
    int zeichnungen = 0;
    int werkzeugAufrufe = 0;

private:
    int32_t id_;
};

// What the tools ask of the main window, answered by the test: each call
// does what the test hands in (nothing, null or no record when it hands in
// nothing).
class WerkzeugdiensteAttrappe : public Werkzeugdienste {
public:
    struct {
        std::function<QWidget*()> hauptfenster, aktivesKind;
        std::function<void()> tagLeeren, mnuBEENDEN_Click, mnuHILFE_Click;
        std::function<int32_t(QWidget*)> datensatz;
        std::function<void(int)> stbMAIN_PanelClick;
    } antwort;

    QWidget* hauptfenster() override { return antwort.hauptfenster ? antwort.hauptfenster() : nullptr; }
    QWidget* aktivesKind() override { return antwort.aktivesKind ? antwort.aktivesKind() : nullptr; }
    void tagLeeren() override
    {
        if (antwort.tagLeeren)
            antwort.tagLeeren();
    }
    int32_t datensatz(QWidget* seite) override { return antwort.datensatz ? antwort.datensatz(seite) : -1; }
    void stbMAIN_PanelClick(int panel) override
    {
        if (antwort.stbMAIN_PanelClick)
            antwort.stbMAIN_PanelClick(panel);
    }
    void mnuBEENDEN_Click() override
    {
        if (antwort.mnuBEENDEN_Click)
            antwort.mnuBEENDEN_Click();
    }
    void mnuHILFE_Click() override
    {
        if (antwort.mnuHILFE_Click)
            antwort.mnuHILFE_Click();
    }
};

class WerkzeugTest : public ::testing::Test {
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
        sys::setLocaleOverride(QStringLiteral("de"), QChar(u','));
        werkzeugdienste.antwort.stbMAIN_PanelClick = [this](int n) { panels.push_back(n); };
        werkzeugdienste.antwort.mnuBEENDEN_Click = [this] { ++beendet; };
        // The name the program runs under, so that a box without its own
        // title reads as the user would see it.
        appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(graphics::kProductName);
        werkzeugdienste.antwort.aktivesKind = [this]() -> QWidget* { return kind ? kind : seite.get(); };
        werkzeugdienste.antwort.tagLeeren = [this] { ++tagGeleert; };
        werkzeugdienste.antwort.mnuHILFE_Click = [this] { ++hilfe; };
        werkzeugdienste.antwort.datensatz = [](QWidget* w) {
            auto* s = dynamic_cast<StandSeite*>(w);
            return s ? s->id() : -1;
        };
    }
    void TearDown() override
    {
        werkzeuge.alleEntfernen();
        seite.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
        sys::clearLocaleOverride();
        QCoreApplication::setApplicationName(appName);
    }

    // A page of picture bildnummer showing record id, its picture focused.
    StandSeite& seiteZeigen(int bildnummer, int32_t id = 1)
    {
        seite.reset();
        seite = std::make_unique<StandSeite>(bildnummer, id);
        QApplication::processEvents();
        return *seite;
    }

    vb::Variant wert(const QString& s)
    {
        db::Recordset rs;
        rs.open(s, *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    int anzahl(const QString& tabelle, int id, int bild)
    {
        return wert(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [ID]=%2 AND [IDOBJEKT]=%3")
                        .arg(tabelle)
                        .arg(id)
                        .arg(bild))
            .toLong();
    }
    vb::Variant spalte(const QString& tabelle, const QString& sp, int id, int bild, int nr)
    {
        return wert(QStringLiteral("SELECT [%1] FROM [%2] WHERE [ID]=%3 AND [IDOBJEKT]=%4 AND [KEN]=0 AND [LFDNR]=%5")
                        .arg(sp, tabelle)
                        .arg(id)
                        .arg(bild)
                        .arg(nr));
    }
    // The primitives of a kind on the page picture.
    std::vector<ui::Primitive> prims(ui::Primitive::Kind k) const
    {
        std::vector<ui::Primitive> r;
        for (const ui::Primitive& p : seite->picBILD->primitives())
            if (p.kind == k)
                r.push_back(p);
        return r;
    }
    int texte(const QString& t) const
    {
        int n = 0;
        for (const ui::Primitive& p : prims(ui::Primitive::Kind::Text))
            n += p.text == t;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<StandSeite> seite;
    QWidget* kind = nullptr; // another active child instead of the page
    std::vector<int> panels;
    WerkzeugdiensteAttrappe werkzeugdienste;
    // The tool windows the test opens.
    tools::Werkzeugkasten werkzeuge;
    // What the real pages of a test ask of the main window and the tools.
    FakePageServices seitendienste;
    int beendet = 0, tagGeleert = 0, hilfe = 0;
    QString appName;
};
