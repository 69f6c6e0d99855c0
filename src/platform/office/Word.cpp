#include "platform/office/Word.h"

#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>

namespace office {

namespace {

// Text as RTF: control characters escaped, everything beyond ASCII as \uN
// with "?" for readers that cannot show it.
QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += '\\';
            out += char(u);
        } else if (c == QLatin1Char('\n')) {
            out += "\\line ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray rtfPicture(const QImage& image)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    // size in twips at 96 dpi
    const int wTwips = image.width() * 15, hTwips = image.height() * 15;
    QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                     QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(wTwips) +
                     "\\pichgoal" + QByteArray::number(hTwips) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += "}";
    return out;
}

} // namespace

QByteArray Document::rtf() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
    for (const Piece& p : pieces_) {
        switch (p.kind) {
        case Piece::Text: out += rtfText(p.text); break;
        case Piece::Paragraph: out += "\\par\n"; break;
        case Piece::Picture: out += rtfPicture(p.picture); break;
        }
    }
    out += "}\n";
    return out;
}

void Selection::TypeText(const QString& text) { doc_->pieces_.append({Document::Piece::Text, text, {}}); }

void Selection::TypeParagraph() { doc_->pieces_.append({Document::Piece::Paragraph, {}, {}}); }

void Selection::Paste()
{
    const QClipboard* cb = QGuiApplication::clipboard();
    const QImage image = cb->image();
    if (!image.isNull())
        doc_->pieces_.append({Document::Piece::Picture, {}, image});
    else if (!cb->text().isEmpty())
        TypeText(cb->text());
}

Application::Application() = default;

Application::~Application()
{
    if (Visible && doc_ && !written_) {
        try {
            writeDocument();
        } catch (const vb::RuntimeError&) {
            // nothing to show: the release has no caller to tell
        }
    }
}

Document* Application::Documents_Add()
{
    doc_ = std::make_unique<Document>();
    sel_ = std::make_unique<Selection>(doc_.get());
    return doc_.get();
}

Selection* Application::getSelection()
{
    if (!sel_)
        vb::raise(vb::errObjectNotSet);
    return sel_.get();
}

QString Application::writeDocument()
{
    if (!doc_)
        vb::raise(vb::errObjectNotSet);
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("Veldrano-Dokumente"));
    QDir().mkpath(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    path_ = QDir(folder).filePath(QStringLiteral("Dokument-%1.rtf").arg(stamp));
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc_->rtf()) < 0 || !f.commit())
        vb::raise(70, QStringLiteral("%1: %2").arg(path_, f.errorString()));
    written_ = true;
    sys::openDocument(path_);
    return path_;
}

} // namespace office
