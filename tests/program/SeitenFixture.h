#pragma once

// The program on the sample, its main window shown on the screen at a given
// size, the site plan of the first record opened by Neuberechnen.

#include "shell/ShellFixture.h"

#include "plan/mdiSEITE1.h"
#include "program/Programm.h"
#include "tools/Werkzeug.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

class SeitenTest : public ShellTest {
protected:
    void TearDown() override
    {
        werkzeuge::alleEntfernen();
        sys::setSleepHook({});
        ShellTest::TearDown();
    }
    // The main window at size w x h with the site plan in front.
    void lageplanZeigen(int w, int h)
    {
        program::verbinden();
        sys::setSleepHook([](int) {});
        build();
        start();
        main->resize(w, h);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->mnuAUSWERTEN_Click();
        main->mnuNEUBERECHNEN_Click();
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        plan = qobject_cast<mdiSEITE1*>(sub->widget());
        ASSERT_NE(plan, nullptr);
    }

    mdiSEITE1* plan = nullptr;
};
