#pragma once

// The cases of a test each run in a child process of the test program (the
// same test, filtered, with the case's number in the environment), for what a
// process fixes once: GIO reads the desktop's XDG folders from the environment
// at its first question and keeps them, so a case that sets up folders of its
// own must be the first to ask in its process.

#include "common/TimeLimit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace childcases {

inline constexpr const char* kCase = "VELDRANO_CHILD_CASE";

// Whether this process is a child that runs one case.
inline bool inAChild() { return qEnvironmentVariableIsSet(kCase); }

// Runs body(i) for every case i below count, each in a child process of its
// own; in such a child, runs only the child's case. program: the test
// program to start (empty: this one).
inline void eachInAChild(int count, const std::function<void(int)>& body, QString program = {})
{
    if (inAChild()) {
        bool ok = false;
        const int i = qEnvironmentVariableIntValue(kCase, &ok);
        ASSERT_TRUE(ok && i >= 0 && i < count) << qgetenv(kCase).constData();
        body(i);
        // the parent's proof that the case ran here to its end
        if (!::testing::Test::HasFatalFailure())
            std::printf("child case %d ran\n", i);
        std::fflush(stdout);
        return;
    }
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    for (int i = 0; i < count; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kCase), QString::number(i));
        // the child runs its one test whatever share of the tests the parent has
        for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"})
            env.remove(QString::fromLatin1(name));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, {filter});
        const bool ended = child.waitForFinished(120000 * timeLimitFactor());
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray out = child.readAll();
        EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                    out.contains(QStringLiteral("child case %1 ran\n").arg(i).toLatin1()))
            << "case " << i << " in a child process:\n"
            << out.constData();
    }
}

} // namespace childcases
