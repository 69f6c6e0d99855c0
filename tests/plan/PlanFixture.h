#pragma once

// The site-plan page on the sample project: a copy of the sample per test,
// its project database as the working connection, the page made on it with
// the main window's hooks answered by the test.

#include "common/PageServices.h"
#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "plan/mdiSEITE1.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DrawTarget.h"

#include <QFileInfo>
#include <QPointF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

class PlanTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vorlagen().clear(); }

    // Copies the sample (with or without ZEP.mdb) and opens it.
    void projekt(bool mitZep = true)
    {
        seite.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        auto& v = vorlagen()[mitZep];
        if (!v.dir) {
            v.dir = std::make_unique<QTemporaryDir>();
            fixtures::SampleOptions o;
            o.withZep = mitZep;
            v.layout = fixtures::buildSample(v.dir->path(), o);
        }
        projektDir = fixtures::useProjectCopy(v.layout, dir->path(), cnn);
        data::runState().PROJEKTSPFAD = QFileInfo(projektDir).absolutePath();
        data::runState().PROJEKT = QFileInfo(projektDir).fileName();
        data::runState().SPRACHE = 3;
    }
    void SetUp() override { projekt(true); }
    void TearDown() override
    {
        seite.reset();
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    void sql(const QString& s) { cnn->execute(s); }
    vb::Variant wert(const QString& s)
    {
        db::Recordset rs;
        rs.open(s, *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    // Makes record id the active one.
    void aktiv(int id) { sql(QStringLiteral("UPDATE [E1] SET [AKT]=([ID]=%1)").arg(id)); }

    mdiSEITE1& laden()
    {
        seite.reset();
        seite = std::make_unique<mdiSEITE1>(dienste);
        seite->Form_Load();
        return *seite;
    }
    const std::vector<ui::Primitive>& bild() const { return seite->picBILD11->primitives(); }
    QStringList texte() const
    {
        QStringList r;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }
    // The text primitives that read t.
    std::vector<ui::Primitive> text(const QString& t) const
    {
        std::vector<ui::Primitive> r;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Text && p.text == t)
                r.push_back(p);
        return r;
    }
    // Page millimetres of a world point of the latest drawing.
    QPointF seitenpunkt(float X, float Y) const
    {
        float xp = 0, yp = 0;
        seite->BILDOBJEKT()->KOORDTRANS(X, Y, xp, yp);
        return {xp, yp};
    }
    // The primitives of a kind within d mm of a page point.
    int beim(ui::Primitive::Kind kind, QPointF p, double d = 0.3) const
    {
        int n = 0;
        for (const ui::Primitive& q : bild())
            if (q.kind == kind && std::abs(q.ux1 - p.x()) < d && std::abs(q.uy1 - p.y()) < d)
                ++n;
        return n;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString projektDir;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<mdiSEITE1> seite;
    FakePageServices dienste;
    std::vector<int>& panels = dienste.panels;
    int& beendet = dienste.quits;

private:
    struct Vorlage {
        std::unique_ptr<QTemporaryDir> dir;
        fixtures::SampleLayout layout;
    };
    static std::map<bool, Vorlage>& vorlagen()
    {
        static std::map<bool, Vorlage> v;
        return v;
    }
};
