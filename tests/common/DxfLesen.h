#pragma once

// Reads a DXF file with the independent reader (tests/cad/read_dxf.py, ezdxf)
// and gives what it holds as JSON; with png it also renders model space to
// that file. The file must load as AutoCAD 2000 and pass ezdxf's audit
// without errors or fixes.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QJsonObject dxfLesen(const QString& pfad, const QString& png = {})
{
    QProcess p;
    QStringList args{QStringLiteral(VELDRANO_SOURCE_DIR "/tests/cad/read_dxf.py"), pfad};
    if (!png.isEmpty())
        args << png;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The reader takes what a busy machine gives it: no bound of its own,
    // the test's time-out is the bound.
    EXPECT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_EQ(o.value("version").toString(), "AC1015");
    for (const char* k : {"errors", "fixes"})
        EXPECT_TRUE(o.value(k).toArray().isEmpty())
            << k << ": " << QJsonDocument(o.value(k).toArray()).toJson().toStdString();
    return o;
}
