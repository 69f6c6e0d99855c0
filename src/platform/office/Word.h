#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// In place of word-processor automation: the calls the program makes
// (Documents.Add, Visible, Selection.TypeText, TypeParagraph, Paste) build a
// document that every word processor opens (RTF, pictures embedded as PNG).
// It is written to a folder of the user's own in the user's cache folder,
// under a name no other document has, and opened with the desktop's default
// program when the automation object is released. Documents older than a
// week go from that folder when the next one is written.
namespace office {

class Selection;

class Document {
public:
    // The document as RTF text: A4 with margins, landscape when a picture is
    // wider than tall, pictures made to fit the text area.
    QByteArray rtf() const;
    bool landscape() const;

private:
    friend class Selection;
    friend class Application;
    struct Piece {
        enum Kind { Text, Paragraph, Picture } kind;
        QString text;
        QImage picture;
    };
    QList<Piece> pieces_;
};

class Selection {
public:
    explicit Selection(Document* d) : doc_(d) {}
    void TypeText(const QString& text);
    void TypeParagraph();
    // Pastes what the clipboard holds: its picture, else its text.
    void Paste();

private:
    Document* doc_;
};

class Application {
public:
    Application();
    ~Application(); // writes and opens the document when it was made visible
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Document* Documents_Add();
    bool Visible = false;
    int WindowState = 0;
    Selection* getSelection();

    // Writes the document now (what the release does) and hands it to the
    // desktop; returns its path. notOpened runs with the path when no
    // program of the desktop takes it, however late that is known
    // (sys::openDocument).
    QString writeDocument(std::function<void(const QString& path)> notOpened = {});
    QString documentPath() const { return path_; }

private:
    std::unique_ptr<Document> doc_;
    std::unique_ptr<Selection> sel_;
    QString path_;
    bool written_ = false;
};

} // namespace office
