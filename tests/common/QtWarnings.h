#pragma once

// Every Qt warning or critical message (qWarning, qCritical, Qt's own
// complaints such as "QString::arg: argument missing") fails the test that is
// running, with the message and where it came from; qFatal stays fatal. A test
// that provokes one on purpose says so, with the reason:
//
//   expectQtWarning("QPainter::begin", "the picture is drawn onto a null image on purpose");
//
// An expected warning may come more than once; one that never comes fails the
// test, so that no allowance outlives its cause.

#include <QString>

#include <source_location>

namespace qtwarnings {

// Installs the message handler and the per-test listener (test_main does this
// once, before the application object is made).
void install();

// Warnings that came while no test ran (start-up, discovery, shut-down).
QStringList outsideTests();

void expect(const QString& part, const char* reason, std::source_location at);

// Fails for every expected warning that never came and forgets them (at the
// end of each test).
void verify();

} // namespace qtwarnings

// The running test expects a Qt warning whose text contains part.
inline void expectQtWarning(const QString& part, const char* reason,
                            std::source_location at = std::source_location::current())
{
    qtwarnings::expect(part, reason, at);
}
