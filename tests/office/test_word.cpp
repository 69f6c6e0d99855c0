#include "platform/office/Word.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pictures of an RTF file, decoded from their hex PNG data.
QList<QImage> picturesOf(const QByteArray& rtf)
{
    QList<QImage> out;
    qsizetype at = 0;
    while ((at = rtf.indexOf("\\pngblip", at)) >= 0) {
        const qsizetype start = rtf.indexOf('\n', at) + 1;
        const qsizetype end = rtf.indexOf('}', start);
        QByteArray hex = rtf.mid(start, end - start);
        hex.replace('\n', "");
        out << QImage::fromData(QByteArray::fromHex(hex), "PNG");
        at = end;
    }
    return out;
}

} // namespace

TEST(Word, DocumentHoldsTextsAndPicturesInOrderAndOpensOnRelease)
{
    QImage page(120, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.fillRect(10, 10, 40, 30, Qt::red);
    }
    QString opened;
    sys::setOpenDocumentHook([&](const QString& path) {
        opened = path;
        return true;
    });
    QString path;
    {
        office::Application word;
        word.Documents_Add();
        word.Visible = true;
        word.WindowState = 1;
        office::Selection* sel = word.getSelection();
        sel->TypeText("picBILD11");
        sel->TypeParagraph();
        QGuiApplication::clipboard()->setImage(page);
        sel->Paste();
        sel->TypeParagraph();
        sel->TypeText("Höhe {m} \\ Ende");
        sel->TypeParagraph();
    } // released: written and opened
    sys::setOpenDocumentHook({});
    ASSERT_FALSE(opened.isEmpty());
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("picBILD11\\par"));
    EXPECT_TRUE(rtf.contains("H\\u246?he \\{m\\} \\\\ Ende"));
    EXPECT_LT(rtf.indexOf("picBILD11"), rtf.indexOf("\\pngblip"));
    const QList<QImage> pictures = picturesOf(rtf);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), page.size());
    EXPECT_EQ(pictures[0].pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(pictures[0].pixelColor(100, 70), QColor(Qt::white));
    QFile::remove(opened);
}

TEST(Word, InvisibleDocumentIsNeitherWrittenNorOpened)
{
    bool opened = false;
    sys::setOpenDocumentHook([&](const QString&) { return opened = true; });
    {
        office::Application word;
        word.Documents_Add();
        word.getSelection()->TypeText("x");
    }
    sys::setOpenDocumentHook({});
    EXPECT_FALSE(opened);
}

namespace {

// The value of an RTF control word (-1 when it is not there).
int controlWord(const QByteArray& rtf, const char* word)
{
    const QRegularExpression re(QStringLiteral("\\\\%1(-?\\d+)(?![a-z])").arg(QLatin1String(word)));
    const auto m = re.match(QString::fromLatin1(rtf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool hasControlWord(const QByteArray& rtf, const char* word)
{
    return QRegularExpression(QStringLiteral("\\\\%1(?![a-z0-9])").arg(QLatin1String(word)))
        .match(QString::fromLatin1(rtf))
        .hasMatch();
}

} // namespace

// A4 in the page's orientation with margins, and pictures that fit the text
// area: a section picture of 240 mm keeps its size on A4 landscape, a larger
// one is made smaller, a tall one gets a portrait page.
TEST(Word, PageIsA4InThePicturesOrientationAndPicturesFit)
{
    struct Case {
        const char* name;
        QSize pixels;
        bool landscape;
        int goalWidth; // twips
    };
    const Case cases[] = {
        {"section 240 mm", {907, 600}, true, 907 * 15},
        {"wider than the page", {1900, 900}, true, 16838 - 2 * 1134},
        {"tall", {400, 700}, false, 400 * 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString opened;
        sys::setOpenDocumentHook([&](const QString& path) {
            opened = path;
            return true;
        });
        {
            office::Application word;
            word.Documents_Add();
            word.Visible = true;
            QImage page(c.pixels, QImage::Format_RGB32);
            page.fill(Qt::white);
            word.getSelection()->TypeText("picBILD21");
            word.getSelection()->TypeParagraph();
            QGuiApplication::clipboard()->setImage(page);
            word.getSelection()->Paste();
        }
        sys::setOpenDocumentHook({});
        QFile f(opened);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        const int w = controlWord(rtf, "paperw"), h = controlWord(rtf, "paperh");
        EXPECT_EQ(std::minmax(w, h), std::minmax(11906, 16838));
        EXPECT_EQ(w > h, c.landscape);
        EXPECT_EQ(hasControlWord(rtf, "landscape"), c.landscape);
        EXPECT_EQ(controlWord(rtf, "pgwsxn"), w);
        EXPECT_EQ(hasControlWord(rtf, "lndscpsxn"), c.landscape);
        for (const char* m : {"margl", "margr", "margt", "margb"})
            EXPECT_EQ(controlWord(rtf, m), 1134) << m;
        const int gw = controlWord(rtf, "picwgoal"), gh = controlWord(rtf, "pichgoal");
        EXPECT_NEAR(gw, c.goalWidth, 1);
        EXPECT_LE(gw, w - 2 * 1134);
        EXPECT_LE(gh, h - 2 * 1134);
        EXPECT_NEAR(double(gw) / gh, double(c.pixels.width()) / c.pixels.height(), 0.01);

        // What a word processor makes of it, where one is installed.
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (!office.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
            QTemporaryDir out;
            QProcess::execute(office, {"--headless", "--convert-to", "pdf", "--outdir", out.path(), opened});
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {QDir(out.path()).filePath(QFileInfo(opened).baseName() + ".pdf")});
            info.waitForFinished(30000);
            const QString text = QString::fromUtf8(info.readAllStandardOutput());
            // Word processors round the page to their own units: A4 to within half a point.
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
            ASSERT_TRUE(size.hasMatch()) << text.toStdString();
            const double pw = size.captured(1).toDouble(), ph = size.captured(2).toDouble();
            EXPECT_NEAR(c.landscape ? ph : pw, 595.276, 0.5) << text.toStdString();
            EXPECT_NEAR(c.landscape ? pw : ph, 841.89, 0.5) << text.toStdString();
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
        }
        f.close();
        QFile::remove(opened);
    }
}

namespace {

// Writes a document as the release does; its path, or the error's text.
QString writeOne(QString* error)
{
    sys::setOpenDocumentHook([](const QString&) { return true; });
    office::Application word;
    word.Documents_Add();
    word.getSelection()->TypeText("Bohrung 1");
    QString path;
    try {
        path = word.writeDocument();
    } catch (const vb::RuntimeError& e) {
        *error = e.description();
    }
    sys::setOpenDocumentHook({});
    return path;
}

} // namespace

// Documents go to one folder of the user's own in the user's cache folder,
// reused by every run: made with mode 0700 whatever the file mode mask; one
// of the user's own that is there loses group's and others' write rights.
// What stands at its name otherwise gives an error and receives nothing.
TEST(Word, DocumentsGoToOneFolderOfTheUsersOwn)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    ASSERT_TRUE(cache.startsWith(QDir::tempPath())) << "the tests' own cache folder";
    const QString folder = QDir(cache).filePath(QStringLiteral("Veldrano-Dokumente"));
    const QByteArray name = QFile::encodeName(folder);
    QTemporaryDir theirs;
    ASSERT_TRUE(theirs.isValid());
    const struct Case {
        const char* name;
        std::function<bool()> plant;
        mode_t mode;         // the folder's afterwards; 0: no document
        const char* problem; // the error's end otherwise
    } cases[] = {
        {"made by the first document", [] { return true; }, 0700, nullptr},
        {"there, 0777", [&] { return ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0; },
         0755, nullptr},
        {"a link to another folder",
         [&] { return ::symlink(QFile::encodeName(theirs.path()).constData(), name.constData()) == 0; }, 0,
         "ist eine symbolische Verknüpfung."},
        {"another user's folder",
         [&] {
             return ::geteuid() == 0 && ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0 &&
                    ::chown(name.constData(), 65534, 65534) == 0;
         },
         0, "gehört dem Benutzer nobody."},
        {"a file",
         [&] {
             QFile f(folder);
             return f.open(QIODevice::WriteOnly);
         },
         0, "Datei existiert bereits"},
    };
    const mode_t mask = ::umask(002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(cache));
        if (!c.plant()) {
            EXPECT_NE(::geteuid(), 0u) << "could not be laid out";
        } else if (c.mode) {
            QString error;
            const QString first = writeOne(&error);
            const QString second = writeOne(&error);
            EXPECT_EQ(error, QString());
            EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
            EXPECT_EQ(QFileInfo(second).absolutePath(), folder);
            EXPECT_NE(first, second);
            EXPECT_TRUE(QFile::exists(first));
            EXPECT_TRUE(QFile::exists(second));
            struct stat st {};
            ASSERT_EQ(::lstat(name.constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        } else {
            QString error;
            EXPECT_EQ(writeOne(&error), QString());
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.problem))) << error.toStdString();
            EXPECT_TRUE(QDir(theirs.path()).isEmpty());
            EXPECT_TRUE(QFileInfo(folder).isSymLink() || QFileInfo(folder).isFile() ||
                        QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        }
        if (::unlink(name.constData()) != 0)
            QDir(folder).removeRecursively();
    }
    ::umask(mask);
}

namespace {

// The documents' folder, made by a first document; empty when it could not be.
QString documentsFolder()
{
    QString error;
    const QString first = writeOne(&error);
    EXPECT_EQ(error, QString());
    return first.isEmpty() ? QString() : QFileInfo(first).absolutePath();
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not read)");
}

} // namespace

// A document never takes the place of one that is there: written in a
// millisecond that has one (every name of two seconds is taken here, and the
// document written once the clock has reached them), it gets a name of its
// own beside it.
TEST(Word, ADocumentOfAMillisecondThatHasOneGetsANameOfItsOwn)
{
    const QString folder = documentsFolder();
    ASSERT_FALSE(folder.isEmpty());
    const auto nameAt = [&](const QDateTime& t) {
        return QDir(folder).filePath(
            QStringLiteral("Dokument-%1.rtf").arg(t.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    };
    QStringList taken;
    QString path;
    // Taking the names can take longer than the milliseconds they name on a
    // busy machine: they start ahead of the clock, further ahead each time
    // the document came after them all.
    for (int ahead = 500; ahead <= 64000; ahead *= 2) {
        const QDateTime from = QDateTime::currentDateTime().addMSecs(ahead);
        for (int ms = 0; ms < 2000; ++ms) {
            const QString name = nameAt(from.addMSecs(ms));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::NewOnly)) << name.toStdString();
            f.write("schon da");
            taken << name;
        }
        while (QDateTime::currentDateTime() < from)
            QThread::msleep(1);
        QString error;
        path = writeOne(&error);
        ASSERT_EQ(error, QString());
        ASSERT_FALSE(taken.contains(path)) << path.toStdString();
        // the millisecond the document was written in, from its name
        const QDateTime at = QDateTime::fromString(QFileInfo(path).fileName().mid(9, 19),
                                                   QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        if (!at.isValid() || at < from.addMSecs(2000))
            break;
    }
    EXPECT_TRUE(path.endsWith(QStringLiteral("-2.rtf")) && taken.contains(path.chopped(6) + QStringLiteral(".rtf")))
        << path.toStdString();
    EXPECT_TRUE(contentOf(path).contains("Bohrung 1"));
    for (const QString& name : taken)
        ASSERT_EQ(contentOf(name), QByteArray("schon da")) << name.toStdString();
    QDir(folder).removeRecursively();
}

// Documents stay a week; older ones go when the next is written. Only files
// of a document's name go: a file of another name, and a link or a folder of
// a document's name stay however old, and what a link points to too.
TEST(Word, DocumentsOlderThanAWeekGoWhenTheNextIsWritten)
{
    const QString folder = documentsFolder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("fremd.rtf"));
    const time_t now = std::time(nullptr);
    constexpr time_t hour = 60 * 60, week = 7 * 24 * hour;
    const struct Case {
        const char* name;
        enum { File, Link, Folder } kind;
        time_t age;
        bool goes;
    } cases[] = {
        {"Dokument-20200101-000000-000.rtf", Case::File, week + hour, true},
        {"Dokument-20200101-000000-000-2.rtf", Case::File, week + hour, true},
        {"Dokument-20200102-000000-000.rtf", Case::File, week - hour, false},
        {"Notiz.rtf", Case::File, 5 * week, false},
        {"Dokument-alt.rtf", Case::File, 5 * week, false},
        {"Dokument-20200101-000000-000.rtf.bak", Case::File, 5 * week, false},
        {"Dokument-20200103-000000-000.rtf", Case::Link, 5 * week, false},
        {"Dokument-20200104-000000-000.rtf", Case::Folder, 5 * week, false},
    };
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fremd");
    }
    const auto age = [&](const QString& path, time_t seconds) {
        const struct timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    ASSERT_TRUE(age(target, 5 * week));
    for (const Case& c : cases) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.name));
        switch (c.kind) {
        case Case::File: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("alt");
            break;
        }
        case Case::Link: ASSERT_TRUE(QFile::link(target, path)); break;
        case Case::Folder: ASSERT_TRUE(QDir().mkdir(path)); break;
        }
        ASSERT_TRUE(age(path, c.age)) << c.name;
    }
    QString error;
    const QString written = writeOne(&error);
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(QFile::exists(written));
    for (const Case& c : cases) {
        struct stat st {};
        const bool there =
            ::lstat(QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(c.name))).constData(), &st) == 0;
        EXPECT_EQ(there, !c.goes) << c.name;
    }
    EXPECT_EQ(contentOf(target), QByteArray("fremd"));
    QDir(folder).removeRecursively();
}
