#pragma once

// The program on a sample installation, wired as at start-up, its main
// window loaded; waits are skipped.

#include "shell/ShellFixture.h"

#include "program/Programm.h"
#include "shell/PageList.h"

#include <QMdiArea>
#include <QMdiSubWindow>

class ProgramTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        parts = &programm.verbinden();
        sys::setSleepHook([](int) {});
        build();
        start();
    }
    void TearDown() override
    {
        sys::setSleepHook({});
        ShellTest::TearDown();
    }
    QStringList pages() const
    {
        QStringList out;
        for (QMdiSubWindow* sub : shell::pageList(main->mdiArea()))
            out << shell::windowName(sub);
        return out;
    }

    // The program's wiring of this test (it outlives the main window).
    program::Programm programm;
};
