/*
 * Starts the Qt application and enters its event loop only once the main form has loaded.
 */
#include "platform/ui/Dialogs.h"
#include "program/Programm.h"
#include "shell/Product.h"
#include "shell/frmMAIN.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(shell::productName());
    ui::installErrorBoxHook();

    // Declared before the form, so it is destroyed after it.
    program::Programm programm;
    frmMAIN main(programm.verbinden());
    if (!main.Form_Load() || main.ended())
        return main.exitCode();
    return app.exec();
}
