#pragma once

// The program's main window shown on the screen at a given size, the site
// plan of the first record opened by Neuberechnen.

#include "ProgramFixture.h"

#include "plan/mdiSEITE1.h"
#include "tools/Werkzeug.h"

#include <QApplication>
#include <QTest>

class SeitenTest : public ProgramTest {
protected:
    // The main window at size w x h with the site plan in front.
    void lageplanZeigen(int w, int h)
    {
        main->showNormal(); // the start-up maximised it
        main->resize(w, h);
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
