#include "platform/office/Word.h"
#include "platform/sys/Sys.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
