/*
 * Collects drawing primitives page by page and replays them through a QPainter when the job ends.
 * The current page lives in the DrawTarget base; NewPage() and EndDoc() move it into pages_, and
 * resetJob() empties both. Between beginPrint() and endPrint(), jobs that go to a PDF file share
 * filePainter_, so the file stays open from one EndDoc() to the next. Other jobs use a painter
 * that lives for one EndDoc() only.
 */
#include "platform/ui/Printer.h"

#include "platform/ui/Controls.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace ui {
namespace {

constexpr int errPrinter = 482;

QSizeF sheetMm(int orientation)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter); // portrait
    return orientation == 2 ? a4.transposed() : a4;
}

} // namespace

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setResolution(600);
    applyLayout();
}

// An open file print is closed while printer_ still exists, because the painter draws on it.
Printer::~Printer() { endPrint(); }

void Printer::applyLayout()
{
    // With the full page and no margins, the origin of the drawing is the corner of the sheet, not
    // of the printable area.
    printer_->setFullPage(true);
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                        orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0)));
}

int Printer::logPixelsX() const { return printer_->resolution(); }
int Printer::logPixelsY() const { return printer_->resolution(); }

double Printer::Width() const { return sheetMm(orientation_).width() * TwipsPerMm; }
double Printer::Height() const { return sheetMm(orientation_).height() * TwipsPerMm; }
// An inch has 1440 twips, so at 600 dots per inch 14400 twips become 6000 device units.
double Printer::deviceWidth() const { return Width() * logPixelsX() / 1440.0; }
double Printer::deviceHeight() const { return Height() * logPixelsY() / 1440.0; }

void Printer::setPaperSize(int code)
{
    if (code != 9)
        raiseControlError(errInvalidPropertyValue);
    paperSize_ = code;
    applyLayout();
}

void Printer::setOrientation(int code)
{
    if (code != 1 && code != 2)
        raiseControlError(errInvalidPropertyValue);
    orientation_ = code;
    applyLayout();
}

void Printer::setOutputFileName(const QString& path)
{
    printer_->setOutputFileName(path);
    // Set explicitly, so that the output is PDF whatever suffix the name has.
    if (!path.isEmpty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
}

QString Printer::outputFileName() const { return printer_->outputFileName(); }

void Printer::NewPage()
{
    // The page is kept even when nothing was drawn on it, so a blank sheet between drawn ones is
    // printed. The clear() afterwards gives the moved-from vector a definite empty state.
    pages_.push_back(std::move(mutablePrimitives()));
    mutablePrimitives().clear();
    setCurrentX(0);
    setCurrentY(0);
    changed();
}

int Printer::pageCount() const { return int(pages_.size()) + (primitives().empty() ? 0 : 1); }

// An index outside the finished pages, negative ones included, gives the current page. The
// reference is good only until the job's pages change.
const std::vector<Primitive>& Printer::page(int index) const
{
    if (index >= 0 && std::size_t(index) < pages_.size())
        return pages_[std::size_t(index)];
    return primitives();
}

void Printer::resetJob()
{
    pages_.clear();
    mutablePrimitives().clear();
    setCurrentX(0);
    setCurrentY(0);
    changed();
}

void Printer::EndDoc()
{
    if (!primitives().empty()) {
        pages_.push_back(std::move(mutablePrimitives()));
        mutablePrimitives().clear();
    }
    const bool drawn = std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return !p.empty(); });
    if (!drawn) {
        resetJob();
        return;
    }
    // The print dialog may have changed the layout through qprinter(), so the job's own sheet is
    // set again.
    applyLayout();
    QPainter local;
    QPainter* painter = &local;
    if (printing_ && toFile()) {
        // The next job of the print continues the file on a new sheet.
        if (filePainter_ && filePainter_->isActive()) {
            printer_->newPage();
            painter = filePainter_.get();
        } else {
            filePainter_ = std::make_unique<QPainter>();
            painter = filePainter_.get();
        }
    }
    if (!painter->isActive() && !painter->begin(printer_.get())) {
        // The job is dropped before the error is raised, so its pages do not turn up in the next
        // one.
        filePainter_.reset();
        resetJob();
        throw vb::RuntimeError(errPrinter, vb::text(QStringLiteral("Druckerfehler"), QStringLiteral("Printer error")));
    }
    // The model's sheet and the printer's sheet differ only by rounding.
    const QRectF sheet = printer_->pageLayout().fullRectPixels(printer_->resolution());
    const double sx = sheet.width() / deviceWidth();
    const double sy = sheet.height() / deviceHeight();
    // A printer that cannot make copies itself (a file) gets each sheet as
    // often as asked for; collated, the job's sheets in turn.
    const int copies = printer_->supportsMultipleCopies() ? 1 : std::max(1, printer_->copyCount());
    const bool collate = printer_->collateCopies();
    const int sheets = int(pages_.size());
    bool first = true;
    for (int n = 0; n < copies * sheets; ++n) {
        // Two copies of three sheets run n from 0 to 5: collated, n % 3 gives 0 1 2 0 1 2;
        // otherwise n / 2 gives 0 0 1 1 2 2.
        const int i = collate ? n % sheets : n / copies;
        if (!first)
            printer_->newPage();
        first = false;
        // Saved and restored around each sheet, since the painter lives on and the scales would
        // otherwise multiply.
        painter->save();
        painter->scale(sx, sy);
        paintPrimitives(*painter, pages_[std::size_t(i)]);
        painter->restore();
    }
    if (painter == &local)
        local.end();
    resetJob();
}

bool Printer::toFile() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
}

void Printer::beginPrint()
{
    // A print still open is closed first, so two prints never share one painter.
    endPrint();
    printing_ = true;
}

void Printer::endPrint()
{
    printing_ = false;
    if (filePainter_ && filePainter_->isActive())
        filePainter_->end();
    filePainter_.reset();
}

void Printer::KillDoc() { resetJob(); }

Printer& printer()
{
    static Printer* instance = nullptr;
    if (!instance) {
        instance = new Printer;
        // Gone with the application, while Qt is still there.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

} // namespace ui
