#pragma once

#include "platform/ui/DrawTarget.h"

#include <QImage>
#include <QWidget>

namespace ui {

// The picture box: a widget with the classic drawing model that keeps what
// was drawn (a persistent image) and paints it on every repaint. Position and
// size are in twips of its parent (15 twips per pixel); its own scale starts
// in twips. A window that is drawn on itself can derive from it too.
class PictureBox : public QWidget, public DrawTarget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    using DrawTarget::setFont;
    using QWidget::setFont;

    double deviceWidth() const override { return width(); }
    double deviceHeight() const override { return height(); }
    int logPixelsX() const override { return 96; }
    int logPixelsY() const override { return 96; }
    double Width() const override { return width() * TwipsPerPixel; }
    double Height() const override { return height() * TwipsPerPixel; }
    double Left() const { return x() * TwipsPerPixel; }
    double Top() const { return y() * TwipsPerPixel; }
    void setWidth(double twips);
    void setHeight(double twips);
    void setLeft(double twips);
    void setTop(double twips);
    void Move(double left, double top, double width, double height);

    // The control's Tag (the common Tag of ui::tag()).
    QString Tag() const;
    void setTag(const QString& tag);

    // The background picture, drawn at its own size from the top-left corner
    // beneath everything drawn; Cls keeps it.
    const QImage& Picture() const { return picture_; }
    void setPicture(const QImage& image); // a null image removes it
    // LoadPicture: an empty path removes the picture; a missing file raises
    // error 53, a file that is no picture error 481.
    void LoadPicture(const QString& path);

    // The whole drawing (background, picture, everything drawn) as an image
    // of the box's size.
    QImage renderToImage() const;
    bool saveImage(const QString& path) const;

signals:
    // Mouse events in the box's scale units. button: 1 left, 2 right,
    // 4 middle (for moves: the buttons held); shift: 1 Shift, 2 Ctrl, 4 Alt.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Click();
    void DblClick();

protected:
    void changed() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintAll(QPainter& painter) const;

    QImage picture_;
    bool pressed_ = false;
    bool updateRequested_ = false; // a repaint is asked for and has not run yet
};

} // namespace ui
