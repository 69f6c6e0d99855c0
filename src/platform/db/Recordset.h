#pragma once

#include "platform/vb/Variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

class Connection;
struct ResultColumn;
struct SelectShape;
struct WriteStatement;

// A static, optimistic recordset: every selected row is read when it opens;
// each Update writes its row at once (UPDATE ... WHERE rowid=?, or INSERT for
// a row from AddNew), without a transaction. Writes need a selection from one
// table (the layer selects the rowid along, hidden from the fields). A write
// that fails outside a transaction ends the operation (Connection::
// raiseWriteFailed).
//
// Position as the system's recordsets have it: BOF before the first row, EOF
// after the last. AddNew + Update appends the row after all others and makes
// it current. Delete removes the current row from the file and from the
// recordset; the position stays on the deleted row (fields raise 3021) until
// a Move: MoveNext then reaches the row that followed it. Delete during AddNew
// drops the row being added. Moving off a row with pending changes saves them
// first; close() discards them.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void open(const QString& jetSql, Connection& cnn); // throws vb::RuntimeError
    void open(const QString& jetSql, Connection& cnn, const vb::VariantList& params);
    void close();
    bool isOpen() const;

    bool isEOF() const;
    bool isBOF() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    int RecordCount() const;

    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldIndex(const QString& name) const; // case-insensitive; -1 if missing

    // Unknown name or index: errDbItemNotFound; no current row: errDbNoCurrentRecord.
    vb::Variant field(const QString& name) const;
    vb::Variant field(int index) const;
    // Converts the value to the column's type at once (errors: errDbType,
    // vb::errOverflow, errDbTextTooLong); the row is written by Update.
    void setField(const QString& name, const vb::Variant& v);
    void setField(int index, const vb::Variant& v);

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();

    bool isUpdatable() const; // a selection from one table

    // A stored value: what SQLite holds in one cell.
    struct Cell {
        enum Kind : uint8_t { Null, Int, Real, Text } kind = Null;
        union {
            int64_t i;
            double d;
            struct {
                uint32_t offset, length;
            } text;
        };
        Cell() : i(0) {}
    };

private:
    struct Pending {
        bool dirty = false;
        Cell::Kind kind = Cell::Null;
        uint64_t setOrder = 0; // of the fields of one table column, the one set last is written
        int64_t i = 0;
        double d = 0;
        QByteArray text;
    };

    void requireOpen() const;
    void requireCurrent() const;
    void requireUpdatable() const;
    int resolve(const QString& name) const;
    void checkIndex(int index) const;
    const Cell& cell(int row, int col) const;
    vb::Variant toVariant(const ResultColumn& c, Cell::Kind kind, int64_t i, double d, const char* text, int len) const;
    void convertInto(const ResultColumn& c, const vb::Variant& v, Pending& p) const;
    void saveIfEditing();
    void storeRow(int row, const std::vector<Pending>& values, bool onlyDirty);
    WriteStatement& writeStatement(int kind, const std::vector<int>& columns);
    // The row to write is no longer in the file.
    [[noreturn]] void raiseRowGone() const;

    Connection* cnn_ = nullptr;
    bool open_ = false;
    QString table_;
    bool updatable_ = false;
    std::shared_ptr<const SelectShape> shape_;
    int nCols_ = 0;
    std::vector<Cell> cells_;     // row-major, nCols_ per row (row store)
    std::vector<int64_t> rowids_; // per row of the store
    QByteArray textArena_;        // UTF-8 of every text cell
    std::vector<int> order_;      // rows of the store still in the recordset, in order
    int pos_ = -1;                // index into order_; -1 BOF, size() EOF
    bool currentDeleted_ = false;
    enum class Edit { None, Editing, Adding } edit_ = Edit::None;
    void beginEdit(Edit kind);
    // Meaningful only while editing; the buffers are kept from row to row.
    std::vector<Pending> pending_;
    Pending scratch_; // a value being converted
    uint64_t setCount_ = 0;
    std::vector<int> dirty_; // the fields an Update writes
};

} // namespace db
