#pragma once

// Answers the program's message boxes, input boxes and common dialogs in
// tests. A test states the boxes it expects, in order; any other box fails
// the test with its title and text and is answered with Cancel, so that the
// code goes on. Expectations still open when the test ends fail it too.
// Program starts, opened documents and waits are recorded, never carried out.
// message and errorBox match a part of the text; wholeMessage and
// wholeErrorBox the whole text, for a test that states all of it.
//
//   Responder::get().message("HINWEIS", "existiert nicht", ui::vbOK);
//   Responder::get().wholeMessage("HINWEIS", "Die Datei existiert nicht!", ui::vbOK);
//   Responder::get().errorBox("Skalen", "Überlauf");          // OK/Cancel, exclamation
//   Responder::get().input("KOPIE", "Dateinamen", "B1-1");

#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <source_location>
#include <string>

class Responder {
public:
    struct Shown {
        ui::DialogKind kind;
        QString title;
        QString text;        // message text or input prompt
        int style = 0;       // message buttons/icon/default/help
        QString defaultText; // input preset; file name held by a file dialog
        QString helpFile;
        bool expected = false; // answered by an expectation
        ui::DialogAnswer answer;
    };
    struct Started {
        QString program;
        QStringList arguments;
    };

    static Responder& get()
    {
        static Responder r;
        return r;
    }

    // Appends the per-test listener (test_main does this once).
    static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new Listener); }

    // ---- expectations, in the order the boxes come --------------------------

    // A message box; answer is the button pressed (ui::vbOK ...). style, when
    // given, must equal the box's whole style (buttons + icon + default + help).
    Responder& message(const QString& title, const QString& textPart, int answer, int style = -1,
                       std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.button = answer;
        return add(ui::DialogKind::Message, title, textPart, style, a, at);
    }
    // A message box whose text is exactly text: nothing before or after it.
    Responder& wholeMessage(const QString& title, const QString& text, int answer, int style = -1,
                            std::source_location at = std::source_location::current())
    {
        message(title, text, answer, style, at);
        expected_.back().whole = true;
        return *this;
    }
    // The run-time error box (OK/Cancel, exclamation): ok presses OK, else Cancel.
    Responder& errorBox(const QString& title, const QString& textPart, bool ok = true,
                        std::source_location at = std::source_location::current())
    {
        return message(title, textPart, ok ? ui::vbOK : ui::vbCancel, ui::vbOKCancel | ui::vbExclamation, at);
    }
    Responder& wholeErrorBox(const QString& title, const QString& text, bool ok = true,
                             std::source_location at = std::source_location::current())
    {
        return wholeMessage(title, text, ok ? ui::vbOK : ui::vbCancel, ui::vbOKCancel | ui::vbExclamation, at);
    }
    Responder& input(const QString& title, const QString& promptPart, const QString& answer,
                     std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.text = answer;
        return add(ui::DialogKind::Input, title, promptPart, -1, a, at);
    }
    Responder& inputCancel(const QString& title, const QString& promptPart,
                           std::source_location at = std::source_location::current())
    {
        return add(ui::DialogKind::Input, title, promptPart, -1, cancel(), at);
    }
    // Colours as the program holds them: red in the lowest byte.
    Responder& color(const QString& title, int32_t answer, std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.color = answer;
        return add(ui::DialogKind::Color, title, {}, -1, a, at);
    }
    Responder& colorCancel(const QString& title, std::source_location at = std::source_location::current())
    {
        return add(ui::DialogKind::Color, title, {}, -1, cancel(), at);
    }
    Responder& file(const QString& title, const QString& fileName,
                    std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.text = fileName;
        return add(ui::DialogKind::File, title, {}, -1, a, at);
    }
    Responder& fileCancel(const QString& title, std::source_location at = std::source_location::current())
    {
        return add(ui::DialogKind::File, title, {}, -1, cancel(), at);
    }
    // The print dialog left at "all pages".
    Responder& printerAll(const QString& title, int copies = 1,
                          std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.allPages = true;
        a.copies = copies;
        return add(ui::DialogKind::Printer, title, {}, -1, a, at);
    }
    // The print dialog with a page range chosen.
    Responder& printerPages(const QString& title, int fromPage, int toPage, int copies = 1,
                            std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.allPages = false;
        a.fromPage = fromPage;
        a.toPage = toPage;
        a.copies = copies;
        return add(ui::DialogKind::Printer, title, {}, -1, a, at);
    }
    // The print dialog with "print to file" chosen, all pages.
    Responder& printerToFile(const QString& title, const QString& file,
                             std::source_location at = std::source_location::current())
    {
        ui::DialogAnswer a;
        a.allPages = true;
        a.text = file;
        return add(ui::DialogKind::Printer, title, {}, -1, a, at);
    }
    Responder& printerCancel(const QString& title, std::source_location at = std::source_location::current())
    {
        return add(ui::DialogKind::Printer, title, {}, -1, cancel(), at);
    }

    // ---- what happened in this test -----------------------------------------

    const QList<Shown>& shown() const { return shown_; }
    const QList<Started>& started() const { return started_; }
    const QStringList& opened() const { return opened_; }
    const QList<int>& sleeps() const { return sleeps_; }
    int pending() const { return int(expected_.size()); }

    // The boxes step shows, each answered with OK whatever it is, as
    // "title: text"; the handler is back afterwards.
    QStringList answeredOk(const std::function<void()>& step)
    {
        QStringList boxes;
        ui::setDialogHandler([&](const ui::DialogRequest& r) {
            boxes << r.title + ": " + r.text;
            ui::DialogAnswer a;
            a.button = ui::vbOK;
            return a;
        });
        step();
        hook();
        return boxes;
    }

    // Fails for every expectation not met so far and forgets them.
    void verify()
    {
        for (const Expectation& e : expected_)
            ADD_FAILURE_AT(e.file.c_str(), e.line) << "Expected " << describe(e) << " was never shown";
        expected_.clear();
    }

    // Forgets everything and (re)installs the handler and the hooks.
    void reset()
    {
        expected_.clear();
        shown_.clear();
        started_.clear();
        opened_.clear();
        sleeps_.clear();
        hook();
    }

    // (Re)installs the dialog handler and the hooks, keeping the log; a test
    // of the real dialogs calls it when it is done with them.
    void hook()
    {
        ui::setDialogHandler([this](const ui::DialogRequest& r) { return handle(r); });
        sys::setStartProgramHook([this](const QString& p, const QStringList& a) {
            started_.append({p, a});
            return true;
        });
        sys::setOpenDocumentHook([this](const QString& path) {
            opened_.append(path);
            return true;
        });
        sys::setSleepHook([this](int ms) { sleeps_.append(ms); });
    }

private:
    struct Expectation {
        ui::DialogKind kind;
        QString title;
        QString textPart;
        int style;
        ui::DialogAnswer answer;
        std::string file;
        int line;
        bool whole = false; // textPart is the whole text
    };

    class Listener : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { Responder::get().reset(); }
        void OnTestEnd(const ::testing::TestInfo&) override { Responder::get().verify(); }
    };

    static ui::DialogAnswer cancel()
    {
        ui::DialogAnswer a;
        a.cancelled = true;
        a.button = ui::vbCancel;
        return a;
    }

    static const char* kindName(ui::DialogKind k)
    {
        switch (k) {
        case ui::DialogKind::Message: return "message box";
        case ui::DialogKind::Input: return "input box";
        case ui::DialogKind::Color: return "colour dialog";
        case ui::DialogKind::File: return "file dialog";
        case ui::DialogKind::Printer: return "print dialog";
        }
        return "dialog";
    }

    static std::string describe(ui::DialogKind kind, const QString& title, const QString& text)
    {
        std::string s = std::string(kindName(kind)) + " \"" + title.toStdString() + "\"";
        if (!text.isEmpty())
            s += ": \"" + text.toStdString() + "\"";
        return s;
    }
    static std::string describe(const Expectation& e)
    {
        if (!e.whole)
            return describe(e.kind, e.title, e.textPart);
        return std::string(kindName(e.kind)) + " \"" + e.title.toStdString() + "\" with the whole text \"" +
               e.textPart.toStdString() + "\"";
    }

    Responder& add(ui::DialogKind kind, const QString& title, const QString& textPart, int style,
                   const ui::DialogAnswer& answer, const std::source_location& at)
    {
        expected_.push_back({kind, title, textPart, style, answer, at.file_name(), int(at.line())});
        return *this;
    }

    bool matches(const Expectation& e, const ui::DialogRequest& r) const
    {
        return e.kind == r.kind && e.title == r.title &&
               (e.whole ? r.text == e.textPart : r.text.contains(e.textPart)) && (e.style < 0 || e.style == r.style);
    }

    // The answer a box gets that nobody expected: Cancel, or what stands for it.
    static ui::DialogAnswer unexpectedAnswer(const ui::DialogRequest& r)
    {
        ui::DialogAnswer a = cancel();
        a.button = ui::cancelAnswer(r.style);
        return a;
    }

    // An answer the real dialog could not give is a fault of the test.
    bool answerFits(const Expectation& e, const ui::DialogRequest& r) const
    {
        if (r.kind == ui::DialogKind::Message && !ui::buttonSetHas(r.style, e.answer.button)) {
            ADD_FAILURE_AT(e.file.c_str(), e.line) << describe(r.kind, r.title, r.text) << " has no button "
                                                   << ui::resultName(e.answer.button).toStdString();
            return false;
        }
        if (r.kind == ui::DialogKind::Printer && !e.answer.cancelled && !e.answer.allPages &&
            (e.answer.fromPage < r.minPage || e.answer.toPage > r.maxPage || e.answer.fromPage > e.answer.toPage)) {
            ADD_FAILURE_AT(e.file.c_str(), e.line)
                << "print dialog \"" << r.title.toStdString() << "\" offers pages " << r.minPage << " to " << r.maxPage
                << ", not " << e.answer.fromPage << " to " << e.answer.toPage;
            return false;
        }
        return true;
    }

    ui::DialogAnswer handle(const ui::DialogRequest& r)
    {
        Shown s{r.kind, r.title, r.text, r.style, r.defaultText, r.helpFile, false, {}};
        if (!expected_.empty() && matches(expected_.front(), r)) {
            const Expectation e = expected_.front();
            expected_.pop_front();
            s.expected = true;
            s.answer = answerFits(e, r) ? e.answer : unexpectedAnswer(r);
        } else {
            std::string next;
            if (!expected_.empty()) {
                const Expectation& e = expected_.front();
                next = "; the next box expected is " + describe(e) +
                       (e.style >= 0 ? " with style " + std::to_string(e.style) : std::string());
                // Where a whole text goes wrong is hard to see in two long texts.
                if (e.whole && e.kind == r.kind && e.title == r.title && r.text != e.textPart) {
                    qsizetype i = 0;
                    while (i < r.text.size() && i < e.textPart.size() && r.text[i] == e.textPart[i])
                        ++i;
                    next += "\n  expected: \"" + e.textPart.toStdString() + "\"\n    actual: \"" +
                            r.text.toStdString() + "\"\n  they differ from character " + std::to_string(i);
                }
            }
            ADD_FAILURE() << "Unexpected " << describe(r.kind, r.title, r.text)
                          << (r.kind == ui::DialogKind::Message ? " (style " + std::to_string(r.style) + ")" : "")
                          << next;
            s.answer = unexpectedAnswer(r);
        }
        shown_.append(s);
        return s.answer;
    }

    std::deque<Expectation> expected_;
    QList<Shown> shown_;
    QList<Started> started_;
    QStringList opened_;
    QList<int> sleeps_;
};
