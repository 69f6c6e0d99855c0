#pragma once

#include "common/Responder.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"

#include <QStringList>
#include <gtest/gtest.h>

// Records every box the graphics code shows and answers it (OK by default).
// Both message boxes and run-time error boxes land here.
class BoxLog {
public:
    struct Box {
        QString title, text;
    };

    explicit BoxLog(bool ok = true) : ok_(ok)
    {
        ui::setDialogHandler([this](const ui::DialogRequest& r) {
            boxes.append({r.title, r.text});
            ui::DialogAnswer a;
            a.button = ok_ ? ui::vbOK : ui::vbCancel;
            a.cancelled = !ok_;
            return a;
        });
        vb::setErrorBoxHook([this](const QString& t, const QString& x) {
            boxes.append({t, x});
            return ok_;
        });
    }
    ~BoxLog()
    {
        // Hand the boxes back to the responder for the tests that follow.
        ui::installErrorBoxHook();
        Responder::get().hook();
    }
    void answerOk(bool ok) { ok_ = ok; }
    int count(const QString& title) const
    {
        int n = 0;
        for (const Box& b : boxes)
            n += b.title == title;
        return n;
    }
    QString summary() const
    {
        QStringList l;
        for (const Box& b : boxes)
            l << b.title + QStringLiteral(": ") + b.text;
        return l.join(QStringLiteral(" | "));
    }

    QList<Box> boxes;

private:
    bool ok_;
};
