// The main window's page output: printing, the screenshot, the document, and closing the pages.

#include "shell/frmMAIN.h"

#include "shell/Look.h"
#include "shell/PageList.h"
#include "shell/RecordInput.h"
#include "shell/mdiAUTOSTART.h"

#include "graphics/Statusfeld.h"
#include "graphics/clsSEITE.h"
#include "platform/office/Word.h"
#include "platform/sys/Files.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StatusBar.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

using graphics::Statusfeld;
using shell::Menuepunkt;

using shell::joinPath;
using shell::WaitCursor;

// Ends the display of the loaded pages and turns what is on screen into output: paper, a BMP image
// of the whole main window, or a document with the active page's pictures. Printing and closing
// work through the windows of the MDI area, while the document takes just the active one. The
// screenshot builds its folder and proposed name from status bar panel texts, so these have to be
// filled beforehand. No method here sets up an error guard, so a raised error passes to the
// caller.
void frmMAIN::closePages()
{
    WaitCursor wait;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        // The widget's type is tested as well, so the start screen stays open even when
        // startWindow_ is null.
        if (sub == startWindow_ || qobject_cast<mdiAUTOSTART*>(sub->widget()))
            continue;
        if (input_ && sub->widget() == input_->window())
            continue;
        sub->close();
    }
    // Takes back what showPagePanels showed, over the same range of panels.
    for (int i = Statusfeld::ANZEIGEN; i <= Statusfeld::SCHLIESSEN; ++i)
        stbMAIN->Panels(i)->hide();
    // The evaluation commands disable this menu once their page is up; without this line it would
    // stay disabled after the pages are gone.
    menuItem(Menuepunkt::mnuDATEI)->setEnabled(true);
    menuItem(Menuepunkt::mnuEXTRAS)->setEnabled(true);
}

void frmMAIN::printPages()
{
    const QList<QMdiSubWindow*> pages = shell::pageList(mdiArea_);
    const int active = shell::activePageNumber(pages, mdiArea_);
    cdlDRUCKEN->CancelError = true;
    cdlDRUCKEN->Flags = ui::cdlPDNoSelection | ui::cdlPDCollate | ui::cdlPDDisablePrintToFile;
    cdlDRUCKEN->Min = 1;
    cdlDRUCKEN->Max = int(pages.size());
    cdlDRUCKEN->FromPage = cdlDRUCKEN->ToPage = active;
    cdlDRUCKEN->ShowPrinter();
    WaitCursor wait;
    // The range the dialog returns, not one guessed from its flags.
    int from = 1, to = int(pages.size());
    if (cdlDRUCKEN->Flags & ui::cdlPDPageNums) {
        // Both ends are clamped to the existing pages: with 5 pages, a range of 2 to 9 prints 2 to
        // 5. With no pages, to is 0 and the loop does not run.
        from = std::max(1, cdlDRUCKEN->FromPage);
        to = std::min(int(pages.size()), cdlDRUCKEN->ToPage);
    }
    ui::PrintRun run(ui::printer());
    for (int k = from; k <= to; ++k)
        if (auto* page = dynamic_cast<clsSEITE*>(pages.at(k - 1)->widget()))
            page->DRUCKEN();
}

void frmMAIN::saveScreenshot()
{
    const QString folder = joinPath(joinPath(PROJEKTSPFAD(), stbMAIN->Panels(2)->text()), QStringLiteral("JPG"));
    if (!sys::folderExists(folder))
        QDir().mkpath(folder);
    const QString preset = stbMAIN->Panels(6)->text() + QStringLiteral("-1");
    QString name = ui::InputBox(QStringLiteral("Bitte bestätigen oder ändern Sie den Dateinamen. Vorgabe: ") +
                                    QDir::toNativeSeparators(joinPath(folder, preset + QStringLiteral(".bmp"))),
                                QStringLiteral("KOPIE"), preset);
    // An empty name ends the command without a message; the folder made above remains.
    if (name.isEmpty())
        return;
    // A name, not a path: the file stays in the screenshot folder.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Two dots in a row are refused anywhere, so "a..b" fails too, while "a.b" passes.
    bool bad = name == QLatin1String(".") || name.contains(QLatin1String("..")) || name.trimmed().isEmpty();
    for (QChar c : name)
        bad = bad || forbidden.contains(c) || c.unicode() < 32;
    if (bad) {
        ui::MsgBox(
            vb::text(QStringLiteral(
                         "Der Dateiname darf keinen Ordner und keines der Zeichen / \\ : * ? \" < > | enthalten."),
                     QStringLiteral("The file name must not contain a folder or any of / \\ : * ? \" < > |")),
            ui::vbOKOnly | ui::vbExclamation, QStringLiteral("KOPIE"));
        return;
    }
    const QString file = joinPath(folder, name + QStringLiteral(".bmp"));
    if (sys::fileExists(file) &&
        ui::MsgBox(vb::text(QStringLiteral("Die Datei ") + name + QStringLiteral(".bmp existiert bereits. Ersetzen?"),
                            QStringLiteral("The file ") + name + QStringLiteral(".bmp exists. Replace it?")),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("KOPIE")) != ui::vbYes)
        return;
    WaitCursor wait;
    // Lets pending repaints run after the boxes have closed, so that the grab shows the current
    // state.
    sys::doEvents();
    // What the Print Screen key copied: the main window with menus and status bar.
    const QImage shot = grab().toImage();
    if (!shot.save(file, "BMP"))
        vb::raise(vb::errPathFileAccess, QDir::toNativeSeparators(file));
    sys::doEvents();
}

void frmMAIN::sendToDocument()
{
    WaitCursor wait;
    office::Application word;
    word.Documents_Add();
    word.Visible = true;
    word.WindowState = 1;
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (active && active->widget()) {
        for (ui::PictureBox* pic : active->widget()->findChildren<ui::PictureBox*>()) {
            // Pictures on hidden parents count as invisible too and are left out.
            if (!pic->isVisible())
                continue;
            office::Selection* sel = word.getSelection();
            sel->TypeText(pic->objectName());
            sel->TypeParagraph();
            QGuiApplication::clipboard()->clear();
            // The picture travels through the clipboard, so it must be set before Paste; what the
            // user had copied is replaced.
            QGuiApplication::clipboard()->setImage(pic->renderToImage());
            sel->Paste();
            sel->TypeParagraph();
        }
    }
    // What the release does, done here so that a document no program took
    // is not lost without a word, however late the desktop says so.
    const QString notOpened =
        vb::text(QStringLiteral("Kein Programm hat das Dokument geöffnet. Es wurde gespeichert als\n"),
                 QStringLiteral("No program opened the document. It was saved as\n"));
    // The callback holds its own copy of the text, since it may run after this method has
    // returned.
    word.writeDocument(
        [notOpened](const QString& path) { ui::tellWhereSaved(QStringLiteral("Word"), notOpened, path); });
}
