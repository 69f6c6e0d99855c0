#include "DbTestUtil.h"

#include "platform/db/BusyWait.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Transaction.h"
#include "shell/AdminShell.h"

#include <optional>

#include <cstring>

class TransactionTest : public dbtest::DbFixture {
protected:
    int count() const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID] FROM [E4]"), const_cast<db::Connection&>(cnn));
        return rs.RecordCount();
    }
    void insert(int id) { cnn.execute(QStringLiteral("INSERT INTO [E4] ([ID]) VALUES (%1)").arg(id)); }
};

TEST_F(TransactionTest, CommitKeepsAndLeavingWithoutCommitRollsBack)
{
    {
        db::Transaction t(cnn);
        insert(1);
        t.commit();
    }
    EXPECT_EQ(count(), 1);
    try {
        db::Transaction t(cnn);
        insert(2);
        cnn.execute(QStringLiteral("INSERT INTO [KEINE] ([ID]) VALUES (3)")); // refused
        t.commit();
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), db::errDbNoTable);
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(TransactionTest, InnerCommitIsUndoneByTheOuterRollback)
{
    {
        db::Transaction outer(cnn);
        insert(1);
        {
            db::Transaction inner(cnn);
            insert(2);
            inner.commit();
        }
        EXPECT_EQ(count(), 2);
    }
    EXPECT_EQ(count(), 0);
    {
        db::Transaction outer(cnn);
        {
            db::Transaction inner(cnn);
            insert(5);
        } // inner rolled back, outer goes on
        insert(6);
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
}

// A write that could not be made ends the operation whatever the box's
// answer (OK here): written outside a transaction, where nothing of it
// landed, or a commit. A statement refused inside a transaction that goes on
// leaves the answer its meaning: OK goes on within it.
TEST_F(TransactionTest, AWriteThatCouldNotBeMadeEndsTheOperationWhateverTheAnswer)
{
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    cnn.setBusyTimeout(300);
    const auto zeile = [](db::Connection& c, db::Recordset& rs, const char* ken) {
        rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E4] WHERE [KEN]='%1'").arg(QLatin1String(ken)), c);
    };
    // another program holding the file: its write, or a read that lasts
    const char* schreibt = "BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x);";
    const char* liest = "BEGIN; SELECT count(*) FROM sqlite_master;";
    struct Fall {
        const char* was;
        const char* shell; // nullptr: none
        std::function<void(db::Connection&)> schreiben;
        bool endet;
        const char* danach = "A,B"; // the labels left
    };
    const Fall faelle[] = {
        {"a row's Update", schreibt,
         [&](db::Connection& c) {
             db::Recordset rs;
             zeile(c, rs, "A");
             rs.setField(QStringLiteral("KOM"), vb::Variant(QStringLiteral("neu")));
             rs.Update();
         },
         true},
        {"a new row's Update", schreibt,
         [](db::Connection& c) {
             db::Recordset rs;
             rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E4]"), c);
             rs.AddNew();
             rs.setField(QStringLiteral("ID"), vb::Variant(int32_t(3)));
             rs.Update();
         },
         true},
        {"a row's Delete", schreibt,
         [&](db::Connection& c) {
             db::Recordset rs;
             zeile(c, rs, "B");
             rs.Delete();
         },
         true},
        {"a statement", schreibt, [](db::Connection& c) { c.execute(QStringLiteral("DELETE FROM [E4]")); }, true},
        {"a row gone meanwhile", nullptr,
         [&](db::Connection& c) {
             db::Recordset rs;
             zeile(c, rs, "A");
             c.execute(QStringLiteral("DELETE FROM [E4] WHERE [KEN]='A'"));
             rs.setField(QStringLiteral("KOM"), vb::Variant(QStringLiteral("neu")));
             rs.Update();
         },
         true, "B"},
        {"a commit while another program reads", liest,
         [](db::Connection& c) {
             db::Transaction t(c);
             c.execute(QStringLiteral("DELETE FROM [E4]"));
             t.commit();
         },
         true},
        {"the commit of a read that wrote while another program reads", liest,
         [](db::Connection& c) {
             db::Transaction t(c, db::Transaction::Kind::Read);
             c.execute(QStringLiteral("DELETE FROM [E4]"));
             t.commit();
         },
         true},
        {"a row gone meanwhile, inside a transaction", nullptr,
         [&](db::Connection& c) {
             db::Transaction t(c);
             db::Recordset rs;
             zeile(c, rs, "A");
             c.execute(QStringLiteral("DELETE FROM [E4] WHERE [KEN]='A'"));
             rs.setField(QStringLiteral("KOM"), vb::Variant(QStringLiteral("neu")));
             rs.Update();
         },
         false},
    };
    int boxen = 0;
    vb::setErrorBoxHook([&](const QString&, const QString&) {
        ++boxen;
        return true; // OK
    });
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        boxen = 0;
        std::optional<AdminShell> shell;
        if (f.shell) {
            shell.emplace(path);
            ASSERT_TRUE(shell->run(f.shell));
        }
        bool weiter = false;
        vb::Guard g(QStringLiteral("Test"), vb::errorPrefix());
        g([&] { f.schreiben(cnn); });
        g([&] { weiter = true; });
        EXPECT_EQ(boxen, 1);
        EXPECT_EQ(weiter, !f.endet);
        EXPECT_TRUE(sqlite3_get_autocommit(cnn.handle()));
        if (shell) {
            // no lock of the connection's left for another's write to wait on
            EXPECT_TRUE(shell->run("ROLLBACK; BEGIN IMMEDIATE; ROLLBACK;")) << shell->said().toStdString();
            EXPECT_TRUE(shell->quit());
        }
        EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [ID]"), QStringLiteral("KEN")).join(','),
                  QString(QLatin1String(f.danach)));
        cnn.execute(QStringLiteral("DELETE FROM [E4]"));
        addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    }
    vb::setErrorBoxHook({});
}

// A write within a read (a drawing reads the project's database in one
// transaction, and writes back the scales it works out) waits for another
// program's write as every write does, shown through the program's hook: a
// stopped wait ends the operation with the lock named and nothing written,
// and the read goes on; the other's rollback within the wait lets the write
// through, and it lands with the read's commit. The other's commit within
// the wait changed what the read saw: nothing is written, the box names the
// change, the operation ends, and the other's change is kept.
TEST_F(TransactionTest, AWriteWithinAReadWaitsForAnotherProgramsWriteAsEveryWriteDoes)
{
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    const auto zeile = [](db::Connection& c, db::Recordset& rs, const char* ken) {
        rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E4] WHERE [KEN]='%1'").arg(QLatin1String(ken)), c);
    };
    struct Fall {
        const char* was;
        std::function<void(db::Connection&)> schreiben;
        const char* danach; // the labels and comments once it went through
    };
    const Fall faelle[] = {
        {"a row's Update",
         [&](db::Connection& c) {
             db::Recordset rs;
             zeile(c, rs, "A");
             rs.setField(QStringLiteral("KOM"), vb::Variant(QStringLiteral("neu")));
             rs.Update();
         },
         "A:neu,B:"},
        {"a new row's Update",
         [](db::Connection& c) {
             db::Recordset rs;
             rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E4]"), c);
             rs.AddNew();
             rs.setField(QStringLiteral("ID"), vb::Variant(int32_t(3)));
             rs.setField(QStringLiteral("KEN"), vb::Variant(QStringLiteral("C")));
             rs.Update();
         },
         "A:,B:,C:"},
        {"a row's Delete",
         [&](db::Connection& c) {
             db::Recordset rs;
             zeile(c, rs, "A");
             rs.Delete();
         },
         "B:"},
        {"a statement", [](db::Connection& c) { c.execute(QStringLiteral("UPDATE [E4] SET [KOM]='neu'")); },
         "A:neu,B:neu"},
        {"a transaction of its own",
         [](db::Connection& c) {
             db::Transaction t(c);
             c.execute(QStringLiteral("DELETE FROM [E4] WHERE [KEN]='B'"));
             t.commit();
         },
         "A:"},
    };
    int pausen = 0, gezeigt = 0;
    std::function<bool()> pause;
    db::setBusyWaitShown([&](const QString& database) -> std::function<bool()> {
        EXPECT_EQ(database, path);
        ++gezeigt;
        return [&] {
            ++pausen;
            return pause();
        };
    });
    int boxen = 0;
    QString box;
    vb::setErrorBoxHook([&](const QString&, const QString& text) {
        ++boxen;
        box = text;
        return true; // OK
    });
    const auto stand = [&] {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E4] ORDER BY [ID]"), c);
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext())
            out << rs.field(0).toString() + ':' + (rs.field(1).isNull() ? QString() : rs.field(1).toString());
        return out.join(',');
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        AdminShell shell(path);
        // another program's write transaction, its change not committed
        ASSERT_TRUE(shell.run("BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x);"));

        // the wait stopped: the lock named, nothing written, the read goes on
        {
            db::Transaction lesen(cnn, db::Transaction::Kind::Read);
            EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [ID]"), QStringLiteral("KEN")).join(','),
                      QStringLiteral("A,B"));
            gezeigt = pausen = boxen = 0;
            pause = [&] { return pausen < 3; };
            bool weiter = false;
            vb::Guard g(QStringLiteral("Test"), vb::errorPrefix());
            g([&] { f.schreiben(cnn); });
            g([&] { weiter = true; });
            EXPECT_EQ(gezeigt, 1);
            EXPECT_EQ(pausen, 3);
            EXPECT_EQ(boxen, 1);
            EXPECT_TRUE(box.contains(QStringLiteral("ist von einem anderen Benutzer gesperrt."))) << box.toStdString();
            EXPECT_FALSE(weiter);
            EXPECT_FALSE(sqlite3_get_autocommit(cnn.handle())) << "the read ended";
            EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [ID]"), QStringLiteral("KEN")).join(','),
                      QStringLiteral("A,B"));
            lesen.commit();
        }
        EXPECT_TRUE(sqlite3_get_autocommit(cnn.handle()));
        EXPECT_EQ(stand(), QStringLiteral("A:,B:"));

        // the other lets go within the wait, by a rollback or a commit
        for (const char* losgelassen : {"ROLLBACK;", "COMMIT;"}) {
            SCOPED_TRACE(losgelassen);
            const bool geaendert = std::strcmp(losgelassen, "COMMIT;") == 0;
            {
                db::Transaction lesen(cnn, db::Transaction::Kind::Read);
                EXPECT_EQ(
                    column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [ID]"), QStringLiteral("KEN")).join(','),
                    QStringLiteral("A,B"));
                gezeigt = pausen = boxen = 0;
                bool los = false, weiter = false;
                pause = [&] { return pausen < 3 || los || (los = shell.run(losgelassen)); };
                vb::Guard g(QStringLiteral("Test"), vb::errorPrefix());
                g([&] { f.schreiben(cnn); });
                g([&] { weiter = true; });
                EXPECT_TRUE(los);
                EXPECT_EQ(gezeigt, 1);
                EXPECT_EQ(weiter, !geaendert);
                EXPECT_EQ(boxen, geaendert ? 1 : 0);
                if (geaendert) {
                    EXPECT_TRUE(box.contains(QStringLiteral("von einem anderen Benutzer oder Programm geändert")))
                        << box.toStdString();
                }
                EXPECT_EQ(stand(), QStringLiteral("A:,B:")) << "written before the read's end";
                lesen.commit();
            }
            EXPECT_TRUE(sqlite3_get_autocommit(cnn.handle()));
            EXPECT_EQ(stand(), geaendert ? QStringLiteral("A:,B:") : QString::fromLatin1(f.danach));
            EXPECT_EQ(column(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE [name]='SHELL'"),
                             QStringLiteral("n")),
                      QStringList({geaendert ? "1" : "0"}))
                << "the other's change lost";
            cnn.execute(QStringLiteral("DELETE FROM [E4]"));
            addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
            // holding again for the next round
            if (!geaendert) {
                ASSERT_TRUE(shell.run("BEGIN IMMEDIATE; CREATE TABLE [SHELL] (x);"));
            }
        }
        EXPECT_TRUE(shell.quit());
        cnn.execute(QStringLiteral("DROP TABLE IF EXISTS [SHELL]"));
    }
    vb::setErrorBoxHook({});
    db::setBusyWaitShown({});
}

// Another program's commit at the very instant between the read's end and
// the write lock (forced there: the begin of the write runs it): what the
// operation read is no longer what the file holds, so its write is not made;
// the lock goes before the box, which names the change, the operation ends,
// and the read goes on with what the file holds now. A program that only
// read meanwhile changed nothing: the write lands with the read.
TEST_F(TransactionTest, AWriteWithinAReadActsOnWhatIsSoWhenAnotherProgramCommitsBeforeItsLock)
{
    addRows({{1, 1, QStringLiteral("A")}});
    struct Fall {
        const char* was;
        const char* journal;
        const char* shell;  // what the other program runs at that instant
        const char* danach; // row 1's comment afterwards
    };
    const Fall faelle[] = {
        {"another program's commit", "DELETE", "UPDATE [E4] SET [KOM]='fremd' WHERE [ID]=1;", "fremd"},
        {"another program's commit into its -wal", "WAL", "UPDATE [E4] SET [KOM]='fremd' WHERE [ID]=1;", "fremd"},
        {"another program's read", "DELETE", "SELECT count(*) FROM [E4];", "neu"},
    };
    struct Augenblick {
        AdminShell* shell = nullptr;
        const char* sql = nullptr;
        bool kam = false, lief = false;
    };
    int boxen = 0;
    QString box;
    bool gesperrtBeimBox = false;
    vb::setErrorBoxHook([&](const QString&, const QString& text) {
        ++boxen;
        box = text;
        gesperrtBeimBox = sqlite3_txn_state(cnn.handle(), nullptr) == SQLITE_TXN_WRITE;
        return true; // OK
    });
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        cnn.execute(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(f.journal)));
        cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]=NULL"));
        const bool endet = std::strcmp(f.danach, "fremd") == 0;
        AdminShell shell(path);
        ASSERT_TRUE(shell.run("SELECT 1;"));
        Augenblick augenblick{&shell, f.shell};
        sqlite3_trace_v2(
            cnn.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* a, void* st, void*) {
                auto* in = static_cast<Augenblick*>(a);
                if (!in->kam && std::strstr(sqlite3_sql(static_cast<sqlite3_stmt*>(st)), "BEGIN IMMEDIATE")) {
                    in->kam = true;
                    in->lief = in->shell->run(in->sql);
                }
                return 0;
            },
            &augenblick);
        boxen = 0;
        bool weiter = false;
        {
            db::Transaction lesen(cnn, db::Transaction::Kind::Read);
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID],[KOM] FROM [E4] WHERE [ID]=1"), cnn);
            EXPECT_TRUE(rs.field(1).isNull());
            vb::Guard g(QStringLiteral("Test"), vb::errorPrefix());
            g([&] {
                rs.setField(QStringLiteral("KOM"), vb::Variant(QStringLiteral("neu")));
                rs.Update();
            });
            g([&] { weiter = true; });
            sqlite3_trace_v2(cnn.handle(), 0, nullptr, nullptr);
            EXPECT_TRUE(augenblick.kam && augenblick.lief) << shell.said().toStdString();
            EXPECT_EQ(weiter, !endet);
            EXPECT_EQ(boxen, endet ? 1 : 0);
            if (endet) {
                EXPECT_TRUE(box.contains(QStringLiteral("von einem anderen Benutzer oder Programm geändert")) &&
                            box.contains(path))
                    << box.toStdString();
                EXPECT_FALSE(gesperrtBeimBox) << "the box came with the write lock held";
                EXPECT_FALSE(sqlite3_get_autocommit(cnn.handle())) << "the read ended";
                EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4] WHERE [ID]=1"), QStringLiteral("KOM")),
                          QStringList({"fremd"}));
            }
            lesen.commit();
        }
        sqlite3_trace_v2(cnn.handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(sqlite3_get_autocommit(cnn.handle()));
        EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4] WHERE [ID]=1"), QStringLiteral("KOM")),
                  QStringList({QLatin1String(f.danach)}));
        EXPECT_TRUE(shell.quit());
    }
    cnn.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    vb::setErrorBoxHook({});
}

// A write within a read nested in another goes with the nested one: its
// commit keeps it within the outer read, its rollback takes it back; what
// the outer read writes after it lands either way.
TEST_F(TransactionTest, AWriteWithinANestedReadGoesWithTheNestedRead)
{
    for (const bool behalten : {true, false}) {
        SCOPED_TRACE(behalten ? "kept" : "rolled back");
        addRows({{1, 1, QStringLiteral("A")}});
        {
            db::Transaction aussen(cnn, db::Transaction::Kind::Read);
            EXPECT_EQ(count(), 1);
            {
                db::Transaction innen(cnn, db::Transaction::Kind::Read);
                EXPECT_EQ(count(), 1);
                insert(2);
                if (behalten) {
                    EXPECT_EQ(dbtest::failureOf([&] { innen.commit(); }).description, QString());
                }
            }
            insert(3);
            aussen.commit();
        }
        EXPECT_TRUE(sqlite3_get_autocommit(cnn.handle()));
        EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] ORDER BY [ID]"), QStringLiteral("ID")).join(','),
                  QString(QLatin1String(behalten ? "1,2,3" : "1,3")));
        cnn.execute(QStringLiteral("DELETE FROM [E4]"));
    }
}

namespace {

// What the connection makes of a table: its declared columns and the fields
// of a selection of all of it, or the error either raises.
QStringList viewOf(db::Connection& c, const QString& table)
{
    QStringList out;
    try {
        for (const db::ColumnInfo& col : c.tableInfo(table).columns)
            out << col.name + QLatin1Char(' ') + col.declaredType;
    } catch (const vb::RuntimeError& e) {
        out << QStringLiteral("error %1").arg(e.number());
    }
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [%1]").arg(table), c);
        for (int i = 0; i < rs.fieldCount(); ++i)
            out << QStringLiteral("field ") + rs.fieldName(i);
    } catch (const vb::RuntimeError& e) {
        out << QStringLiteral("error %1").arg(e.number());
    }
    return out;
}

int runsOf(void* counter, const char* what, sqlite3_stmt* st)
{
    if (std::strstr(sqlite3_sql(st), what))
        ++*static_cast<int*>(counter);
    return 0;
}

} // namespace

// A transaction's begin, commit and rollback change no table: the layer
// keeps its statements and its descriptions of the tables across them, and
// drops them where the schema changes.
TEST_F(TransactionTest, ATransactionKeepsTheStatementsAndTableDescriptions)
{
    int tableReads = 0;
    sqlite3_trace_v2(
        cnn.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void* st, void*) {
            return runsOf(counter, "table_info", static_cast<sqlite3_stmt*>(st));
        },
        &tableReads);
    const QString select = QStringLiteral("SELECT [ID], [KEN] FROM [E4]");
    EXPECT_EQ(column(select, QStringLiteral("ID")), QStringList());
    const std::shared_ptr<db::Connection::Prepared> prepared = cnn.prepare(select);
    {
        db::Transaction t(cnn);
        insert(1);
        t.commit();
    }
    {
        db::Transaction t(cnn);
        insert(2);
    }
    {
        db::Transaction outer(cnn);
        {
            db::Transaction inner(cnn);
            insert(3);
        }
        insert(4);
        outer.commit();
    }
    EXPECT_EQ(column(select, QStringLiteral("ID")), QStringList({"1", "4"}));
    EXPECT_EQ(cnn.prepare(select), prepared);
    EXPECT_EQ(tableReads, 1);

    cnn.execute(QStringLiteral("CREATE TABLE [N] ([A] INT32)"));
    EXPECT_NE(cnn.prepare(select), prepared);
    EXPECT_EQ(column(select, QStringLiteral("ID")), QStringList({"1", "4"}));
    EXPECT_EQ(tableReads, 2);
    sqlite3_trace_v2(cnn.handle(), 0, nullptr, nullptr);
}

// What a transaction changed in the schema and did not commit is gone from
// the layer's descriptions too, however it ended, and so is what a statement
// that writes no table changed: each case changes the schema, uses it and
// ends; then the connection sees every table as a fresh one on the file does.
TEST_F(TransactionTest, AfterASchemaChangeOrItsRollbackTheLayerSeesTheTablesAsTheFileHasThem)
{
    const QString other = dir.filePath(QStringLiteral("OTHER.mdb"));
    {
        db::Connection c;
        c.open(other, db::OpenMode::Create);
        c.execute(QStringLiteral("CREATE TABLE [X] ([A] INT32, [B] INT16)"));
    }
    cnn.execute(QStringLiteral("CREATE UNIQUE INDEX [U] ON [E4] ([ID])"));
    insert(1);
    const auto use = [&](const QString& table) { EXPECT_FALSE(viewOf(cnn, table).join(' ').contains("error")); };
    const QString addColumn = QStringLiteral("ALTER TABLE [E4] ADD COLUMN [NEU] INT32");
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a column added, rolled back",
         [&] {
             db::Transaction t(cnn);
             cnn.execute(addColumn);
             use(QStringLiteral("E4"));
         }},
        {"a table created, rolled back",
         [&] {
             db::Transaction t(cnn);
             cnn.execute(QStringLiteral("CREATE TABLE [N] ([A] INT32, [B] VARCHAR(8))"));
             use(QStringLiteral("N"));
         }},
        {"a column added, rolled back to its savepoint, the outer transaction committed",
         [&] {
             db::Transaction outer(cnn);
             {
                 db::Transaction inner(cnn);
                 cnn.execute(addColumn);
                 use(QStringLiteral("E4"));
             }
             use(QStringLiteral("E4"));
             outer.commit();
         }},
        {"a column added, rolled back by SQLite on a refused row",
         [&] {
             db::Transaction t(cnn);
             cnn.execute(addColumn);
             use(QStringLiteral("E4"));
             EXPECT_EQ(dbtest::failureOf([&] {
                           cnn.execute(QStringLiteral("INSERT OR ROLLBACK INTO [E4] ([ID]) VALUES (1)"));
                       }).number,
                       db::errDbDuplicate);
             ASSERT_TRUE(sqlite3_get_autocommit(cnn.handle()));
         }},
        {"a database attached, read and detached",
         [&] {
             cnn.execute(QStringLiteral("ATTACH '%1' AS [A]").arg(other));
             use(QStringLiteral("X"));
             cnn.execute(QStringLiteral("DETACH [A]"));
         }},
        {"a column added by rewriting the schema, read again",
         [&] {
             use(QStringLiteral("E4"));
             cnn.execute(QStringLiteral("PRAGMA writable_schema=ON"));
             cnn.execute(QStringLiteral("UPDATE [sqlite_master] SET [sql] = ? WHERE [name] = 'E4'"),
                         {vb::Variant(QString::fromLatin1(dbtest::kE4).chopped(1) + QStringLiteral(", NEU INT32)"))});
             cnn.execute(QStringLiteral("PRAGMA writable_schema=RESET"));
             cnn.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        db::Connection fresh;
        fresh.open(path);
        for (const QString& table : {QStringLiteral("E4"), QStringLiteral("N"), QStringLiteral("X")})
            EXPECT_EQ(viewOf(cnn, table), viewOf(fresh, table)) << table.toStdString();
    }
    EXPECT_EQ(count(), 1);
}

namespace {

// Every row of a selection, every field as text, with the field names first.
QStringList rowsOf(db::Recordset& rs)
{
    QStringList out;
    QString names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names += rs.fieldName(i) + QLatin1Char(' ');
    out << names;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        QString row;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const vb::Variant v = rs.field(i);
            row += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + QLatin1Char(' ');
        }
        out << row;
    }
    return out;
}

} // namespace

// An administrator's sqlite3 shell changes a table's columns while the
// program has the file open: SQLite prepares the program's statements again,
// and a recordset opened afterwards has the fields the file has, reads them
// from their columns and writes the rows it read.
TEST_F(TransactionTest, AfterAnotherProgramChangedATableARecordsetSeesAndWritesItAsTheFileHasIt)
{
    const QString all = QStringLiteral("SELECT * FROM [E4]");
    const struct {
        const char* change;
        QString after; // the selection opened after the change
        QString text;  // the text column written
    } cases[] = {
        {"ALTER TABLE E4 ADD COLUMN NEU INT32 DEFAULT 2", all, QStringLiteral("KEN")},
        {"ALTER TABLE E4 DROP COLUMN KOM", all, QStringLiteral("KEN")},
        {"ALTER TABLE E4 RENAME COLUMN KEN TO KENNUNG", all, QStringLiteral("KENNUNG")},
        // a statement new to the connection, naming the new column
        {"ALTER TABLE E4 ADD COLUMN NEU INT32 DEFAULT 2", QStringLiteral("SELECT [ID],[NEU],[KEN] FROM [E4]"),
         QStringLiteral("KEN")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString file = dir.filePath(QStringLiteral("CHANGED%1.mdb").arg(++n));
        db::Connection mine;
        mine.open(file, db::OpenMode::Create);
        mine.execute(QString::fromLatin1(dbtest::kE4));
        mine.execute(QStringLiteral("INSERT INTO [E4] ([ID],[KEN]) VALUES (1,'eins'),(2,'zwei')"));
        {
            db::Recordset rs;
            rs.open(all, mine); // described and kept with the statement
            ASSERT_EQ(rs.fieldCount(), 9);
        }
        const dbtest::ShellRun shell = dbtest::sqliteShell(file, {QString::fromLatin1(c.change)});
        ASSERT_EQ(shell.code, 0) << shell.err.toStdString();

        db::Recordset rs;
        rs.open(c.after, mine);
        EXPECT_EQ(dbtest::failureOf([&] {
                      ASSERT_EQ(rs.field(QStringLiteral("ID")).toLong(), 1);
                      rs.setField(c.text, vb::Variant(QStringLiteral("neu")));
                      rs.Update();
                      rs.AddNew();
                      rs.setField(QStringLiteral("ID"), vb::Variant(int32_t(3)));
                      rs.Update();
                  }).description,
                  QString());
        rs.CancelUpdate(); // a write refused above is not tried again

        db::Connection fresh;
        fresh.open(file, db::OpenMode::ReadOnly);
        db::Recordset seen;
        seen.open(c.after, fresh);
        EXPECT_EQ(rowsOf(rs), rowsOf(seen));
        db::Recordset texts;
        texts.open(QStringLiteral("SELECT [ID],[%1] FROM [E4] ORDER BY [ID]").arg(c.text), fresh);
        EXPECT_EQ(rowsOf(texts), QStringList({"ID " + c.text + ' ', "1 neu ", "2 zwei ", "3 <null> "}));
        EXPECT_EQ(viewOf(mine, QStringLiteral("E4")), viewOf(fresh, QStringLiteral("E4")));
    }
}
