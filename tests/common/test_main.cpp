#include "common/QtWarnings.h"
#include "common/Responder.h"

#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Every test starts with an empty settings store of its own and the real
// user name, whatever an earlier test set.
class SysReset : public ::testing::EmptyTestEventListener {
public:
    explicit SysReset(QString folder) : folder_(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        sys::setSettingsFile(folder_ + QStringLiteral("/KELSTOR-%1.ini").arg(++count_));
        sys::setUserNameOverride({});
    }

private:
    QString folder_;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every temporary folder of this run goes into one of its own, removed at
    // the end, and so do those of the test processes it starts (they inherit
    // TMPDIR): a child that is killed, or ends without its destructors,
    // leaves nothing behind.
    QTemporaryDir run(QDir::tempPath() + QStringLiteral("/VELDRANO-test-XXXXXX"));
    if (run.isValid()) {
        qputenv("TMPDIR", QFile::encodeName(run.path()));
        // Documents go to the user's cache folder: this run's instead.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(run.path() + QStringLiteral("/cache")));
    }
    // Qt wants a private runtime folder; a test run started without a login
    // session (as root, in a container) gets one of its own.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qtwarnings::install();
    int result = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("VELDRANO"));
        ::testing::InitGoogleTest(&argc, argv);

        // Tests never touch the user's real settings store.
        QTemporaryDir scratch;
        sys::setSettingsFile(scratch.filePath(QStringLiteral("KELSTOR.ini")));
        ::testing::UnitTest::GetInstance()->listeners().Append(new SysReset(scratch.path()));

        ui::installErrorBoxHook();
        Responder::install();
        Responder::get().reset();
        result = RUN_ALL_TESTS();
    }
    // Warnings outside every test (start-up, shut-down) fail the run as well.
    const QStringList outside = qtwarnings::outsideTests();
    for (const QString& w : outside)
        std::fprintf(stderr, "Failure outside any test: %s\n", qPrintable(w));
    return outside.isEmpty() ? result : 1;
}
