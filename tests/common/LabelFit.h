#pragma once

// Whether every label of a window shows its text whole, measured apart from
// the label: the text's lines in the label's font, laid out as the label's
// alignment and word wrap lay them out, must lie inside the label, inside
// every widget it stands in, and clear of every other control of the window.
// Check and option boxes are measured the same way inside the room their
// style leaves beside the box, and a frame's title inside the frame.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

namespace labelfit {

// Widgets that hold controls and draw no text over them.
inline bool isHolder(const QWidget* w)
{
    const QByteArray c = w->metaObject()->className();
    return c == "QWidget" || c == "QFrame" || c == "QGroupBox" || c == "QStackedWidget" ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QGroupBox*>(w);
}

// A label's text where it is drawn, in the label's coordinates.
inline QRect labelTextRect(const QLabel& l)
{
    const QRect room = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
    const QString text = l.text();
    const bool rich = l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l.font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (l.wordWrap())
            doc.setTextWidth(room.width());
        const QSize need(int(std::ceil(l.wordWrap() ? doc.size().width() : doc.idealWidth())),
                         int(std::ceil(doc.size().height())));
        return QStyle::alignedRect(l.layoutDirection(), l.alignment(), need, room);
    }
    int flags = int(l.alignment()) | Qt::TextExpandTabs;
    if (l.wordWrap())
        flags |= Qt::TextWordWrap;
    return QFontMetrics(l.font(), const_cast<QLabel*>(&l)).boundingRect(room, flags, text);
}

// A check or option box's caption where it is drawn, in the button's coordinates.
inline QRect buttonTextRect(const QAbstractButton& b, QRect* room)
{
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    const bool radio = qobject_cast<const QRadioButton*>(&b) != nullptr;
    *room = b.style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, &b);
    const QFontMetrics fm(b.font(), const_cast<QAbstractButton*>(&b));
    return fm.boundingRect(*room, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextShowMnemonic, b.text());
}

// The ink of a label's text in the window's coordinates: where its glyphs
// are, which is what another transparent label's text must not meet.
inline QRect labelInk(const QLabel& l, const QWidget& window)
{
    const QRect text = labelTextRect(l);
    QRect ink = text;
    const bool rich =
        l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text()));
    const QFontMetrics fm(l.font(), const_cast<QLabel*>(&l));
    if (!rich && !l.text().contains(QLatin1Char('\n')) && text.height() < 2 * fm.height())
        ink = fm.tightBoundingRect(l.text()).translated(text.left(), text.top() + fm.ascent());
    return ink.translated(l.mapTo(&window, QPoint(0, 0)));
}

// Whether widget a is painted over widget b: of the two branches below
// their nearest common ancestor, a's comes later in the stacking order.
inline bool paintedOver(const QWidget* a, const QWidget* b)
{
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
        if (!p->isAncestorOf(a))
            continue;
        const QObject* ca = a;
        while (ca->parent() != p)
            ca = ca->parent();
        const QObject* cb = b;
        while (cb->parent() != p)
            cb = cb->parent();
        return p->children().indexOf(ca) > p->children().indexOf(cb);
    }
    return false;
}

inline QString describe(const QWidget& window, const QWidget& w, const QString& text)
{
    const QString name = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    return QStringLiteral("%1 (%2): %3 \"%4\"")
        .arg(window.objectName(), window.windowTitle(), name, QString(text).replace(QLatin1Char('\n'), " / "));
}

inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every label, check box and option button of the window whose text is not
// whole, with its window, text and measures.
inline QStringList cut(const QWidget& window)
{
    QStringList out;
    const auto shown = [&](const QWidget* w) { return w->isVisibleTo(&window) && w->width() > 0 && w->height() > 0; };
    // The controls that texts must keep clear of: visible widgets that are no
    // holders and do not stand inside another control.
    QList<const QWidget*> controls;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!shown(w) || w->isWindow() || isHolder(w))
            continue;
        bool inControl = false;
        for (const QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            inControl = inControl || !isHolder(p);
        if (!inControl)
            controls << w;
    }

    const auto check = [&](const QWidget& w, const QRect& text, const QRect& room, const QString& caption) {
        const QString what = describe(window, w, caption);
        if (text.width() > room.width() || text.height() > room.height()) {
            out << what + QStringLiteral(": needs %1x%2 px, has %3x%4")
                              .arg(text.width())
                              .arg(text.height())
                              .arg(room.width())
                              .arg(room.height());
            return;
        }
        // Inside every widget it stands in, up to the window.
        QRect r = text;
        for (const QWidget* p = &w; p != &window; p = p->parentWidget()) {
            if (!p->rect().contains(r)) {
                out << what + QStringLiteral(": drawn at %1, outside %2 (%3)")
                                  .arg(rectText(r), p->objectName(), rectText(p->rect()));
                return;
            }
            r.translate(p->pos());
        }
        if (!window.rect().contains(r)) {
            out << what + QStringLiteral(": drawn at %1, outside the window (%2)")
                              .arg(rectText(r), rectText(window.rect()));
            return;
        }
        // Clear of the other controls.
        for (const QWidget* c : controls) {
            if (c == &w || c->isAncestorOf(&w) || w.isAncestorOf(c) || !paintedOver(c, &w))
                continue;
            const QRect cr(c->mapTo(&window, QPoint(0, 0)), c->size());
            // Transparent labels cut each other only where their glyphs meet.
            const auto* other = qobject_cast<const QLabel*>(c);
            const auto* self = qobject_cast<const QLabel*>(&w);
            if (other && self && !other->autoFillBackground()) {
                if (!other->text().isEmpty() && labelInk(*self, window).intersects(labelInk(*other, window)))
                    out << what + QStringLiteral(": its glyphs at %1 meet those of %2 at %3")
                                      .arg(rectText(labelInk(*self, window)), other->objectName(),
                                           rectText(labelInk(*other, window)));
                continue;
            }
            if (cr.intersects(r))
                out << what + QStringLiteral(": drawn at %1, under %2 at %3")
                                  .arg(rectText(r),
                                       c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName(),
                                       rectText(cr));
        }
    };

    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (!shown(l) || l->text().isEmpty() || l->isWindow())
            continue;
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        check(*l, labelTextRect(*l), room, l->text());
    }
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!shown(b) || b->text().isEmpty() ||
            !(qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)))
            continue;
        QRect room;
        const QRect text = buttonTextRect(*b, &room);
        check(*b, text, room, b->text());
    }
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) {
        if (!shown(g) || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.textAlignment = g->alignment();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        check(*g, title, g->rect(), g->title());
    }
    return out;
}

// Whether the window's frame lies inside the available room of its screen.
inline QString outsideScreen(const QWidget& window)
{
    const QScreen* s = window.screen();
    if (!s)
        return QStringLiteral("%1: on no screen").arg(window.objectName());
    // The window system's frame, as it stands now.
    const QRect avail = s->availableGeometry();
    const QRect frame = window.windowHandle() ? window.windowHandle()->frameGeometry() : window.frameGeometry();
    if (avail.contains(frame))
        return {};
    return QStringLiteral("%1 (%2): frame %3 (right %4, bottom %5) leaves the screen's room %6 (right %7, bottom %8)")
        .arg(window.objectName(), window.windowTitle(), rectText(frame))
        .arg(frame.right())
        .arg(frame.bottom())
        .arg(rectText(avail))
        .arg(avail.right())
        .arg(avail.bottom());
}

} // namespace labelfit
