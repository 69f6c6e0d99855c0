#pragma once

// The sample installation a benchmark runs on: built in a temporary folder,
// the settings entry pointing at its frame folder, run as the user BENCH.

#include "data/RunState.h"
#include "data/Schema.h"
#include "fixtures/SampleBuilder.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "shell/ProgramParts.h"
#include "shell/RecordInput.h"

#include <QDir>
#include <QTemporaryDir>

inline fixtures::SampleLayout installSample(const QTemporaryDir& tmp)
{
    sys::setSettingsFile(tmp.filePath(QStringLiteral("KELSTOR.ini")));
    fixtures::SampleOptions o;
    o.user = QStringLiteral("BENCH");
    fixtures::SampleLayout L = fixtures::buildSample(tmp.path(), o);
    sys::setUserNameOverride(L.user);
    sys::saveSetting(QStringLiteral("KELSTOR"), QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"), L.frameDir);
    data::runState().programFolder = L.programDir;
    return L;
}

// An empty project beside the sample's: the path of its database.
inline QString emptyProject(const fixtures::SampleLayout& L, const QString& name)
{
    const QString folder = L.projectsDir + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/VELDRANO.mdb");
    data::createDatabase(path, data::DbKind::Project);
    return path;
}

// Nothing above the shell is measured: the main window gets no parts.
struct NoParts : shell::ProgramParts {
    void attach(frmMAIN&) override {}
    std::unique_ptr<RecordInput> makeRecordInput() override { return nullptr; }
    QMdiSubWindow* loadPage(frmMAIN&, shell::Page) override { return nullptr; }
    bool evaluate(frmMAIN&) override { return false; }
    void showWindow(frmMAIN&, shell::Window) override {}
};
