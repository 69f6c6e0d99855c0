#include "platform/ui/Dialogs.h"

#include "platform/vb/Language.h"

#include "platform/sys/Sys.h"
#include "platform/sys/Termination.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace ui {
namespace {

DialogHandler& handler()
{
    static DialogHandler h;
    return h;
}

QString titleOrApp(const QString& title) { return title.isEmpty() ? QCoreApplication::applicationName() : title; }

// For tests that run the program as a process of its own: with
// VELDRANO_BOX_LOG naming a file, each message box on screen appends its
// text there, on one line, once it waits for the answer.
void noteBoxShown(QString prompt)
{
    const QString path = qEnvironmentVariable("VELDRANO_BOX_LOG");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(prompt.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n');
}

// A box of Ja and Nein alone answers only to a button: Escape and a close
// from the window's frame do nothing, so that no single key throws work
// away. The program's own close (a session's end) still closes it.
class OnlyAButtonAnswers : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            return true;
        if (e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        return false;
    }
};

QPointer<QWidget>& lastDialogParent()
{
    static QPointer<QWidget> w;
    return w;
}

// The window a dialog belongs to: the active one, or, while the desktop has
// not yet handed the activation back after an earlier dialog, that
// dialog's window.
QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    QWidget* w = lastDialogParent();
    return w && w->isVisible() ? w : nullptr;
}

// Puts the focus back on a widget once its window is active again: the
// desktop hands the activation back some time after a dialog has closed,
// and the window then gives the focus to whatever it holds at that moment.
// One at a time: the last dialog's holds.
class FocusOnActivation : public QObject {
public:
    static void arm(QWidget* window, QWidget* focus)
    {
        static QPointer<FocusOnActivation> current;
        delete current.data();
        current = new FocusOnActivation(window, focus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && watched == parent()) {
            // A focus the program has set since (a window it opened) stays.
            const QWidget* now = static_cast<QWidget*>(parent())->focusWidget();
            if (focus_ && (!now || now == focus_) && focus_->isVisible() && focus_->isEnabled())
                focus_->setFocus(Qt::ActiveWindowFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    FocusOnActivation(QWidget* window, QWidget* focus) : QObject(window), focus_(focus)
    {
        window->installEventFilter(this);
        // An activation much later is the user's own (back from another
        // program) and keeps the focus it finds.
        QTimer::singleShot(2000, this, &QObject::deleteLater);
    }

    QPointer<QWidget> focus_;
};

// The window that a dialog belongs to is active again when the dialog
// closes, its focus where it was. Left to the desktop, the activation goes
// back to the main window without a focus, and the main window then gives
// it to the first child window in its focus chain, which comes to the front.
class KeepActiveWindow {
public:
    KeepActiveWindow() : window_(dialogParent())
    {
        if (window_) {
            lastDialogParent() = window_;
            focus_ = window_->focusWidget();
        }
    }
    ~KeepActiveWindow()
    {
        if (!window_ || !window_->isVisible())
            return;
        const bool focusKept = focus_ && focus_->window() == window_;
        if (focusKept && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::ActiveWindowFocusReason);
        if (!window_->isActiveWindow()) {
            if (focusKept)
                FocusOnActivation::arm(window_, focus_);
            window_->activateWindow();
        }
    }
    KeepActiveWindow(const KeepActiveWindow&) = delete;
    KeepActiveWindow& operator=(const KeepActiveWindow&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

struct ButtonMap {
    QMessageBox::StandardButton qt;
    int result;
};
constexpr ButtonMap kButtons[] = {
    {QMessageBox::Ok, vbOK},       {QMessageBox::Cancel, vbCancel}, {QMessageBox::Abort, vbAbort},
    {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}, {QMessageBox::Yes, vbYes},
    {QMessageBox::No, vbNo},
};

QMessageBox::StandardButton qtButton(int result)
{
    for (const ButtonMap& b : kButtons)
        if (b.result == result)
            return b.qt;
    return QMessageBox::NoButton;
}

// The results of a button set, in the order the box offers them.
QList<int> resultsOf(int style)
{
    switch (buttonSet(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

// "Text|*.txt;*.csv|All|*.*" -> "Text (*.txt *.csv)", "All (*.*)"
QStringList nameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

void cancelled(const CommonDialog& d)
{
    if (d.CancelError)
        vb::raise(vb::errCancel);
}

} // namespace

// ---- message box ---------------------------------------------------------

int buttonSet(int style) { return style & 15; }

bool buttonSetHas(int style, int result) { return resultsOf(style).contains(result); }

int cancelAnswer(int style)
{
    switch (buttonSet(style)) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel: return vbCancel;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNo: return vbNo;
    default: return vbOK;
    }
}

QString resultName(int result)
{
    switch (result) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel: return QStringLiteral("Cancel");
    case vbAbort: return QStringLiteral("Abort");
    case vbRetry: return QStringLiteral("Retry");
    case vbIgnore: return QStringLiteral("Ignore");
    case vbYes: return QStringLiteral("Yes");
    case vbNo: return QStringLiteral("No");
    default: return QStringLiteral("?%1").arg(result);
    }
}

QString buttonCaption(int result)
{
    switch (result) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel:
    case vbAbort:
        return vb::text(QStringLiteral("Abbrechen"),
                        result == vbAbort ? QStringLiteral("Abort") : QStringLiteral("Cancel"));
    // The letter answers the box by itself (QMessageBox takes a button's
    // mnemonic without Alt); OK and Cancel have Return and Escape instead.
    case vbRetry: return vb::text(QStringLiteral("&Wiederholen"), QStringLiteral("&Retry"));
    case vbIgnore: return vb::text(QStringLiteral("&Ignorieren"), QStringLiteral("&Ignore"));
    case vbYes: return vb::text(QStringLiteral("&Ja"), QStringLiteral("&Yes"));
    case vbNo: return vb::text(QStringLiteral("&Nein"), QStringLiteral("&No"));
    case vbHelpButton: return vb::text(QStringLiteral("&Hilfe"), QStringLiteral("&Help"));
    default: return {};
    }
}

QMessageBox* buildMessageBox(const QString& prompt, int style, const QString& title, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(titleOrApp(title));
    box->setText(prompt);
    switch (style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    const QList<int> results = resultsOf(style);
    // The buttons speak the run's language, not the desktop's.
    for (int r : results)
        box->addButton(qtButton(r))->setText(buttonCaption(r));
    if (style & vbMsgBoxHelpButton)
        box->addButton(QMessageBox::Help)->setText(buttonCaption(vbHelpButton));
    if (buttonSet(style) == vbYesNo) {
        box->setWindowFlags((box->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                            ~Qt::WindowCloseButtonHint);
        box->installEventFilter(new OnlyAButtonAnswers(box));
    }
    const int index = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    box->setDefaultButton(qtButton(results.value(index, results.first())));
    return box;
}

int resultOf(const QMessageBox& box)
{
    const QMessageBox::StandardButton b = box.standardButton(box.clickedButton());
    for (const ButtonMap& m : kButtons)
        if (m.qt == b)
            return m.result;
    return vbCancel;
}

int MsgBox(const QString& prompt, int buttons, const QString& title, const QString& helpFile, int helpContext)
{
    // At a session's end nothing is asked: the box goes as one open then
    // goes, without a choice.
    if (sys::terminationRequested())
        return cancelAnswer(buttons);
    if (handler()) {
        DialogRequest req;
        req.kind = DialogKind::Message;
        req.title = titleOrApp(title);
        req.text = prompt;
        req.style = buttons;
        req.helpFile = helpFile;
        req.helpContext = helpContext;
        return handler()(req).button;
    }
    const KeepActiveWindow keep;
    QWidget* parent = dialogParent();
    std::unique_ptr<QMessageBox> box(buildMessageBox(prompt, buttons, title, parent));
    // Without a window of ours to sit on (a box at start-up), the desktop
    // would put it behind whatever window the user has in front.
    if (!parent)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QTimer::singleShot(0, box.get(), [&] { noteBoxShown(prompt); });
    for (;;) {
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        if (clicked && clicked == box->button(QMessageBox::Help)) {
            // The help opens beside the box, which stays until a choice is made.
            sys::openDocument(helpFile);
            continue;
        }
        if (!clicked)
            return cancelAnswer(buttons);
        return resultOf(*box);
    }
}

void tellWhereSaved(const QString& title, const QString& notOpened, const QString& path)
{
    MsgBox(notOpened + QDir::toNativeSeparators(path), vbOKOnly | vbInformation, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled)
{
    bool wasCancelled = false;
    QString text;
    if (handler()) {
        DialogRequest req;
        req.kind = DialogKind::Input;
        req.title = titleOrApp(title);
        req.text = prompt;
        req.defaultText = defaultText;
        const DialogAnswer a = handler()(req);
        wasCancelled = a.cancelled;
        text = a.cancelled ? QString() : a.text;
    } else {
        const KeepActiveWindow keep;
        QInputDialog dlg(dialogParent());
        dlg.setWindowTitle(titleOrApp(title));
        dlg.setLabelText(prompt);
        dlg.setTextValue(defaultText);
        dlg.setOkButtonText(buttonCaption(vbOK));
        dlg.setCancelButtonText(buttonCaption(vbCancel));
        wasCancelled = dlg.exec() != QDialog::Accepted;
        if (!wasCancelled)
            text = dlg.textValue();
    }
    if (cancelled)
        *cancelled = wasCancelled;
    return text;
}

namespace {
ModalHook& modalHook()
{
    static ModalHook h;
    return h;
}
} // namespace

void setModalHook(ModalHook hook) { modalHook() = std::move(hook); }

void showModal(QDialog& window)
{
    if (modalHook()) {
        window.setModal(true);
        window.show();
        modalHook()(window);
        window.hide();
        return;
    }
    const KeepActiveWindow keep;
    window.exec();
}

void installErrorBoxHook()
{
    vb::setErrorBoxHook([](const QString& title, const QString& text) {
        return MsgBox(text, vbOKCancel | vbExclamation, title) == vbOK;
    });
}

void setDialogHandler(DialogHandler h) { handler() = std::move(h); }
bool hasDialogHandler() { return bool(handler()); }

// ---- common dialog -------------------------------------------------------

CommonDialog::CommonDialog(QObject* parent, const QString& name) : QObject(parent) { setObjectName(name); }

void CommonDialog::ShowColor()
{
    if (handler()) {
        DialogRequest req;
        req.kind = DialogKind::Color;
        req.title = DialogTitle;
        req.color = Color;
        req.flags = Flags;
        const DialogAnswer a = handler()(req);
        if (a.cancelled)
            return cancelled(*this);
        Color = a.color;
        return;
    }
    const KeepActiveWindow keep;
    const QColor c = QColorDialog::getColor(toQColor(Color), dialogParent(), DialogTitle);
    if (!c.isValid())
        return cancelled(*this);
    Color = fromQColor(c);
}

void CommonDialog::ShowPrinter()
{
    if (handler()) {
        DialogRequest req;
        req.kind = DialogKind::Printer;
        req.title = DialogTitle;
        req.flags = Flags;
        req.minPage = Min;
        req.maxPage = Max;
        req.fromPage = FromPage;
        req.toPage = ToPage;
        req.copies = Copies;
        const DialogAnswer a = handler()(req);
        if (a.cancelled)
            return cancelled(*this);
        Flags &= ~(cdlPDPageNums | cdlPDSelection);
        if (!a.allPages) {
            Flags |= cdlPDPageNums;
            FromPage = a.fromPage;
            ToPage = a.toPage;
        }
        Copies = a.copies;
        if (printer) {
            if (!a.text.isEmpty()) {
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(a.text);
            }
            printer->setCopyCount(Copies);
            printer->setPrintRange(a.allPages ? QPrinter::AllPages : QPrinter::PageRange);
            if (!a.allPages)
                printer->setFromTo(FromPage, ToPage);
        }
        return;
    }

    QPrinter local;
    QPrinter* p = printer ? printer : &local;
    p->setCollateCopies(Flags & cdlPDCollate);
    p->setCopyCount(Copies > 0 ? Copies : 1);
    const KeepActiveWindow keep;
    QPrintDialog dlg(p, dialogParent());
    if (!DialogTitle.isEmpty())
        dlg.setWindowTitle(DialogTitle);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, !(Flags & cdlPDNoSelection));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Printing to a file stays offered whatever the flags say: it is how a
    // PDF is made here.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (Max >= Min && Max > 0)
        dlg.setMinMax(Min, Max);
    if (FromPage > 0 && ToPage >= FromPage)
        dlg.setFromTo(FromPage, ToPage);
    dlg.setPrintRange((Flags & cdlPDPageNums) ? QAbstractPrintDialog::PageRange : QAbstractPrintDialog::AllPages);
    if (dlg.exec() != QDialog::Accepted)
        return cancelled(*this);
    Flags &= ~(cdlPDPageNums | cdlPDSelection | cdlPDCollate);
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        Flags |= cdlPDPageNums;
        FromPage = dlg.fromPage();
        ToPage = dlg.toPage();
    } else if (dlg.printRange() == QAbstractPrintDialog::Selection) {
        Flags |= cdlPDSelection;
    }
    if (p->collateCopies())
        Flags |= cdlPDCollate;
    Copies = p->copyCount();
}

void CommonDialog::ShowOpen() { showFile(false); }
void CommonDialog::ShowSave() { showFile(true); }

void CommonDialog::showFile(bool save)
{
    QString chosen;
    if (handler()) {
        DialogRequest req;
        req.kind = DialogKind::File;
        req.title = DialogTitle;
        req.save = save;
        req.defaultText = FileName;
        req.filter = Filter;
        req.flags = Flags;
        const DialogAnswer a = handler()(req);
        if (a.cancelled)
            return cancelled(*this);
        chosen = a.text;
    } else {
        const KeepActiveWindow keep;
        QFileDialog dlg(dialogParent(), DialogTitle, InitDir);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save) {
            dlg.setFileMode(QFileDialog::AnyFile);
            dlg.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & cdlOFNOverwritePrompt));
        } else {
            dlg.setFileMode((Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        // A type reads as the program names it; its patterns stay behind
        // the name, where they still choose the files shown.
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        const QStringList filters = nameFilters(Filter);
        if (!filters.isEmpty())
            dlg.setNameFilters(filters);
        if (!FileName.isEmpty())
            dlg.selectFile(FileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return cancelled(*this);
        chosen = dlg.selectedFiles().constFirst();
    }
    FileName = chosen;
    FileTitle = QFileInfo(chosen).fileName();
}

void CommonDialog::ShowHelp() { sys::openDocument(HelpFile); }

} // namespace ui
