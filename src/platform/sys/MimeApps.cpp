#include "platform/sys/Sys.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>

namespace sys {
namespace {

// The helper beside the executable that asks the desktop through GIO.
QString desktopAppsHelper() { return QCoreApplication::applicationDirPath() + QStringLiteral("/desktop_apps"); }

// It reads a few files: far longer means a desktop that cannot be asked.
constexpr int kHelperMs = 3000;

} // namespace

// A child process per question: GIO reads the XDG folders once per process and
// sees changed desktop files only some time later, so in this process it
// would answer for folders and files that may no longer be those the
// launcher finds.
bool desktopHasApplicationFor(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.name().isEmpty())
        return true;
    QProcess helper;
    helper.setProgram(desktopAppsHelper());
    helper.setArguments({type.name()});
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start();
    if (!helper.waitForFinished(kHelperMs)) {
        // not started or not ending: the launcher decides
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished();
        }
        return true;
    }
    return helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 1;
}

} // namespace sys
