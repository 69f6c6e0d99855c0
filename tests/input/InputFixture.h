#pragma once

// The sample project opened as the main window opens it (its database as
// the project connection, the project folder with the four sibling
// databases) and record input windows loaded on it, offscreen.

#include "common/MainCommands.h"
#include "common/Responder.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "grid/clsFLX.h"
#include "input/mdiEINGABE.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
        build();
    }

    void build(fixtures::SampleOptions options = {})
    {
        windows.clear();
        cnn.reset();
        if (options.user.isEmpty())
            options.user = QStringLiteral("MUELLER");
        ASSERT_TRUE(tmp.isValid());
        L = fixtures::buildSample(tmp.path(), options);
        cnn = std::make_unique<db::Connection>();
        cnn->open(L.projectDb);
        data::RunState& rs = data::runState();
        rs.cnnX = cnn.get();
        rs.PROJEKTSPFAD = L.projectsDir;
        rs.PROJEKT = L.project;
        rs.programFolder = L.programDir;
        rs.SPRACHE = 3;
        rs.DEZIMALPUNKT = QStringLiteral(",");
    }

    static fixtures::SampleOptions ohneZep()
    {
        fixtures::SampleOptions o;
        o.withZep = false;
        return o;
    }

    void TearDown() override
    {
        windows.clear();
        cnn.reset();
        data::runState() = {};
        sys::clearLocaleOverride();
    }

    // A loaded window, shown as the main window shows it.
    mdiEINGABE& window()
    {
        windows.push_back(std::make_unique<mdiEINGABE>(befehle));
        mdiEINGABE& w = *windows.back();
        w.resize(1100, 760);
        w.show();
        w.Form_Load();
        return w;
    }

    // Types a text into a cell through the grid engine's editor, as a user
    // does: open the editor on the cell, type, Enter.
    static void type(mdiEINGABE& w, int grid, int row, int col, const QString& text)
    {
        ui::FlexGrid& g = *w.msgFLX[grid];
        g.setRow(row);
        g.setCol(col);
        w.msgFLX_DblClick(grid);
        if (!w.txtFLX[grid]->isHidden())
            w.txtFLX[grid]->setText(text);
        else
            w.cboFLX[grid]->setEditText(text);
        w.engine(grid).EINFUEGEN(13);
        w.ERGAENZEN();
    }

    // Fills a grid's data rows directly (rows as tab-separated texts).
    static void fill(mdiEINGABE& w, int grid, const QStringList& rows)
    {
        ui::FlexGrid& g = *w.msgFLX[grid];
        g.setRows(1 + int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size(); ++c)
                g.setTextMatrix(r + 1, c, cells.at(c));
        }
        g.setEnabled(true);
    }

    static QStringList column(const ui::FlexGrid& g, int c)
    {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, c);
        return out;
    }

    // Rows of a query on the project database, cells joined by "|", Null as "<N>".
    QStringList rows(const QString& sql) const
    {
        db::Recordset rs;
        rs.open(sql, *cnn);
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const vb::Variant v = rs.field(c);
                cells << (v.isNull() ? QStringLiteral("<N>") : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Every row of every table of a record's data, for before/after checks.
    QStringList snapshot() const
    {
        QStringList out;
        for (const char* t :
             {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9_1", "E9_2", "E9_3", "E9_4", "E9_5", "E10"}) {
            out << QStringLiteral("== %1").arg(QLatin1String(t));
            out << rows(QStringLiteral("SELECT * FROM [%1] ORDER BY [ID]").arg(QLatin1String(t)));
        }
        return out;
    }

    QTemporaryDir tmp;
    fixtures::SampleLayout L;
    std::unique_ptr<db::Connection> cnn;
    // The main window's commands the windows call.
    FakeMainCommands befehle;
    std::vector<std::unique_ptr<mdiEINGABE>> windows;
};
