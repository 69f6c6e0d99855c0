/*
 * Shows a background color, a picture and the recorded drawing primitives in a widget, and turns
 * mouse input into signals in scale units. Both the screen repaint and renderToImage() go through
 * paintAll(), so a saved image has the same layers as the window. Changes to the drawing arrive
 * through changed(), which asks for a repaint that paintEvent() then carries out.
 */
#include "platform/ui/PictureBox.h"
#include "platform/vb/Language.h"

#include "platform/ui/Controls.h"
#include "platform/vb/Errors.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the widget before a repaint, so paintAll() has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt would report moves only while a button is held.
    setMouseTracking(true);
}

PictureBox::~PictureBox() = default;

void PictureBox::setWidth(double twips) { resize(twipsToPixels(twips), height()); }
void PictureBox::setHeight(double twips) { resize(width(), twipsToPixels(twips)); }
void PictureBox::setLeft(double twips) { move(twipsToPixels(twips), y()); }
void PictureBox::setTop(double twips) { move(x(), twipsToPixels(twips)); }

void PictureBox::Move(double left, double top, double width, double height)
{
    placeTwips(this, left, top, width, height);
}

QString PictureBox::Tag() const { return tag(this); }
void PictureBox::setTag(const QString& value) { ui::setTag(this, value); }

void PictureBox::setPicture(const QImage& image)
{
    picture_ = image;
    update();
}

void PictureBox::LoadPicture(const QString& path)
{
    if (path.isEmpty()) {
        setPicture(QImage());
        return;
    }
    // Checked before reading, because a failed read alone could not tell a missing file from an
    // invalid one. On either error the former picture stays.
    if (!QFileInfo::exists(path))
        vb::raise(vb::errFileNotFound);
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw vb::RuntimeError(481, vb::text(QStringLiteral("Ungültiges Bild"), QStringLiteral("Invalid picture")));
    setPicture(image);
}

// A drawing adds a hundred thousand primitives: one request until the
// repaint runs is enough.
void PictureBox::changed()
{
    if (updateRequested_)
        return;
    updateRequested_ = true;
    update();
}

void PictureBox::paintAll(QPainter& painter) const
{
    painter.fillRect(QRect(0, 0, width(), height()), toQColor(BackColor()));
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
    paintPrimitives(painter, primitives());
}

void PictureBox::paintEvent(QPaintEvent*)
{
    // Cleared before painting, so that the next change can ask for a repaint again.
    updateRequested_ = false;
    QPainter painter(this);
    paintAll(painter);
}

QImage PictureBox::renderToImage() const
{
    // A QImage without width or height is null and cannot be painted on, hence at least one pixel
    // each way.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter painter(&image);
    paintAll(painter);
    painter.end();
    return image;
}

// QImage picks the file format from the suffix of the path; false means that the file could not be
// written.
bool PictureBox::saveImage(const QString& path) const { return renderToImage().save(path); }

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    emit MouseDown(mouseButton(int(event->button())), shiftState(int(event->modifiers())), unitX(event->position().x()),
                   unitY(event->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    // A move has no button of its own, so the held ones are passed, unlike press and release,
    // which name the button that changed.
    emit MouseMove(mouseButton(int(event->buttons())), shiftState(int(event->modifiers())),
                   unitX(event->position().x()), unitY(event->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(mouseButton(int(event->button())), shiftState(int(event->modifiers())), unitX(event->position().x()),
                 unitY(event->position().y()));
    // MouseUp comes first, then Click, and only when the press began in this box and the release
    // is still inside it. A double click thus gives MouseDown, MouseUp, Click, DblClick, MouseUp.
    if (pressed_ && rect().contains(event->position().toPoint()))
        emit Click();
    pressed_ = false;
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click is no new MouseDown or Click.
    pressed_ = false;
    emit DblClick();
}

} // namespace ui
