/*
 * Drives a Printer through drawing calls into a PDF in a temporary folder and judges the result
 * from outside, with pdftotext, pdfinfo and pdftoppm, which must be installed. Drawing collects
 * pages in a job; EndDoc writes the job out and KillDoc drops it, and after either the page count
 * is 0 again. The file name is set before the job is ended. A PrintRun object spans several jobs
 * that belong in one file, and its scope is closed before that file is read.
 */
#include "common/ErrorOf.h"
#include "common/ProgramOutput.h"
#include "common/QtWarnings.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Page 0 stands for the whole document; otherwise -f and -l name the same page, so only that one
// is read. The final "-" sends the text to standard output instead of a file.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return programOutput("pdftotext", args << "-enc"
                                           << "UTF-8" << pdf << "-");
}

// Each test gets a folder and a printer of its own. dir is declared first and so destroyed last:
// the folder outlives the printer that writes into it. pdf() only forms the path and creates
// nothing.
class PrinterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Printer printer;
    QString pdf() const { return dir.filePath("seite.pdf"); }
};

TEST_F(PrinterTest, TheSheetIsA4LandscapeInEveryUnit)
{
    EXPECT_TRUE(printer.isPrinter());
    EXPECT_FALSE(PictureBox().isPrinter());
    EXPECT_EQ(printer.PaperSize(), 9);
    EXPECT_EQ(printer.Orientation(), 2);
    // Width and Height are in twips, 56.7 to the millimetre: 297 mm are 16839.9.
    EXPECT_NEAR(printer.Width(), 297 * 56.7, 1e-6);
    EXPECT_NEAR(printer.Height(), 210 * 56.7, 1e-6);
    EXPECT_EQ(printer.logPixelsY(), 600);

    printer.setScaleMode(vbMillimeters);
    EXPECT_NEAR(printer.ScaleWidth(), 297, 1e-9);
    EXPECT_NEAR(printer.ScaleHeight(), 210, 1e-9);
    // Line widths in millimetres turn into printer dots.
    EXPECT_NEAR(printer.ScaleX(1, vbMillimeters, vbPixels), 56.7 * 600 / 1440, 1e-9);
    printer.setScaleMode(vbPixels);
    // 16839.9 twips at 600 dots per 1440 twips are 7016.625 dots; the fraction is kept, not
    // rounded to whole dots.
    EXPECT_NEAR(printer.ScaleWidth(), 297 * 56.7 * 600 / 1440, 1e-6);

    printer.setOrientation(1);
    printer.setScaleMode(vbMillimeters);
    EXPECT_NEAR(printer.ScaleWidth(), 210, 1e-9);
    // 380 is the VB error for an invalid property value: other codes are refused, not replaced by
    // a default.
    EXPECT_EQ(errorOf([&] { printer.setOrientation(3); }), 380);
    EXPECT_EQ(errorOf([&] { printer.setPaperSize(8); }), 380);
}

TEST_F(PrinterTest, EndDocWritesThePagesToAPdfFile)
{
    printer.setOutputFileName(pdf());
    printer.setScaleMode(vbMillimeters);
    printer.setFontSize(12);
    printer.setCurrentX(20);
    printer.setCurrentY(20);
    printer.Print("Lageplan Bohrungen");
    printer.Line(20, 40, 200, 40);
    EXPECT_EQ(printer.pageCount(), 1);
    printer.NewPage();
    // A new page puts the position back, so the test sets it again before printing.
    EXPECT_EQ(printer.CurrentX(), 0);
    printer.setCurrentX(20);
    printer.setCurrentY(20);
    printer.Print(QString::fromUtf8("Schnitt A–A Größe 5") + cp1252Char(176));
    // The letters a, b and g in this font must come out of the PDF as Greek characters, not as
    // Latin ones, so the text stays searchable.
    printer.setFontName("Symbol");
    printer.Print("abg");
    EXPECT_EQ(printer.pageCount(), 2);
    printer.EndDoc();

    ASSERT_TRUE(QFile::exists(pdf()));
    EXPECT_EQ(printer.pageCount(), 0); // a new job begins
    EXPECT_TRUE(pdfText(pdf(), 1).contains("Lageplan Bohrungen"));
    const QString second = pdfText(pdf(), 2);
    EXPECT_TRUE(second.contains(QString::fromUtf8("Schnitt A–A Größe 5°"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QString::fromUtf8("αβγ"))) << second.toStdString();
    const QString info = programOutput("pdfinfo", {pdf()});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2")));
    // 297 x 210 mm are 841.9 x 595.3 points; the pattern leaves room for how the width is rounded.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
}

TEST_F(PrinterTest, DrawingLandsWhereItsMillimetresSay)
{
    printer.setOutputFileName(pdf());
    printer.setScaleMode(vbMillimeters);
    printer.Line(100, 50, 120, 70, rgbColor(0, 0, 255), LineKind::FilledBox);
    // DrawWidth counts in dots, whatever the scale mode: half a millimetre is 0.5 * 23.625 = 11.8
    // dots.
    printer.setDrawWidth(printer.ScaleX(0.5, vbMillimeters, vbPixels));
    printer.Line(20, 150, 280, 150);
    printer.EndDoc();

    // Rasterised independently at 72 dpi: a millimetre is 2.835 pixels.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf(), dir.filePath("r")}), 0);
    QImage img(dir.filePath("r.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 842);
    EXPECT_EQ(img.height(), 595);
    // Pixels per millimetre. The box's middle at 110, 60 mm thus falls on pixel 311, 170.
    const double k = 72 / 25.4;
    const QRgb inBox = img.pixel(int(110 * k), int(60 * k));
    // Bounds instead of an exact blue leave room for colour conversion on the way through the PDF.
    EXPECT_GT(qBlue(inBox), 200);
    EXPECT_LT(qRed(inBox), 60);
    // 5 mm left of the box, and then 5 mm below it, the paper must be white. The mask drops the
    // alpha byte.
    EXPECT_EQ(img.pixel(int(95 * k), int(60 * k)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(int(110 * k), int(75 * k)) & 0xFFFFFF, 0xFFFFFFu);
    // Half a millimetre is only about 1.4 pixels here, so smoothing may leave the line grey;
    // darker than the middle is enough.
    EXPECT_LT(qGray(img.pixel(int(150 * k), int(150 * k))), 128); // the half-millimetre line
    EXPECT_EQ(img.pixel(int(150 * k), int(153 * k)) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PrinterTest, KillDocLeavesNoFile)
{
    printer.setOutputFileName(pdf());
    printer.setScaleMode(vbMillimeters);
    printer.setCurrentX(20);
    printer.setCurrentY(20);
    printer.Print("verworfen");
    // The job has two pages when it is dropped, so a finished page must go as well as the one in
    // progress.
    printer.NewPage();
    printer.Line(0, 0, 100, 100);
    printer.KillDoc();
    EXPECT_EQ(printer.pageCount(), 0);
    EXPECT_FALSE(QFile::exists(pdf()));
    // Nothing left for the next EndDoc either.
    printer.EndDoc();
    EXPECT_FALSE(QFile::exists(pdf()));
}

// Each page is a job of its own; within one print to a file the jobs go
// into that file in order, each as many times as the copies asked for.
TEST_F(PrinterTest, JobsOfOnePrintGoIntoTheOneFile)
{
    auto job = [&](const char* text) {
        printer.setScaleMode(vbMillimeters);
        printer.setCurrentX(20);
        printer.setCurrentY(20);
        printer.Print(text);
        printer.EndDoc();
    };
    // Gives 0 if pdfinfo reports no page count, so the comparison fails with a plain number.
    auto pages = [&] {
        const QRegularExpressionMatch m =
            QRegularExpression("Pages:\\s+(\\d+)").match(programOutput("pdfinfo", {pdf()}));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    printer.setOutputFileName(pdf());
    {
        PrintRun print(printer);
        job("Seite eins");
        job("Seite zwei");
    }
    EXPECT_EQ(pages(), 2);
    EXPECT_TRUE(pdfText(pdf(), 1).contains("Seite eins"));
    EXPECT_TRUE(pdfText(pdf(), 2).contains("Seite zwei"));

    // outside a print a job replaces the file, as a new print does
    job("Seite drei");
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(pdfText(pdf(), 1).contains("Seite drei"));

    printer.qprinter().setCopyCount(2);
    {
        PrintRun print(printer);
        job("Kopie eins");
        job("Kopie zwei");
    }
    printer.qprinter().setCopyCount(1);
    // Two jobs of one page, two copies each: eins, eins, zwei, zwei. Pages 2 and 3 tell this order
    // from eins, zwei, eins, zwei.
    EXPECT_EQ(pages(), 4);
    EXPECT_TRUE(pdfText(pdf(), 2).contains("Kopie eins"));
    EXPECT_TRUE(pdfText(pdf(), 3).contains("Kopie zwei"));
}

// A file that cannot be written is the printer error, in the run's language.
TEST_F(PrinterTest, PrinterErrorInTheRunsLanguage)
{
    // The folder "fehlt" does not exist in the fresh temporary folder, so the file cannot be
    // opened.
    printer.setOutputFileName(dir.filePath("fehlt/seite.pdf"));
    // Must come before the loop, as an unexpected Qt warning fails the test. One call covers the
    // warnings of both rounds.
    expectQtWarning("QPainter::begin(): Returned false",
                    "the printer's file cannot be opened on purpose: Qt says so when the painter cannot begin");
    for (bool english : {false, true}) {
        vb::setEnglish(english);
        printer.setScaleMode(vbMillimeters);
        printer.Line(0, 0, 100, 100);
        // Stays empty if nothing is thrown, so the comparison below catches a missing error too.
        QString text;
        try {
            PrintRun print(printer);
            printer.EndDoc();
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), 482);
            text = e.description();
        }
        EXPECT_EQ(text, english ? QStringLiteral("Printer error") : QStringLiteral("Druckerfehler"));
        // The failed job is dropped, so the second round does not start with the first one's page.
        EXPECT_EQ(printer.pageCount(), 0);
    }
    // The language outlives this test, so it is put back for those that follow.
    vb::setEnglish(false);
}

TEST_F(PrinterTest, TheProgramsPrinterIsOneObject)
{
    Printer& p = ui::printer();
    EXPECT_EQ(&p, &ui::printer());
    EXPECT_TRUE(p.isPrinter());
    EXPECT_EQ(p.qprinter().pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
