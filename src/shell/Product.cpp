/*
 * Supplies the program's fixed texts and paints its three pictures in code, so no image files are
 * loaded. Texts that differ by language go through byLanguage, while the others are the same for
 * every run. Each picture is painted on the first call and kept in a function-local static, and
 * later calls return a copy of that pixmap. QPixmap needs the GUI application object, so none of
 * the picture functions may be called before it exists.
 */
#include "shell/Product.h"

#include "platform/vb/Errors.h"

#include "graphics/VersionInfo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace shell {

QString errorPrefix() { return vb::errorPrefix(); }

namespace {
// The literals are decoded as UTF-8 because the German text of firma2 holds an umlaut, which a
// Latin-1 reading would turn into two characters.
QString byLanguage(int sprache, const char* english, const char* german)
{
    if (sprache == 1)
        return QString::fromUtf8(english);
    if (sprache == 3)
        return QString::fromUtf8(german);
    return {};
}
} // namespace

// Neutral placeholder identity: the product carries no real maker's address.
QString Maker::firma1(int s) { return byLanguage(s, "Ground Data Software Group", "Arbeitsgruppe Baugrunddaten"); }
QString Maker::firma2(int s) { return byLanguage(s, "Institute of Geotechnics", "Institut für Geotechnik"); }
QString Maker::plz(int s) { return byLanguage(s, "1000 Sample Town", "1000 Musterstadt"); }
QString Maker::str() { return QStringLiteral("Beispielgasse 1"); }
QString Maker::vorsitz() { return QStringLiteral("Dr. A. Beispiel"); }
QString Maker::tel() { return QStringLiteral("+00 1 000 00 00"); }
QString Maker::fax() { return QStringLiteral("+00 1 000 00 01"); }
QString Maker::email() { return QStringLiteral("info@example.org"); }
QString Maker::url() { return QStringLiteral("www.example.org"); }
QString Maker::chairmanPrefix(int s) { return byLanguage(s, "Chairman: ", "Vorsitzender: "); }
QString Maker::legalNotice(int s) { return byLanguage(s, "All rights reserved.", "Alle Rechte vorbehalten."); }

QString productName() { return graphics::kProductName; }
QString legalTrademarks() { return graphics::kLegalTrademarks; }

QPixmap programIcon()
{
    static QPixmap pm = [] {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // Three soil layers in a borehole column.
        const QColor layers[] = {QColor(181, 140, 84), QColor(120, 120, 120), QColor(70, 110, 170)};
        // The layers start at y 4, 12 and 20 and end at 28, which is exactly the height of the
        // outline drawn over them below.
        for (int i = 0; i < 3; ++i)
            g.fillRect(10, 4 + i * 8, 12, 8, layers[i]);
        g.setPen(QPen(Qt::black, 1.5));
        g.drawRect(QRectF(10, 4, 12, 24));
        g.drawLine(QPointF(4, 28), QPointF(28, 28));
        return p;
    }();
    return pm;
}

QPixmap emblem()
{
    static QPixmap pm = [] {
        QPixmap p(130, 126);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath shield;
        shield.moveTo(10, 8);
        shield.lineTo(120, 8);
        shield.lineTo(120, 60);
        shield.quadTo(120, 105, 65, 120);
        shield.quadTo(10, 105, 10, 60);
        shield.closeSubpath();
        // The bands are plain rectangles across the full width; the clip gives them the shield's
        // shape.
        g.setClipPath(shield);
        const QColor bands[] = {QColor(196, 164, 108), QColor(150, 112, 70), QColor(110, 110, 110),
                                QColor(64, 96, 150)};
        // Four bands of 28 from y 8 reach down to 120, the tip of the shield.
        for (int i = 0; i < 4; ++i)
            g.fillRect(0, 8 + i * 28, 130, 28, bands[i]);
        // The outline's pen is 3 wide and centred on the path, so with the clip still on its outer
        // half would be cut off.
        g.setClipping(false);
        g.setPen(QPen(QColor(30, 30, 30), 3));
        g.setBrush(Qt::NoBrush);
        g.drawPath(shield);
        g.setPen(QPen(Qt::white, 4));
        g.drawLine(65, 14, 65, 108);
        return p;
    }();
    return pm;
}

QPixmap drillingRig()
{
    static QPixmap pm = [] {
        QPixmap p(235, 283);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 190);
        sky.setColorAt(0, QColor(110, 160, 215));
        sky.setColorAt(1, QColor(215, 232, 245));
        // Unlike the other two pictures this one is not cleared first: sky and ground (190 + 93 =
        // 283) together cover every pixel.
        g.fillRect(0, 0, 235, 190, sky);
        g.fillRect(0, 190, 235, 93, QColor(150, 120, 80));
        g.fillRect(0, 190, 235, 10, QColor(95, 140, 70));
        // Carrier truck.
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(220, 150, 30));
        g.drawRect(40, 160, 150, 26);
        g.drawRect(150, 140, 40, 22);
        g.setBrush(QColor(40, 40, 40));
        for (int x : {60, 100, 170})
            g.drawEllipse(QPointF(x, 190), 11, 11);
        // Mast with lattice.
        g.setPen(QPen(QColor(60, 60, 60), 3));
        g.drawLine(80, 160, 95, 20);
        g.drawLine(110, 160, 95, 20);
        g.setPen(QPen(QColor(60, 60, 60), 1.2));
        for (int y = 30; y < 160; y += 16) {
            // t runs from 0 at the mast's top (y 20) to 1 at its foot (y 160), so 15 * t is half
            // the distance between the legs. At y 94, t is about 0.53 and the brace goes from x
            // 87.1 to 102.9, ending 16 lower.
            const double t = (y - 20) / 140.0;
            g.drawLine(QPointF(95 - 15 * t, y), QPointF(95 + 15 * t, y + 16));
        }
        // Drill string into the ground.
        g.setPen(QPen(QColor(30, 30, 30), 2));
        g.drawLine(95, 40, 95, 260);
        return p;
    }();
    return pm;
}

} // namespace shell
