#pragma once

// The input page on the sample project: a copy of the sample per test, its
// project database as the working connection, pages made in an MDI area as
// the main window holds them, the main window's commands answered by the test.

#include "common/PageServices.h"
#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "pages/frmKONTEXT.h"
#include "plan/mdiESEITE1.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DrawTarget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ESeiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        static QTemporaryDir vorlageDir;
        static fixtures::SampleLayout vorlage;
        if (vorlage.projectDb.isEmpty())
            vorlage = fixtures::buildSample(vorlageDir.path(), {});
        projektDir = fixtures::useProjectCopy(vorlage, dir.path(), cnn);
        data::runState().PROJEKTSPFAD = QFileInfo(projektDir).absolutePath();
        data::runState().PROJEKT = QFileInfo(projektDir).fileName();
        data::runState().SPRACHE = 3;
        bereich = std::make_unique<QMdiArea>();
        bereich->resize(1400, 900);
        bereich->show();
    }
    void TearDown() override
    {
        if (frmKONTEXT* f = frmKONTEXT::geladen())
            delete f;
        bereich.reset();
        data::runState().cnnX = nullptr;
        data::runState().SPRACHE = 3;
        cnn.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sql(const QString& s) { cnn->execute(s); }
    vb::Variant wert(const QString& s)
    {
        db::Recordset rs;
        rs.open(s, *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    void aktiv(int id) { sql(QStringLiteral("UPDATE [E1] SET [AKT]=([ID]=%1)").arg(id)); }

    // A child window of the MDI area, made current.
    QMdiSubWindow* kind(QWidget* w)
    {
        QMdiSubWindow* sub = bereich->addSubWindow(w);
        sub->show();
        bereich->setActiveSubWindow(sub);
        return sub;
    }
    // The input page of the active record, loaded in the MDI area.
    mdiESEITE1& laden()
    {
        auto* s = new mdiESEITE1(dienste);
        kind(s);
        s->Form_Load();
        return *s;
    }

    // The texts drawn on a target, in drawing order.
    static QStringList texte(const std::vector<ui::Primitive>& ps)
    {
        QStringList r;
        for (const ui::Primitive& p : ps)
            if (p.kind == ui::Primitive::Kind::Text)
                r << p.text;
        return r;
    }

    QTemporaryDir dir;
    QString projektDir;
    std::unique_ptr<db::Connection> cnn;
    std::unique_ptr<QMdiArea> bereich;
    FakePageServices dienste;
    std::vector<int>& panels = dienste.panels;
    int& beendet = dienste.quits;
};
