#pragma once

// Input as the window system delivers it: to the top-level window, which
// passes it on to the widget under the point.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <initializer_list>

// Sends mouse events of the given types, at point at of w, to w's window.
inline void sendToWindowAt(QWidget* w, QPoint at, std::initializer_list<QEvent::Type> types,
                           Qt::MouseButton button = Qt::NoButton)
{
    QWidget* top = w->window();
    QWindow* win = top->windowHandle();
    ASSERT_NE(win, nullptr) << "the window is not shown";
    const QPointF local = w->mapTo(top, at);
    const QPointF global = w->mapToGlobal(at);
    for (const QEvent::Type t : types) {
        const Qt::MouseButtons held = t == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent e(t, local, global, t == QEvent::MouseMove ? Qt::NoButton : button, held, {});
        QCoreApplication::sendEvent(win, &e);
    }
}

inline void clickWindowAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    sendToWindowAt(w, at, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, button);
}

// The pointer moved, no button held, to point at of w.
inline void moveWindowTo(QWidget* w, QPoint at) { sendToWindowAt(w, at, {QEvent::MouseMove}); }

// The list of an open list editor opened with Alt+Down on window and the
// entry text chosen with the arrow keys and Enter in the list.
inline void chooseInList(QWindow* window, QComboBox* list, const QString& text)
{
    QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const int k = list->findText(text);
    ASSERT_GE(k, 0) << text.toStdString();
    for (int n = 0; n < list->count() && list->view()->currentIndex().row() != k; ++n)
        QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
}
