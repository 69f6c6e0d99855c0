#pragma once

#include <QString>

#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

// Small pieces of behaviour that several dialogs share.
namespace ui {

// The keypad's decimal key types the given separator (empty: the locale's)
// instead of its own character: the replacing key goes to receiver, and the
// answer is true. Any other key is left alone (false).
bool keypadDecimal(QObject* receiver, QKeyEvent* e, QString separator = {});

// Moves a top-level window so that its top-left corner stands at the given
// fractions of its screen's width and height.
void moveToScreenFraction(QWidget& window, double fx, double fy);

// Calls place now and once more when the window system first shows the
// window framed: before that its frame is not known (frameGeometry() is the
// bare window), and a place reckoned from it would leave the frame's border
// outside the screen.
void placeAgainWhenFramed(QWidget& window, const std::function<void()>& place);

// A fixed dialog has no minimise button; where the window manager draws one
// anyway, minimising it would hide the dialog and, with it, the blocked
// main window. The dialog comes back at once instead.
void keepFromMinimising(QWidget& dialog);

} // namespace ui
