#pragma once

// The input graphics window loaded offscreen on the sample project, beside
// record input windows on the same project for comparison.

#include "input/InputFixture.h"

#include "digitiser/mdiEGRAFIK.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/OptionButton.h"

#include <QPushButton>

class PanelTest : public InputTest {
protected:
    void TearDown() override
    {
        grafiken.clear();
        InputTest::TearDown();
    }

    // The window as the input page opens it: picture 11.
    mdiEGRAFIK& grafik()
    {
        grafiken.push_back(std::make_unique<mdiEGRAFIK>(befehle));
        mdiEGRAFIK& w = *grafiken.back();
        w.resize(1100, 760);
        w.show();
        w.Form_Load(11);
        return w;
    }

    // Fills a grid's data rows directly (rows as tab-separated texts).
    static void fillGrid(ui::FlexGrid& g, const QStringList& rows)
    {
        g.setRows(1 + int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size(); ++c)
                g.setTextMatrix(r + 1, c, cells.at(c));
        }
        g.setEnabled(true);
    }

    static QStringList liste(const vb::Variant& v)
    {
        QStringList out;
        if (v.type() == vb::VType::Array)
            for (const vb::Variant& e : v.list())
                out << e.toString();
        return out;
    }

    // The record's rows of the grid tables (E2 to E8 and E10).
    QStringList gridTables(int id) const
    {
        QStringList out;
        for (const char* t : {"E2", "E3", "E4", "E5", "E6", "E7", "E8", "E10"}) {
            out << QStringLiteral("== %1").arg(QLatin1String(t));
            out << rows(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=%2").arg(QLatin1String(t)).arg(id));
        }
        return out;
    }

    std::vector<std::unique_ptr<mdiEGRAFIK>> grafiken;
};
