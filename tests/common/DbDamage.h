#pragma once

// Damage to database files the way a crash or a wrong copy leaves it, made
// outside the program's own database layer.

#include "platform/db/Collation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace dbdamage {

// PRAGMA integrity_check of a file: "ok" or the first problem found.
inline QString integrity(const QString& path)
{
    sqlite3* h = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        db::registerCollations(h);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
    } else {
        result = QStringLiteral("cannot open");
    }
    sqlite3_close(h);
    return result;
}

// A writer in another process (journal mode and durability of the working
// copy) runs sql inside a transaction and is killed with SIGKILL before it
// commits: the file keeps a hot rollback journal beside it.
inline void leaveHotJournal(const QString& path, const QString& sql)
{
    const QString script = QStringLiteral("import sqlite3, sys, time\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "c.execute('PRAGMA journal_mode=PERSIST')\n"
                                          "c.execute('PRAGMA synchronous=OFF')\n"
                                          "c.execute('PRAGMA cache_size=2')\n"
                                          "c.execute('BEGIN')\n"
                                          "c.execute(sys.argv[2])\n"
                                          "print('ready', flush=True)\n"
                                          "time.sleep(120)\n");
    QProcess writer;
    writer.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, sql});
    ASSERT_TRUE(writer.waitForStarted(10000));
    ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(writer.readAllStandardOutput().trimmed(), "ready") << writer.readAllStandardError().toStdString();
    writer.kill(); // SIGKILL: nothing of the writer runs any more
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
}

// The file's first bytes overwritten, as a wrong copy or a broken disk
// leaves them: the file is there but no longer reads as a database.
inline void spoilHeader(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(QByteArray(100, 'x')), 100);
}

// What a drawing tells the user of a sibling database (path) spoilt so: it
// cannot be read, so what it names is left out (folge).
inline QString unreadableSiblingNotice(const QString& path, const QString& folge)
{
    return QStringLiteral("Die Datenbank ") + QFileInfo(path).fileName() +
           QStringLiteral(" im Projektordner kann nicht gelesen werden; ") + folge + QStringLiteral("\nDie Datei '") +
           QDir::toNativeSeparators(path) + QStringLiteral("' ist keine Datenbank oder ist beschädigt.");
}

// Rows of a table deleted behind the back of one of its indexes: the index
// still lists them. A quick check sees a sound file; the full check does not.
inline void detachIndexRows(const QString& path, const QString& table, const QString& where)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    db::registerCollations(h);
    const auto exec = [&](const QString& sql) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << sql.toStdString() << ": " << (err ? err : "");
        sqlite3_free(err);
    };
    QString name, sql;
    int root = 0;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray q = QStringLiteral("SELECT name, sql, rootpage FROM sqlite_master WHERE type='index' AND "
                                            "tbl_name='%1' AND sql IS NOT NULL LIMIT 1")
                                 .arg(table)
                                 .toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(h, q.constData(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "no index on " << table.toStdString();
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        root = sqlite3_column_int(st, 2);
        sqlite3_finalize(st);
    }
    const auto quoted = [](QString s) {
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    exec(QStringLiteral("PRAGMA writable_schema=ON"));
    exec(QStringLiteral("DELETE FROM sqlite_master WHERE name=") + quoted(name));
    sqlite3_close(h);
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    db::registerCollations(h);
    exec(QStringLiteral("DELETE FROM [%1] WHERE %2").arg(table, where));
    exec(QStringLiteral("PRAGMA writable_schema=ON"));
    exec(QStringLiteral("INSERT INTO sqlite_master (type,name,tbl_name,rootpage,sql) VALUES ('index',%1,%2,%3,%4)")
             .arg(quoted(name), quoted(table))
             .arg(root)
             .arg(quoted(sql)));
    sqlite3_close(h);
}

} // namespace dbdamage
