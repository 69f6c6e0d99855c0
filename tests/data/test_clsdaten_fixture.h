#pragma once

// A working copy of the sample project, bound to the run state the record
// accessor reads, and a reader that looks at the file without the accessor.

#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace daten_test {

// The samples are built once per test program; tests work on copies.
struct Samples {
    QTemporaryDir dir;
    fixtures::SampleLayout full;  // all four sibling databases
    fixtures::SampleLayout noZep; // project folder without ZEP.mdb

    static Samples& get()
    {
        static Samples s;
        return s;
    }

private:
    Samples()
    {
        full = fixtures::buildSample(dir.filePath(QStringLiteral("full")));
        fixtures::SampleOptions o;
        o.withZep = false;
        noZep = fixtures::buildSample(dir.filePath(QStringLiteral("nozep")), o);
    }
};

// Rows of a statement as "a|b;c|d" (NULL for Null), read straight from SQLite.
inline QString rows(sqlite3* h, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray q = sql.toUtf8();
    if (sqlite3_prepare_v2(h, q.constData(), int(q.size()), &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "bad test statement " << q.constData() << ": " << sqlite3_errmsg(h);
        return QStringLiteral("?");
    }
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                cells << QStringLiteral("NULL");
            else
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
        out << cells.join(u'|');
    }
    sqlite3_finalize(st);
    return out.join(u';');
}

class DatenTest : public ::testing::Test {
protected:
    void SetUp() override { useProject(Samples::get().full); }

    void TearDown() override
    {
        data::runState() = data::RunState{};
        cnn.reset();
        cnnV.reset();
    }

    // A fresh working copy of the layout's project, as the shell opens it.
    void useProject(const fixtures::SampleLayout& l)
    {
        data::runState() = data::RunState{};
        cnn.reset();
        cnnV.reset();
        layout = l;
        const QString copy = work.filePath(QStringLiteral("work-%1.mdb").arg(++copies));
        ASSERT_TRUE(QFile::copy(l.projectDb, copy));
        cnn = std::make_unique<db::Connection>();
        cnn->open(copy);
        cnn->setScratchDurability(true);
        cnnV = std::make_unique<db::Connection>();
        cnnV->open(l.vorgabeDb, db::OpenMode::ReadOnly);
        data::RunState& s = data::runState();
        s.cnnX = cnn.get();
        s.cnnX_V = cnnV.get();
        s.PROJEKTSPFAD = l.projectsDir;
        s.PROJEKT = l.project;
        s.programFolder = l.programDir;
    }

    QString q(const QString& sql) const { return rows(cnn->handle(), sql); }
    void exec(const QString& sql) { cnn->execute(sql); }

    QTemporaryDir work;
    int copies = 0;
    fixtures::SampleLayout layout;
    std::unique_ptr<db::Connection> cnn;  // the working copy (cnnX)
    std::unique_ptr<db::Connection> cnnV; // VORGABE.mdb (cnnX_V)
    Responder& boxes = Responder::get();
};

} // namespace daten_test
