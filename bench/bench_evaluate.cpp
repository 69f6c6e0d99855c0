// Berechnen and Neuberechnen on the sample record, from the menu to the painted
// site plan (with the section page behind it), without the fixed pauses.
// Target: under 1 s.

#include "common/Installation.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "program/Programm.h"
#include "shell/frmMAIN.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const fixtures::SampleLayout L = installSample(tmp);
    sys::setSleepHook([](int) {}); // the 1.5 s pauses of the commands
    // a box would wait for a user: say what it was and answer OK
    ui::setDialogHandler([](const ui::DialogRequest& r) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });
    vb::setErrorBoxHook([](const QString& title, const QString& text) {
        std::fprintf(stderr, "error box: %s: %s\n", qPrintable(title), qPrintable(text));
        return true;
    });
    program::Programm programm;
    frmMAIN main(programm.verbinden());
    if (!main.Form_Load())
        return 1;
    main.cnnX()->execute(QStringLiteral("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1"));
    QElapsedTimer t;
    for (int round = 0; round < 3; ++round) {
        t.start();
        main.mnuAUSWERTEN_Click();
        main.mnuNEUBERECHNEN_Click();
        QCoreApplication::processEvents();
        const double neu = t.nsecsElapsed() / 1e6;
        main.stbMAIN_PanelClick(15);
        t.start();
        main.mnuAUSWERTEN_Click();
        main.mnuBERECHNEN_Click();
        QCoreApplication::processEvents();
        const double ber = t.nsecsElapsed() / 1e6;
        main.stbMAIN_PanelClick(15);
        std::printf("round %d: Neuberechnen %.0f ms, Berechnen %.0f ms (target < 1000 ms each)\n", round + 1, neu, ber);
    }
    main.mnuBEENDEN_Click();
    return 0;
}
