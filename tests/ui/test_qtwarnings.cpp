// The tests' own guard: a Qt warning fails the test it comes in.

#include "common/QtWarnings.h"

#include <QString>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

TEST(QtWarnings, AnUnexpectedWarningFailsTheTestWithItsText)
{
    EXPECT_NONFATAL_FAILURE(qWarning("Kein Bild %d", 7), "Qt warning: \"Kein Bild 7\"");
    EXPECT_NONFATAL_FAILURE(qCritical("Datei weg"), "Qt critical message: \"Datei weg\"");
    // Qt's own complaint, the one the input page's picture gave
    EXPECT_NONFATAL_FAILURE((void)QString().arg(QStringLiteral("1"), QStringLiteral("2")),
                            "QString::arg: 2 argument(s) missing in");
    // from a thread of its own, as the CAD export writes
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { qWarning("aus dem Faden"); }).join(), "aus dem Faden");
}

TEST(QtWarnings, AnExpectedWarningPassesEachTimeAndOthersStillFail)
{
    expectQtWarning("erwartet", "this test provokes it");
    qWarning("erwartet, einmal");
    qWarning("erwartet, zweimal");
    qDebug("nur zur Auskunft"); // debug output is no warning
    EXPECT_FALSE(HasNonfatalFailure());
    EXPECT_NONFATAL_FAILURE(qWarning("anders"), "anders");
}

TEST(QtWarnings, AnExpectedWarningThatNeverComesFails)
{
    expectQtWarning("nie", "to see the failure");
    EXPECT_NONFATAL_FAILURE(qtwarnings::verify(),
                            "The Qt warning \"nie\" was expected (to see the failure) but never came");
}
