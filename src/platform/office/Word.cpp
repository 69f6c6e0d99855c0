#include "platform/office/Word.h"

#include "platform/sys/Files.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A4 in twips, and a margin of 20 mm on every side.
constexpr int kA4Short = 11906, kA4Long = 16838, kMargin = 1134;
// Room above a picture for its caption line.
constexpr int kCaption = 400;

// The picture at 96 dpi, made smaller where it would not fit the text area
// (never larger), so that no word processor cuts it off.
QByteArray rtfPicture(const QImage& image, int areaWidth, int areaHeight)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    double wTwips = image.width() * 15.0, hTwips = image.height() * 15.0;
    const double scale = std::min({1.0, areaWidth / std::max(wTwips, 1.0), areaHeight / std::max(hTwips, 1.0)});
    wTwips *= scale;
    hTwips *= scale;
    QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                     QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(int(wTwips)) +
                     "\\pichgoal" + QByteArray::number(int(hTwips)) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += "}";
    return out;
}

// The documents' folder: one of the user's own in the user's cache folder,
// reused by every run, so that nothing another user puts anywhere stops a
// document, receives it or stands in its place.
QString documentFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    errno = 0;
    if (cache.isEmpty() || !QDir().mkpath(cache))
        sys::raiseOsError(errno, cache);
    const QString folder = QDir(cache).filePath(QStringLiteral("Veldrano-Dokumente"));
    sys::ownFolder(folder);
    return folder;
}

// Documents are named by the millisecond they are written in; one of a
// millisecond that already has one gets a number after it.
const QRegularExpression& documentName()
{
    static const QRegularExpression name(QStringLiteral("^Dokument-\\d{8}-\\d{6}-\\d{3}(-\\d+)?\\.rtf$"));
    return name;
}

// A document stays a week, time enough to open it again from the folder.
constexpr time_t kKeptSeconds = 7 * 24 * 60 * 60;

// Removes the documents older than a week, so that the folder does not grow
// without end: regular files of a document's name only, looked at and
// removed in the folder that was checked, no link followed. What cannot be
// removed stays without a message.
void removeOldDocuments(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    const time_t before = std::time(nullptr) - kKeptSeconds;
    while (const dirent* e = ::readdir(entries)) {
        if (!documentName().match(QFile::decodeName(e->d_name)).hasMatch())
            continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_mtime < before)
            (void)::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(entries); // closes fd
}

// A new file for the document, made with O_EXCL: nothing at a name, a
// document of the same millisecond or anything else, is ever written over;
// the next name is taken. Its descriptor; *path its name.
int newDocument(const QString& folder, QString* path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("Dokument-%1.rtf").arg(stamp)
                                    : QStringLiteral("Dokument-%1-%2.rtf").arg(stamp).arg(n);
        *path = QDir(folder).filePath(name);
        sys::NotRegular what;
        const int fd = sys::openRegularFile(*path, O_WRONLY | O_CREAT | O_EXCL, &what, 0666);
        if (fd >= 0)
            return fd;
        // a bound, should every name be taken
        if (errno != EEXIST || n >= 1000)
            sys::raiseOsError(errno, *path);
    }
}

} // namespace

bool Document::landscape() const
{
    for (const Piece& p : pieces_)
        if (p.kind == Piece::Picture && p.picture.width() > p.picture.height())
            return true;
    return false;
}

QByteArray Document::rtf() const
{
    // A4 in the orientation of the pictures (the pages are landscape), both
    // for the document and its section, which readers take in turn.
    const bool quer = landscape();
    const int w = quer ? kA4Long : kA4Short, h = quer ? kA4Short : kA4Long;
    const QByteArray W = QByteArray::number(w), H = QByteArray::number(h), M = QByteArray::number(kMargin);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    out += "\\paperw" + W + "\\paperh" + H + "\\margl" + M + "\\margr" + M + "\\margt" + M + "\\margb" + M +
           (quer ? "\\landscape" : "") + "\n";
    out += "\\sectd\\pgwsxn" + W + "\\pghsxn" + H + "\\marglsxn" + M + "\\margrsxn" + M + "\\margtsxn" + M +
           "\\margbsxn" + M + (quer ? "\\lndscpsxn" : "") + "\n\\f0\\fs20\n";
    for (const Piece& p : pieces_) {
        switch (p.kind) {
        case Piece::Text: out += rtfText(p.text); break;
        case Piece::Paragraph: out += "\\par\n"; break;
        case Piece::Picture: out += rtfPicture(p.picture, w - 2 * kMargin, h - 2 * kMargin - kCaption); break;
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

QString Application::writeDocument(std::function<void(const QString& path)> notOpened)
{
    if (!doc_)
        vb::raise(vb::errObjectNotSet);
    const QString folder = documentFolder();
    removeOldDocuments(folder);
    const int fd = newDocument(folder, &path_);
    const QByteArray rtf = doc_->rtf();
    QFile f;
    const bool opened = f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    const bool whole = opened && f.write(rtf) == rtf.size() && f.flush();
    const QString why = f.errorString();
    if (opened)
        f.close();
    else
        ::close(fd);
    if (!whole) {
        // no half document stays to be taken for one
        ::unlink(QFile::encodeName(path_).constData());
        vb::raise(70, QStringLiteral("%1: %2").arg(path_, why));
    }
    written_ = true;
    std::function<void()> told;
    if (notOpened)
        told = [notOpened, path = path_] { notOpened(path); };
    sys::openDocument(path_, std::move(told));
    return path_;
}

} // namespace office
