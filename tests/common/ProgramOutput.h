#pragma once

// What a command-line reader (pdfinfo, pdftotext, ...) prints; empty when it
// does not finish in time.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString programOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
