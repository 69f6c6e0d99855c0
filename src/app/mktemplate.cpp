// mktemplate <path>: writes the empty template database (project schema) at
// <path>. The file is built beside its target and renamed over it, so an
// existing template is replaced whole or not at all.

#include "data/Schema.h"
#include "platform/vb/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mktemplate <path>\n");
        return 2;
    }
    const QString target = QFileInfo(args.at(1)).absoluteFilePath();
    const QString tmp = target + QStringLiteral(".tmp");

    try {
        QFile::remove(tmp); // left over from an interrupted run
        data::createDatabase(tmp, data::DbKind::Project);
    } catch (const vb::RuntimeError& e) {
        std::fprintf(stderr, "mktemplate: %s\n", e.what());
        return 1;
    }

    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        std::perror("mktemplate: rename");
        QFile::remove(tmp);
        return 1;
    }
    return 0;
}
