#pragma once

// The sample project copied into a folder of the test's own, its project
// database as the working connection (record 1 "GESAMT" active) and the four
// sibling databases beside it.

#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/ProjectCopy.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class SectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vorlage() = std::make_unique<QTemporaryDir>();
        fixtures::SampleOptions o;
        o.sectionShowcase = true;
        layoutVorlage() = fixtures::buildSample(vorlage()->path(), o);
    }
    static void TearDownTestSuite() { vorlage().reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        projektDir = fixtures::useProjectCopy(layoutVorlage(), dir.path(), cnn);
    }
    void TearDown() override
    {
        data::runState().cnnX = nullptr;
        cnn.reset();
    }

    // The first column of the first row of a query (Empty when no row).
    vb::Variant wert(const QString& sql)
    {
        db::Recordset rs;
        rs.open(sql, *cnn);
        return rs.isEOF() ? vb::Variant() : rs.field(0);
    }
    // The same as text; Null and no row give "".
    QString text(const QString& sql)
    {
        const vb::Variant v = wert(sql);
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    }
    int anzahl(const QString& sql) { return wert(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toLong(); }

    QString sibling(const QString& name) const { return projektDir + u'/' + name + QStringLiteral(".mdb"); }

    QTemporaryDir dir;
    QString projektDir;
    std::unique_ptr<db::Connection> cnn;

private:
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
};
