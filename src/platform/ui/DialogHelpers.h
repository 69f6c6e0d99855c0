#pragma once

#include <QPoint>
#include <QSize>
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

// A dialog's button answers to its letter alone, as in a message box: a
// key without Ctrl or Alt that is the letter marked (&) in the caption of a
// visible, enabled button of dialog clicks that button, and the answer is
// true. Any other key is left alone (false).
bool clickByLetter(QWidget& dialog, const QKeyEvent& e);

// Moves a top-level window so that its top-left corner stands at the given
// fractions of its screen's width and height.
void moveToScreenFraction(QWidget& window, double fx, double fy);

// Places a top-level window by its frame: where gets the frame's size and
// gives the frame's top-left corner on the screen. A window manager frames a
// window only after it is shown; until then the window is placed again
// whenever it is exposed or moved, so that its frame, once known, stands
// where it belongs (and not its bare window with the frame around it).
void placeFramed(QWidget& window, const std::function<QPoint(QSize frame)>& where);

// A fixed dialog has no minimise button; where the window manager draws one
// anyway, minimising it would hide the dialog and, with it, the blocked
// main window. The dialog comes back at once instead.
void keepFromMinimising(QWidget& dialog);

// When the dialog goes off the screen, the window it came from (its parent's)
// is made the active one again, unless another window of the run has taken
// the activation meanwhile. Qt leaves that to the window manager, and under
// openbox a box of the dialog's that closed just before it left no window
// active: the keys went nowhere until a click.
void activateOpenerWhenHidden(QWidget& dialog);

} // namespace ui
