#pragma once

// Lets the program show its real modal boxes for the life of the object and
// works them as a user does: keys and clicks go to the box's window (its
// QWindow), where the desktop delivers them. Each box that opens gets the
// next action. A box that an action leaves open is closed after a while and
// fails the test, so that a box that takes no input cannot hang the test.

#include "common/Responder.h"

#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

class RealBoxes {
public:
    using Action = std::function<void(QWidget* box)>;
    struct Seen {
        QString title;
        QString text;
        Qt::WindowFlags flags;
        bool answered = true; // false: closed by the guard, the box took no input
    };

    explicit RealBoxes(std::deque<Action> actions) : actions_(std::move(actions))
    {
        ui::setDialogHandler({});
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ~RealBoxes()
    {
        timer_.stop();
        Responder::get().hook();
    }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    const QList<Seen>& seen() const { return seen_; }
    bool allUsed() const { return actions_.empty(); }

    // A key pressed and released in the box's window.
    static Action key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        return [k, m](QWidget* box) { QTest::keyClick(box->windowHandle(), k, m); };
    }
    // Keys one after the other.
    static Action keys(QList<Qt::Key> ks)
    {
        return [ks](QWidget* box) {
            for (Qt::Key k : ks)
                QTest::keyClick(box->windowHandle(), k);
        };
    }
    // A left click on the button with this caption, at its place in the window.
    static Action click(const QString& caption)
    {
        return [caption](QWidget* box) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                if (b->text().remove(QLatin1Char('&')) == caption && b->isVisible()) {
                    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      b->mapTo(box, b->rect().center()));
                    return;
                }
            }
            ADD_FAILURE() << "no button " << caption.toStdString() << " in box " << box->windowTitle().toStdString();
        };
    }

private:
    void poll()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            current_ = nullptr;
            return;
        }
        if (box == current_) {
            if (++ticks_ < 300)
                return;
            ADD_FAILURE() << "box \"" << box->windowTitle().toStdString() << "\" took no input";
            seen_.last().answered = false;
            if (auto* d = qobject_cast<QDialog*>(box))
                d->reject();
            return;
        }
        current_ = box;
        ticks_ = 0;
        Seen s{box->windowTitle(), {}, box->windowFlags()};
        if (auto* m = qobject_cast<QMessageBox*>(box))
            s.text = m->text();
        seen_.append(s);
        if (actions_.empty()) {
            ADD_FAILURE() << "no action for box \"" << s.title.toStdString() << "\": " << s.text.toStdString();
            if (auto* d = qobject_cast<QDialog*>(box))
                d->reject();
            return;
        }
        Action a = std::move(actions_.front());
        actions_.pop_front();
        a(box);
        // The same widget shown again later is a new box.
        if (!box->isVisible())
            current_ = nullptr;
    }

    std::deque<Action> actions_;
    QList<Seen> seen_;
    QTimer timer_;
    QPointer<QWidget> current_;
    int ticks_ = 0;
};
