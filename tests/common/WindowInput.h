#pragma once

// Input as the window system delivers it: to the top-level window, which
// passes it on to the widget under the point.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

inline void clickWindowAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = w->window();
    QWindow* win = top->windowHandle();
    ASSERT_NE(win, nullptr) << "the window is not shown";
    const QPointF local = w->mapTo(top, at);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, {});
    QCoreApplication::sendEvent(win, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, {});
    QCoreApplication::sendEvent(win, &release);
}
