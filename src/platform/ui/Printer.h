#pragma once

#include "platform/ui/DrawTarget.h"

#include <memory>
#include <vector>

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

    // The pages of the job in progress: the finished ones and, when it has
    // been drawn upon, the current one.
    int pageCount() const;
    const std::vector<Primitive>& page(int index) const;

private:
    void applyLayout();
    void resetJob();

    std::unique_ptr<QPrinter> printer_;
    std::vector<std::vector<Primitive>> pages_;
    int paperSize_ = 9;
    int orientation_ = 2;
};

// The program's printer object.
Printer& printer();

} // namespace ui
