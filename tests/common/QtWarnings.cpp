/*
 * Routes Qt's messages through a handler that sorts them: debug, info and fatal ones go on to the
 * handler installed before, known platform messages are dropped, and other warnings and critical
 * messages either count towards an expectation or fail the running test. With no test running,
 * they are collected for outsideTests and also passed on. The listener clears the expectations
 * when a test starts and checks them when it ends. The expectations and the collected list are
 * shared between threads under one mutex, and install must run before any of this takes effect.
 */
#include "common/QtWarnings.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace qtwarnings {

namespace {

struct Expected {
    QString part;
    std::string reason;
    std::string file;
    // Place of the expecting call, so that verify reports the failure there and not in this file.
    int line = 0;
    int seen = 0;
};

// Messages of the platform the tests run on, not of the program: each with
// why it may come. Compared whole, so that nothing else passes with them.
struct Allowed {
    const char* message;
    const char* reason;
};
constexpr Allowed kAllowed[] = {
    {"This plugin does not support propagateSizeHints()",
     "the offscreen platform has no window manager to hand a window's size limits to"},
    {"This plugin does not support raise()", "the offscreen platform does not stack its windows"},
    {"This plugin does not support grabbing the keyboard",
     "the offscreen platform has no keyboard to grab for a popup menu; its keys reach the menu all the same"},
};

bool allowed(const QString& message)
{
    for (const Allowed& a : kAllowed)
        if (message == QLatin1String(a.message))
            return true;
    return false;
}

// Messages come from any thread (the CAD export writes on threads of its own).
std::mutex mutex;
std::vector<Expected> expected;
QStringList outside;
QtMessageHandler previous = nullptr;

const char* typeName(QtMsgType type) { return type == QtCriticalMsg ? "Qt critical message" : "Qt warning"; }

// The message with what Qt knows of its origin.
std::string describe(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::string s = std::string(typeName(type)) + ": \"" + message.toStdString() + "\"";
    // Qt leaves function and file null when the message was logged without context, as release
    // builds do by default.
    if (context.function)
        s += std::string(" in ") + context.function;
    if (context.file)
        s += std::string(" (") + context.file + ":" + std::to_string(context.line) + ")";
    if (context.category && std::string(context.category) != "default")
        s += std::string(" [category ") + context.category + "]";
    return s;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg) {
        previous(type, context, message); // debug and info printed, fatal aborts
        return;
    }
    // Needs no lock, as the table is constant.
    if (allowed(message))
        return;
    const std::string text = describe(type, context, message);
    std::lock_guard lock(mutex);
    for (Expected& e : expected)
        if (message.contains(e.part)) {
            // Only the first match counts: with "QPainter" and then "QPainter::begin" expected,
            // one message "QPainter::begin: ..." raises the first to 1 and leaves the second at 0,
            // which verify then reports.
            ++e.seen;
            return;
        }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) {
        outside.append(QString::fromStdString(text));
        previous(type, context, message);
        return;
    }
    ADD_FAILURE() << text << "\n  came while " << test->test_suite_name() << "." << test->name()
                  << " ran. Mend its cause; a test that provokes it on purpose names it with "
                     "expectQtWarning(text, reason). For the stack: run the test under gdb with "
                     "QT_FATAL_WARNINGS=1.";
}

class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(mutex);
        expected.clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { verify(); }
};

} // namespace

void install()
{
    // Call once only: a second call would store handler itself in previous, and passing a message
    // on would then recurse without end.
    previous = qInstallMessageHandler(handler);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

QStringList outsideTests()
{
    std::lock_guard lock(mutex);
    // The copy is made while the lock is held.
    return outside;
}

void verify()
{
    std::lock_guard lock(mutex);
    for (const Expected& e : expected)
        if (e.seen == 0)
            ADD_FAILURE_AT(e.file.c_str(), e.line)
                << "The Qt warning \"" << e.part.toStdString() << "\" was expected (" << e.reason << ") but never came";
    // Emptied so that another verify does not report the same expectations again.
    expected.clear();
}

void expect(const QString& part, const char* reason, std::source_location at)
{
    std::lock_guard lock(mutex);
    expected.push_back({part, reason, at.file_name(), int(at.line())});
}

} // namespace qtwarnings
