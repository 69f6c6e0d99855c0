/*
 * Checks how a db::Recordset behaves on an SQLite file: the conversion of written values, moving
 * about, sorting, adding, updating, deleting, and the statements kept between calls. The tests
 * fill table E4 of the fixture's database, or a table they create, and drive a recordset over it.
 * The result is then compared with what a fresh query finds; where the form in the file matters,
 * stored() reads it through the raw SQLite handle. A write runs in a fixed order: AddNew if the
 * row is new, setField per column, then Update or a move to save, or CancelUpdate to drop it.
 */
#include "DbTestUtil.h"

#include "platform/db/DbErrors.h"

#include <sqlite3.h>

using dbtest::DbFixture;
using dbtest::DecimalScope;
using dbtest::failureOf;
using vb::Variant;
using vb::VType;

namespace {

// What SQLite holds in a cell: its storage class and value as text.
QString stored(sqlite3* h, const QString& sql)
{
    // A failed prepare is recorded but does not end the helper: st stays null, the step then gives
    // no row, the result is empty and finalizing null does nothing.
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // The type is asked for first, because sqlite3_column_text may convert the value and the
        // type is undefined after that.
        const int t = sqlite3_column_type(st, 0);
        const char* names[] = {"", "integer", "real", "text", "blob", "null"};
        out = QString::fromLatin1(names[t]);
        // A null gives "null" alone, so it cannot be taken for an empty text, which gives "text:".
        if (t != SQLITE_NULL)
            out += QLatin1Char(':') + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

} // namespace

using RecordsetTest = DbFixture;

// Each write converts the value to the column's declared type, as the file
// database engine did; reads come back as the Variant of that type.
TEST_F(RecordsetTest, WriteConversionsPerColumnType)
{
    // With the comma as decimal sign "1,5" is read as 1.5, "1.234,5" as 1234.5, and 1.5 written to
    // a text column becomes "1,5".
    DecimalScope comma(QLatin1Char(','));
    struct Case {
        const char* column;
        Variant in;
        int error;                     // 0: stored
        VType readType = VType::Empty; // type read back
        Variant readValue = {};        // value read back
        const char* raw = "";          // storage class and value in the file
    };
    // Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4, and the range is checked after
    // rounding: 32767.4 gives 32767 and fits, 32767.5 gives 32768 and overflows. True is -1 in a
    // number column but 1 in a Boolean one, where a number other than 0, such as 5, also counts as
    // True. An empty text becomes Null except in AKT. KEN takes eight characters, not bytes: the
    // eight non-ASCII letters need 16 bytes in UTF-8 and still fit. POS keeps the type it is
    // given.
    const Case cases[] = {
        {"I1", 2.5, 0, VType::Integer, int16_t(2), "integer:2"},
        {"I1", 3.5, 0, VType::Integer, int16_t(4), "integer:4"},
        {"I1", -2.5, 0, VType::Integer, int16_t(-2), "integer:-2"},
        {"I1", "7", 0, VType::Integer, int16_t(7), "integer:7"},
        {"I1", "1,5", 0, VType::Integer, int16_t(2), "integer:2"},
        {"I1", 32767.4, 0, VType::Integer, int16_t(32767), "integer:32767"},
        {"I1", 32767.5, vb::errOverflow},
        {"I1", int32_t(40000), vb::errOverflow},
        {"I1", -32768.0, 0, VType::Integer, int16_t(-32768), "integer:-32768"},
        {"I1", "abc", db::errDbType},
        {"I1", true, 0, VType::Integer, int16_t(-1), "integer:-1"},
        {"I1", "", 0, VType::Null, Variant::null(), "null"},
        {"ID", 2147483647.0, 0, VType::Long, int32_t(2147483647), "integer:2147483647"},
        {"ID", 2147483647.5, vb::errOverflow},
        {"ID", 1.5, 0, VType::Long, int32_t(2), "integer:2"},
        {"RW", 0.1, 0, VType::Single, 0.1f, "real:0.100000001490116"},
        {"RW", "2,5", 0, VType::Single, 2.5f, "real:2.5"},
        {"RW", 1e39, vb::errOverflow},
        {"RW", int16_t(3), 0, VType::Single, 3.0f, "real:3.0"},
        {"H", 0.1, 0, VType::Double, 0.1, "real:0.1"},
        {"H", "1.234,5", 0, VType::Double, 1234.5, "real:1234.5"},
        {"H", "1x", db::errDbType},
        {"AKT", true, 0, VType::Boolean, true, "integer:1"},
        {"AKT", false, 0, VType::Boolean, false, "integer:0"},
        {"AKT", int16_t(-1), 0, VType::Boolean, true, "integer:1"},
        {"AKT", 5.0, 0, VType::Boolean, true, "integer:1"},
        {"AKT", "Wahr", 0, VType::Boolean, true, "integer:1"},
        {"AKT", "0", 0, VType::Boolean, false, "integer:0"},
        {"AKT", "vielleicht", db::errDbType},
        {"AKT", "", 0, VType::Boolean, false, "integer:0"}, // two-valued, never Null
        {"DAT", Variant::date(45291.75), 0, VType::Date, Variant::date(45291.75), "real:45291.75"},
        // DATETIME has numeric affinity: a whole day is kept as an integer
        {"DAT", "31.12.2023", 0, VType::Date, Variant::date(45291), "integer:45291"},
        {"DAT", "kein Datum", db::errDbType},
        {"KEN", "ABCDEFGH", 0, VType::String, "ABCDEFGH", "text:ABCDEFGH"},
        {"KEN", "ABCDEFGHI", db::errDbTextTooLong},
        {"KEN", "ÄÖÜäöüßé", 0, VType::String, "ÄÖÜäöüßé", "text:ÄÖÜäöüßé"},
        {"KEN", 1.5, 0, VType::String, "1,5", "text:1,5"},
        {"KEN", "", 0, VType::Null, Variant::null(), "null"},
        {"KOM", Variant(), 0, VType::Null, Variant::null(), "null"},
        {"POS", "abc", 0, VType::String, "abc", "text:abc"},
        {"POS", int32_t(7), 0, VType::Long, int32_t(7), "integer:7"},
        {"POS", 2.5, 0, VType::Double, 2.5, "real:2.5"},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        const QString col = QString::fromLatin1(c.column);
        SCOPED_TRACE(col.toStdString() + " <- " + c.in.debugString().toStdString());
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [E4]"), cnn);
        rs.AddNew();
        // The row is found again through a second column with a number of its own, 1001 for the
        // first case. ID serves for this unless ID itself is under test; then I1 does, and the
        // number still fits its 16 bits.
        const QString key = col == QLatin1String("ID") ? QStringLiteral("I1") : QStringLiteral("ID");
        rs.setField(key, Variant(int32_t(1000 + id)));
        // Conversion happens in setField, not in Update, so the error has to show here.
        const dbtest::Failure f = failureOf([&] { rs.setField(col, c.in); });
        EXPECT_EQ(f.number, c.error) << f.description.toStdString();
        if (c.error) {
            // the message names value, column and table
            EXPECT_TRUE(f.description.contains(col)) << f.description.toStdString();
            EXPECT_TRUE(f.description.contains(QStringLiteral("E4"))) << f.description.toStdString();
            EXPECT_TRUE(f.description.contains(c.in.toString())) << f.description.toStdString();
            rs.CancelUpdate();
            continue;
        }
        rs.Update();
        // the value as the recordset that wrote it shows it, then as read anew
        const Variant shown = rs.field(col);
        db::Recordset back;
        back.open(QStringLiteral("SELECT [%1] FROM [E4] WHERE [%2]=%3").arg(col, key).arg(1000 + id), cnn);
        ASSERT_EQ(back.RecordCount(), 1);
        // The writing recordset must show the converted value and not the one handed in: 2.5
        // written to I1 reads as 2 from both.
        for (const Variant& v : {shown, back.field(0)}) {
            EXPECT_EQ(v.type(), c.readType) << v.debugString().toStdString();
            EXPECT_TRUE(v == c.readValue) << v.debugString().toStdString();
        }
        // Read past the layer, since the conversion on reading could hide a wrong form in the
        // file, such as a Boolean kept as -1.
        EXPECT_EQ(stored(cnn.handle(), QStringLiteral("SELECT %1 FROM E4 WHERE %2=%3").arg(col, key).arg(1000 + id)),
                  QString::fromUtf8(c.raw));
    }
}

// A Boolean column keeps True as 1, so the word true in a WHERE clause has to match 1 and not the
// -1 a number column gets.
TEST_F(RecordsetTest, BooleansAreFoundByTrueAndReadAsBoolean)
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID],[AKT] FROM [E4]"), cnn);
    for (int i = 1; i <= 4; ++i) {
        rs.AddNew();
        rs.setField(0, Variant(int32_t(i)));
        rs.setField(1, Variant(i % 2 == 0)); // 2 and 4 current
        rs.Update();
    }
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [AKT]=true"), QStringLiteral("ID")),
              QStringList({"2", "4"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [AKT]=false"), QStringLiteral("ID")),
              QStringList({"1", "3"}));
    db::Recordset r2;
    r2.open(QStringLiteral("SELECT [AKT] FROM [E4] WHERE [ID]=2"), cnn);
    EXPECT_EQ(r2.field(0).type(), VType::Boolean);
    EXPECT_TRUE(r2.field(0).toBool());
    // a row added without the column reads False
    cnn.execute(QStringLiteral("INSERT INTO [E4] ([ID]) VALUES (5)"));
    r2.open(QStringLiteral("SELECT [AKT] FROM [E4] WHERE [ID]=5"), cnn);
    EXPECT_TRUE(r2.field(0) == Variant(false));
}

TEST_F(RecordsetTest, FieldsByNameAndIndex)
{
    addRows({{7, 3, QStringLiteral("B1")}});
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [E4]"), cnn);
    ASSERT_EQ(rs.fieldCount(), 9); // the rowid stays hidden
    EXPECT_EQ(rs.fieldName(0), QStringLiteral("ID"));
    EXPECT_EQ(rs.fieldName(2), QStringLiteral("KEN"));
    EXPECT_TRUE(rs.field(QStringLiteral("ken")) == Variant("B1"));
    EXPECT_TRUE(rs.field(2) == Variant("B1"));
    EXPECT_TRUE(rs.field(QStringLiteral("Id")) == Variant(int32_t(7)));
    EXPECT_TRUE(rs.field(QStringLiteral("KOM")).isNull());

    const dbtest::Failure byName = failureOf([&] { rs.field(QStringLiteral("NIX")); });
    EXPECT_EQ(byName.number, db::errDbItemNotFound);
    EXPECT_EQ(byName.description, QStringLiteral("Das Element wurde in der Auflistung, die dem angeforderten Namen "
                                                 "oder Ordinalwert entspricht, nicht gefunden."));
    EXPECT_EQ(failureOf([&] { rs.field(9); }).number, db::errDbItemNotFound);
    EXPECT_EQ(failureOf([&] { rs.setField(QStringLiteral("NIX"), Variant(1.0)); }).number, db::errDbItemNotFound);
}

TEST_F(RecordsetTest, PositionBofEofAndNoCurrentRecord)
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [E4]"), cnn);
    // An empty selection stands at both ends at once; reading a field or calling MoveNext there is
    // an error, while RecordCount just gives 0.
    EXPECT_TRUE(rs.isBOF());
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(failureOf([&] { rs.field(0); }).number, db::errDbNoCurrentRecord);
    EXPECT_EQ(failureOf([&] { rs.MoveNext(); }).number, db::errDbNoCurrentRecord);
    rs.close();

    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    rs.open(QStringLiteral("SELECT [ID] FROM [E4]"), cnn);
    EXPECT_FALSE(rs.isBOF());
    EXPECT_FALSE(rs.isEOF());
    // One step before the first row is allowed and leads to BOF; a second step from there fails.
    // EOF works the same way after the last row.
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(failureOf([&] { rs.field(0); }).number, db::errDbNoCurrentRecord);
    EXPECT_EQ(failureOf([&] { rs.MovePrevious(); }).number, db::errDbNoCurrentRecord);
    rs.MoveLast();
    EXPECT_TRUE(rs.field(0) == Variant(int32_t(2)));
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(failureOf([&] { rs.MoveNext(); }).number, db::errDbNoCurrentRecord);
    rs.MoveFirst();
    EXPECT_TRUE(rs.field(0) == Variant(int32_t(1)));
    rs.close();
    EXPECT_EQ(failureOf([&] { rs.RecordCount(); }).number, db::errDbClosed);
}

// Text is compared and sorted without regard to case, umlauts included (Ä
// beside A), and rows with equal sort keys keep the order in which they were
// added.
TEST_F(RecordsetTest, CaseInsensitiveTextAndStableOrder)
{
    // The IDs follow the order of adding, and I1 is 0 throughout so that the last query below has
    // only equal keys to sort by.
    addRows({{1, 0, QStringLiteral("b")},
             {2, 0, QStringLiteral("A")},
             {3, 0, QStringLiteral("Ärger")},
             {4, 0, QStringLiteral("B")},
             {5, 0, QStringLiteral("c")},
             {6, 0, QStringLiteral("a")},
             {7, 0, QStringLiteral("ärger")},
             {8, 0, QStringLiteral("B1")}});
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]='b1'"), QStringLiteral("ID")),
              QStringList({"8"}));
    // SQLite's own NOCASE folds only the 26 ASCII letters and would miss the Ä, so the column
    // needs a collation that folds umlauts too.
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]='ÄRGER'"), QStringLiteral("ID")),
              QStringList({"3", "7"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]<>'B'"), QStringLiteral("ID")),
              QStringList({"2", "3", "5", "6", "7", "8"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [KEN]"), QStringLiteral("KEN")),
              QStringList({"A", "a", "Ärger", "ärger", "b", "B", "B1", "c"}));
    // DESC turns the keys round but not the ties: b still comes before B and A before a, so this
    // is not the ascending list read backwards.
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [KEN] DESC"), QStringLiteral("KEN")),
              QStringList({"c", "B1", "b", "B", "Ärger", "ärger", "A", "a"}));
    // all sort keys equal: the order of insertion
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM [E4] ORDER BY [I1]"), QStringLiteral("ID")),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
}

// Without ORDER BY the rows come in rowid order, also where SQLite would walk
// an index and return them in that index's order.
TEST_F(RecordsetTest, SelectionWithoutOrderComesInRowidOrder)
{
    // The condition on KEN invites a walk of this index, which would give a, b, c and thus the IDs
    // 2, 3, 1.
    cnn.execute(QStringLiteral("CREATE INDEX E4_KEN ON E4(KEN)"));
    addRows({{1, 0, QStringLiteral("c")}, {2, 0, QStringLiteral("a")}, {3, 0, QStringLiteral("b")}});
    EXPECT_EQ(column(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]>='a'"), QStringLiteral("ID")),
              QStringList({"1", "2", "3"}));
}

TEST_F(RecordsetTest, AddNewAppendsAfterTheRowsAndUpdateWritesAtOnce)
{
    addRows({{1, 1, QStringLiteral("A")}, {1, 3, QStringLiteral("C")}});
    db::Connection other;
    // A second connection sees only what has been committed, so it shows whether Update writes to
    // the file or just to memory.
    other.open(path);

    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [I1],[ID],[KEN] FROM [E4] WHERE [ID] = 1 ORDER BY [I1]"), cnn);
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    rs.MoveNext();
    ASSERT_TRUE(rs.isEOF());
    rs.AddNew();
    rs.setField(QStringLiteral("I1"), Variant(int16_t(2)));
    rs.setField(QStringLiteral("ID"), Variant(int32_t(1)));
    rs.setField(QStringLiteral("KEN"), Variant("B"));
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.Update();
    // the new row is current and last, whatever its sort key
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_TRUE(rs.field(QStringLiteral("KEN")) == Variant("B"));
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
    rs.MoveFirst();
    QStringList seen;
    while (!rs.isEOF()) {
        seen << rs.field(QStringLiteral("KEN")).toString();
        rs.MoveNext();
    }
    // The new row has I1 = 2 and would sort between A (1) and C (3). The open recordset leaves it
    // at the end; a fresh query sorts it in.
    EXPECT_EQ(seen, QStringList({"A", "C", "B"}));
    // in the file at once, seen by another connection
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [I1]"), QStringLiteral("KEN")),
              QStringList({"A", "B", "C"}));

    // Update of an existing row, then a move that saves pending changes
    rs.MoveFirst();
    rs.setField(QStringLiteral("KEN"), Variant("A2"));
    rs.Update();
    rs.MoveNext();
    rs.setField(QStringLiteral("KEN"), Variant("C2"));
    rs.MoveNext(); // saves "C2"
    db::Recordset seenByOther;
    seenByOther.open(QStringLiteral("SELECT [KEN] FROM [E4] ORDER BY [I1]"), other);
    QStringList kens;
    for (; !seenByOther.isEOF(); seenByOther.MoveNext())
        kens << seenByOther.field(0).toString();
    EXPECT_EQ(kens, QStringList({"A2", "B", "C2"}));

    // CancelUpdate drops the changes
    rs.MoveFirst();
    rs.setField(QStringLiteral("KEN"), Variant("X"));
    rs.CancelUpdate();
    EXPECT_TRUE(rs.field(QStringLiteral("KEN")) == Variant("A2"));
}

TEST_F(RecordsetTest, AddedRowShowsColumnDefaults)
{
    cnn.execute(QStringLiteral("CREATE TABLE T (ID INT32, N INT16 DEFAULT 5, K VARCHAR(5) COLLATE VBTEXT)"));
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [T]"), cnn);
    rs.AddNew();
    rs.setField(QStringLiteral("ID"), Variant(int32_t(1)));
    rs.Update();
    // N was not set, so the 5 is filled in by the table; the recordset has to show it without
    // being opened again. K has no default and stays Null.
    EXPECT_TRUE(rs.field(QStringLiteral("N")) == Variant(int16_t(5)));
    EXPECT_TRUE(rs.field(QStringLiteral("K")).isNull());
}

TEST_F(RecordsetTest, DeleteRemovesTheRowFromFileAndRecordset)
{
    addRows({{1, 1, QStringLiteral("A")},
             {1, 2, QStringLiteral("B")},
             {1, 3, QStringLiteral("C")},
             {1, 4, QStringLiteral("D")}});
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID],[I1],[KEN] FROM [E4] WHERE [ID] = 1 ORDER BY [I1]"), cnn);
    rs.MoveNext(); // B
    // The row leaves the file and the count at once, but the position stays where it was: fields
    // cannot be read there, and the next MoveNext leads to C without skipping it.
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 3);
    // on the deleted row until moved
    EXPECT_FALSE(rs.isEOF());
    EXPECT_EQ(failureOf([&] { rs.field(0); }).number, db::errDbNoCurrentRecord);
    rs.MoveNext();
    EXPECT_TRUE(rs.field(QStringLiteral("KEN")) == Variant("C"));
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4]"), QStringLiteral("KEN")), QStringList({"A", "C", "D"}));

    // the walk of the column write rule: delete the rest of the selection
    while (!rs.isEOF()) {
        // Delete does not move on, so MoveNext has to follow it. The loop starts on C, deletes C
        // and D and ends at EOF, which leaves A.
        rs.Delete();
        rs.MoveNext();
    }
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.MoveFirst();
    EXPECT_TRUE(rs.field(QStringLiteral("KEN")) == Variant("A"));
    rs.Delete();
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_TRUE(rs.isEOF());
    EXPECT_TRUE(column(QStringLiteral("SELECT [KEN] FROM [E4]"), QStringLiteral("KEN")).isEmpty());

    // a row deleted behind the recordset's back cannot be updated
    addRows({{2, 1, QStringLiteral("Z")}});
    db::Recordset stale;
    stale.open(QStringLiteral("SELECT [KEN] FROM [E4]"), cnn);
    cnn.execute(QStringLiteral("DELETE FROM [E4]"));
    // The row is still held in the recordset, so setField works; only Update finds that it is gone
    // from the file.
    stale.setField(0, Variant("Y"));
    EXPECT_EQ(failureOf([&] { stale.Update(); }).number, db::errDbRecordDeleted);
}

TEST_F(RecordsetTest, SelectionsOfMoreThanOneTableAreReadOnly)
{
    addRows({{1, 5, QStringLiteral("A")}, {1, 9, QStringLiteral("B")}});
    db::Recordset rs;
    // A row of COUNT and MAX stands for no single row of E4, so there is nothing a write could go
    // to, although just one table is read.
    rs.open(QStringLiteral("SELECT COUNT(*) AS N, MAX([I1]) AS M FROM [E4]"), cnn);
    EXPECT_TRUE(rs.field(QStringLiteral("N")) == Variant(int32_t(2)));
    EXPECT_TRUE(rs.field(QStringLiteral("M")) == Variant(int32_t(9)));
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_EQ(failureOf([&] { rs.AddNew(); }).number, db::errDbNotUpdatable);
    EXPECT_EQ(failureOf([&] { rs.setField(0, Variant(int32_t(1))); }).number, db::errDbNotUpdatable);
}

TEST_F(RecordsetTest, ParametersAreBound)
{
    addRows({{1, 1, QStringLiteral("O'B")}, {2, 1, QStringLiteral("X")}});
    db::Recordset rs;
    // The value is bound, not put into the text, so its apostrophe needs no doubling. The
    // comparison still ignores case: o'b finds O'B.
    rs.open(QStringLiteral("SELECT [ID] FROM [E4] WHERE [KEN]=?"), cnn, {Variant("o'b")});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(rs.field(0) == Variant(int32_t(1)));
    EXPECT_EQ(
        cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]=? WHERE [ID]=?"), {Variant("it's"), Variant(int32_t(2))}), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4] WHERE [KOM]=") + db::quote(QStringLiteral("it's")),
                     QStringLiteral("KOM")),
              QStringList({"it's"}));
}

// A changed table is seen at once, although statements and table info are cached.
TEST_F(RecordsetTest, SchemaChangeRefreshesCachedStatements)
{
    addRows({{1, 1, QStringLiteral("A")}});
    const QString sql = QStringLiteral("SELECT * FROM [E4]");
    db::Recordset rs;
    rs.open(sql, cnn);
    EXPECT_EQ(rs.fieldCount(), 9);
    rs.close();
    // the same text run through execute first shares the cached statement
    EXPECT_EQ(cnn.execute(sql), 0);
    // By now the statement has run with the table's nine columns, through the recordset and
    // through execute; the new column has to appear when the same text is run again.
    cnn.execute(QStringLiteral("ALTER TABLE E4 ADD COLUMN NEU INT16"));
    EXPECT_EQ(cnn.execute(sql), 0);
    rs.open(sql, cnn);
    ASSERT_EQ(rs.fieldCount(), 10);
    // 2.5 must arrive as 2, which needs the INT16 of the new column: the refreshed table info has
    // to include declared types, not just the field count.
    rs.setField(QStringLiteral("NEU"), Variant(2.5));
    rs.Update();
    EXPECT_TRUE(rs.field(QStringLiteral("NEU")) == Variant(int16_t(2)));
}

// The write buffers and statements are kept from row to row: every row must
// still write exactly the fields set for it, with its own values.
TEST_F(RecordsetTest, EachRowWritesOnlyItsOwnFields)
{
    cnn.execute(QStringLiteral("INSERT INTO E4 (ID,I1,KEN,KOM) VALUES (1,1,'k1','m1'),(1,2,'k2','m2'),"
                               "(1,3,'k3','m3'),(1,4,'k4','m4')"));
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E4] WHERE [ID] = 1 ORDER BY [I1]"), cnn);
    rs.setField(0, Variant(QStringLiteral("Längere")));
    rs.setField(1, Variant(QStringLiteral("erste Zeile")));
    rs.MoveNext();                 // saves
    rs.setField(0, Variant("ab")); // shorter text in the same field
    rs.MoveNext();
    // Set in reverse order of the selection; each value must still reach its own column. The empty
    // text becomes Null.
    rs.setField(1, Variant(""));
    rs.setField(0, Variant(QStringLiteral("Ü")));
    rs.Update();
    rs.MoveNext();
    rs.setField(0, Variant("x"));
    rs.CancelUpdate();
    // Only KOM is written. The cancelled "x" must not come along, so KEN stays k4.
    rs.setField(1, Variant("nur"));
    rs.Update();
    // KEN is not set and ID is not even selected, so both are Null in the new row; the query below
    // therefore takes the whole table and not ID = 1.
    rs.AddNew();
    rs.setField(1, Variant("neu"));
    rs.Update();
    EXPECT_EQ(column(QStringLiteral("SELECT ifnull([KEN],'NULL') || '|' || ifnull([KOM],'NULL') AS R FROM [E4] "
                                    "ORDER BY rowid"),
                     QStringLiteral("R")),
              QStringList({"Längere|erste Zeile", "ab|m2", "Ü|NULL", "k4|nur", "NULL|neu"}));
    auto text = [](const Variant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
    rs.MoveFirst();
    QStringList seen;
    for (; !rs.isEOF(); rs.MoveNext())
        seen << text(rs.field(0)) + u'|' + text(rs.field(1));
    EXPECT_EQ(seen, QStringList({"Längere|erste Zeile", "ab|m2", "Ü|NULL", "k4|nur", "NULL|neu"}));
}

TEST_F(RecordsetTest, AColumnSelectedTwiceIsWrittenOnceWithTheLastValue)
{
    cnn.execute(QStringLiteral("CREATE TABLE T (ID INT32, K VARCHAR(5) COLLATE VBTEXT, N INT16 DEFAULT 5)"));
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [K],[ID],[k] AS K2,[N] FROM [T]"), cnn);
    ASSERT_TRUE(rs.isUpdatable());
    rs.AddNew();
    // K2 first and K after it gives b, further down K first and K2 after it gives d: the order of
    // setting decides, not the place in the selection.
    rs.setField(QStringLiteral("K2"), Variant("a"));
    rs.setField(QStringLiteral("K"), Variant("b"));
    rs.setField(QStringLiteral("ID"), Variant(int32_t(1)));
    rs.Update();
    EXPECT_TRUE(rs.field(QStringLiteral("K")) == Variant("b"));
    EXPECT_TRUE(rs.field(QStringLiteral("K2")) == Variant("b"));
    EXPECT_TRUE(rs.field(QStringLiteral("N")) == Variant(int16_t(5))); // filled by the file, read back
    rs.setField(QStringLiteral("K"), Variant("c"));
    rs.setField(QStringLiteral("K2"), Variant("d"));
    rs.Update();
    EXPECT_TRUE(rs.field(QStringLiteral("K")) == Variant("d"));
    EXPECT_EQ(stored(cnn.handle(), QStringLiteral("SELECT [K] FROM [T]")), "text:d");
}

// More column sets than the connection keeps statements for: the kept
// statements are finalized on the way, and a recordset that wrote before
// must prepare its statement anew.
TEST_F(RecordsetTest, WritesOfManyColumnSetsOutliveTheStatementCache)
{
    QString ddl = QStringLiteral("CREATE TABLE W (ID INT32");
    for (int c = 0; c < 20; ++c)
        ddl += QStringLiteral(", C%1 INT32").arg(c);
    cnn.execute(ddl + u')');
    cnn.execute(QStringLiteral("INSERT INTO W (ID) VALUES (1)"));
    db::Recordset first;
    // This recordset writes the column set C0 alone and then rests while the loop below goes
    // through other sets.
    first.open(QStringLiteral("SELECT [C0] FROM [W]"), cnn);
    first.setField(0, Variant(int32_t(7)));
    first.Update();
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM [W]"), cnn);
    // Index 0 is ID, so index a is column C(a-1). The pairs with a < b from 1 to 20 are 190, each
    // a column set of its own.
    for (int a = 1; a <= 20; ++a)
        for (int b = a + 1; b <= 20; ++b) {
            rs.setField(a, Variant(int32_t(a * 100 + b)));
            rs.setField(b, Variant(int32_t(b * 100 + a)));
            rs.Update();
            // (a*100 + b) + (b*100 + a) is 101 * (a + b): for a = 1 and b = 2 it is 102 + 201 =
            // 303. A value left over from the pair before would give another sum.
            ASSERT_EQ(stored(cnn.handle(), QStringLiteral("SELECT C%1 + C%2 FROM W").arg(a - 1).arg(b - 1)),
                      QStringLiteral("integer:%1").arg(101 * (a + b)));
        }
    // The loop has left 120 in C0 (a = 1, b = 20), while this recordset last wrote 7; Update
    // writes over it without a conflict error.
    first.setField(0, Variant(int32_t(8)));
    first.Update();
    EXPECT_EQ(stored(cnn.handle(), QStringLiteral("SELECT C0 FROM W")), "integer:8");
    first.Delete();
    EXPECT_EQ(stored(cnn.handle(), QStringLiteral("SELECT count(*) FROM W")), "integer:0");
}
