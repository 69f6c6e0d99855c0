#pragma once

#include "platform/ui/DrawTarget.h"

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace ui {

// The printer: the drawing model on the whole sheet (A4 landscape unless set
// otherwise), collecting the pages of one print job until EndDoc sends them
// to the QPrinter (a real printer chosen in the print dialog, or a PDF file).
// Nothing is written before EndDoc, so KillDoc leaves no trace.
class Printer : public DrawTarget {
public:
    Printer();
    ~Printer() override;

    double deviceWidth() const override;
    double deviceHeight() const override;
    int logPixelsX() const override;
    int logPixelsY() const override;
    double Width() const override;  // sheet width, twips
    double Height() const override; // sheet height, twips
    bool isPrinter() const override { return true; }

    // PaperSize 9 (A4); Orientation 1 portrait, 2 landscape.
    int PaperSize() const { return paperSize_; }
    void setPaperSize(int code);
    int Orientation() const { return orientation_; }
    void setOrientation(int code);

    // Output to a PDF file; an empty name prints to the QPrinter's printer.
    void setOutputFileName(const QString& path);
    QString outputFileName() const;
    // The QPrinter behind it, for the print dialog to configure.
    QPrinter& qprinter() { return *printer_; }

    // Ends the current page and starts a new one.
    void NewPage();
    // Sends the job's pages to the printer and starts a new job. A job
    // without any drawing prints nothing. A printer that cannot be opened
    // raises run-time error 482.
    void EndDoc();
    // Discards the job in progress.
    void KillDoc();

    // One print of several jobs (one a page): while it runs, jobs printed to
    // a file go into that one file in order instead of each replacing the
    // one before; endPrint closes the file. Jobs to a printer stay jobs of
    // their own.
    void beginPrint();
    void endPrint();

    // The pages of the job in progress: the finished ones and, when it has
    // been drawn upon, the current one.
    int pageCount() const;
    const std::vector<Primitive>& page(int index) const;

private:
    void applyLayout();
    void resetJob();
    bool toFile() const;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> filePainter_; // open while a print goes to a file
    bool printing_ = false;
    std::vector<std::vector<Primitive>> pages_;
    int paperSize_ = 9;
    int orientation_ = 2;
};

// One print of several jobs for the time of a scope.
class PrintRun {
public:
    explicit PrintRun(Printer& p) : p_(p) { p_.beginPrint(); }
    ~PrintRun() { p_.endPrint(); }
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

private:
    Printer& p_;
};

// The program's printer object.
Printer& printer();

} // namespace ui
