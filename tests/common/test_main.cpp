#include "common/Responder.h"

#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
