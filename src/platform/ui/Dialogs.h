#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

// Every message box, input box and common dialog of the program goes through
// here. Without a handler the real Qt dialogs are shown; tests install a
// handler that answers instead.
namespace ui {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbMsgBoxHelpButton = 16384,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};
// Not a result: the Help button, for its caption.
constexpr int vbHelpButton = 8;

// The message box. An empty title shows the application's name. With
// vbMsgBoxHelpButton the Help button opens helpFile (the box stays open).
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}, const QString& helpFile = {},
           int helpContext = 0);

// A file written for another program that no program of the desktop opened:
// a box titled title (OK only) with notOpened, the text before the path, and
// the path where the file was saved.
void tellWhereSaved(const QString& title, const QString& notOpened, const QString& path);

// The input box: the text entered, or "" on Cancel (cancelled tells which).
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 bool* cancelled = nullptr);

// Shows a window modal and returns when it is closed. Tests replace the
// user: a hook gets the window instead (it works its controls and closes it).
void showModal(QDialog& window);
using ModalHook = std::function<void(QDialog& window)>;
void setModalHook(ModalHook hook);

// Installs the run-time error box (OK/Cancel, exclamation) of platform/vb on
// this service, so that error boxes are message boxes like any other.
void installErrorBoxHook();

// Helpers of the box (also for tests of the box itself).
int buttonSet(int style);                 // style & 15
bool buttonSetHas(int style, int result); // a result is one of the box's buttons
int cancelAnswer(int style);              // what closing the box without a choice gives
QString resultName(int result);           // "OK", "Cancel", "Yes", ...
QString buttonCaption(int result);        // the button's caption in the run's language ("&Ja", "&Yes", ...)
// The real box, not shown (the caller owns it). resultOf maps the clicked
// button back to the result.
QMessageBox* buildMessageBox(const QString& prompt, int style, const QString& title, QWidget* parent = nullptr);
int resultOf(const QMessageBox& box);

// ---- the handler -------------------------------------------------------

enum class DialogKind { Message, Input, Color, File, Printer };

struct DialogRequest {
    DialogKind kind = DialogKind::Message;
    QString title;
    QString text;        // message text, input prompt
    int style = 0;       // message: buttons, icon, default button, help
    QString defaultText; // input: preset answer; file: FileName
    QString helpFile;    // message with Help button
    int helpContext = 0;
    int32_t color = 0; // colour: the colour held (red in the lowest byte)
    bool save = false; // file: save (true) or open dialog
    QString filter;    // file: the filter ("Text|*.txt|All|*.*")
    int flags = 0;     // common dialog Flags
    int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0, copies = 1; // printer
};

struct DialogAnswer {
    bool cancelled = false;
    int button = 0;       // message: vbOK ...
    QString text;         // input text; file name; printer: the file printed to (empty: as chosen before)
    int32_t color = 0;    // colour chosen
    bool allPages = true; // printer: all pages, or fromPage..toPage
    int fromPage = 0, toPage = 0, copies = 1;
};

using DialogHandler = std::function<DialogAnswer(const DialogRequest&)>;
void setDialogHandler(DialogHandler handler); // empty = real dialogs
bool hasDialogHandler();

// ---- the common dialog -------------------------------------------------

enum : int {
    cdlPDSelection = 1,
    cdlPDPageNums = 2,
    cdlPDNoSelection = 4,
    cdlPDCollate = 16,
    cdlPDDisablePrintToFile = 524288,
    cdlOFNOverwritePrompt = 2,
    cdlOFNFileMustExist = 4096,
};

enum : int { cdlHelpContext = 1, cdlHelpContents = 3 };

// The common dialog control (invisible on its form). Cancel raises run-time
// error 32755 when CancelError is set, else it leaves the properties as they
// were.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog(QObject* parent = nullptr, const QString& name = {});

    int32_t Color = 0; // red in the lowest byte
    int Flags = 0;
    bool CancelError = false;
    QString DialogTitle;
    QString FileName;
    QString FileTitle; // the file name without folder, after ShowOpen/ShowSave
    QString Filter;
    QString InitDir;
    int Min = 0, Max = 0, FromPage = 0, ToPage = 0, Copies = 1;
    QString HelpFile;
    int HelpCommand = 0;
    int HelpContext = 0;

    // The printer that the print dialog sets up (device, copies, range);
    // may stay null.
    QPrinter* printer = nullptr;

    void ShowColor();
    void ShowPrinter();
    void ShowOpen();
    void ShowSave();
    // Opens HelpFile with the desktop's default program and returns at once.
    void ShowHelp();

private:
    void showFile(bool save);
};

} // namespace ui
