/*
 * Keeps the one run state, built at first use and handed out by reference, and tells a developer
 * run by its folder.
 */
#include "data/RunState.h"

#include <QCoreApplication>

namespace data {

RunState& runState()
{
    static RunState state;
    return state;
}

bool isDeveloperRun()
{
    QString folder = runState().programFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return folder.contains(QLatin1String("SOURCE"), Qt::CaseInsensitive);
}

} // namespace data
