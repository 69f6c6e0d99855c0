#pragma once

// Whether what a grid shows fits its columns, measured apart from the grid:
// values in the grid's font on the grid itself, header titles in the fonts
// they were written in on the header picture.

#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

namespace gridfit {

// A cell's text stands between 3 pixels on either side and the grid line.
inline constexpr int kCellPadPx = 2 * 3 + 1;

// The pixels a value needs in its cell.
inline int valueNeedPx(const ui::FlexGrid& g, const QString& text)
{
    return QFontMetrics(g.font(), const_cast<ui::FlexGrid*>(&g)).horizontalAdvance(text) + kCellPadPx;
}

// The width in twips of a text primitive on the header picture.
inline double titleWidth(const ui::PictureBox& pic, const ui::Primitive& p)
{
    const ui::TextFont& tf = pic.textFont(p.font);
    QFont f(tf.name);
    f.setPixelSize(tf.pixelSize);
    f.setWeight(QFont::Weight(tf.weight));
    f.setBold(tf.bold);
    f.setItalic(tf.italic);
    return QFontMetricsF(f).horizontalAdvance(p.text) * ui::TwipsPerPixel;
}

// Every value of the scrolling rows that is wider than its column.
inline QStringList valuesCut(const ui::FlexGrid& g)
{
    QStringList out;
    for (int c = 0; c < g.Cols(); ++c) {
        const int width = int(g.ColWidth(c) / ui::TwipsPerPixel);
        for (int r = g.FixedRows(); r < g.Rows() && width > 0; ++r) {
            const QString t = g.TextMatrix(r, c);
            if (!t.isEmpty() && valueNeedPx(g, t) > width)
                out << QStringLiteral("%1 row %2 col %3: \"%4\" needs %5 px, has %6")
                           .arg(g.objectName())
                           .arg(r)
                           .arg(c)
                           .arg(t)
                           .arg(valueNeedPx(g, t))
                           .arg(width);
        }
    }
    return out;
}

// Every title piece on the header picture that leaves its column (the
// header's columns start 56.7 twips in, as the visible grid columns follow
// each other), or that is cut though its column is wholly in view.
inline QStringList titlesOutside(const ui::FlexGrid& g, const ui::PictureBox& pic)
{
    struct Band {
        int col;
        double left, right;
    };
    std::vector<Band> bands;
    double left = 56.7;
    for (int c = 0; c < g.Cols(); ++c) {
        if (!g.ColIsVisible(c))
            continue;
        bands.push_back({c, left, left + g.ColWidth(c)});
        left += g.ColWidth(c);
    }
    QStringList out;
    for (const ui::Primitive& p : pic.primitives()) {
        if (p.kind != ui::Primitive::Kind::Text)
            continue;
        const double x0 = p.ux1, x1 = p.ux1 + titleWidth(pic, p);
        const Band* band = nullptr;
        for (const Band& b : bands)
            if (x0 >= b.left - 1 && x0 < b.right)
                band = &b;
        const QString where = QStringLiteral("%1 title \"%2\" at %3..%4").arg(g.objectName(), p.text).arg(x0).arg(x1);
        if (!band)
            out << where + QStringLiteral(": in no column");
        else if (x1 > band->right + 1)
            out << where +
                       QStringLiteral(": runs past column %1 (%2..%3)").arg(band->col).arg(band->left).arg(band->right);
        else if (x1 > pic.Width() + 1)
            out << where + QStringLiteral(": runs past the header's edge %1").arg(pic.Width());
        else if (p.text.contains(QChar(0x2026)) && band->right <= pic.Width() + 1)
            out << where + QStringLiteral(": cut");
    }
    return out;
}

} // namespace gridfit
