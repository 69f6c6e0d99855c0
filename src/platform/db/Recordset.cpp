#include "platform/db/Recordset.h"
#include "platform/vb/Language.h"

#include "platform/db/Connection.h"
#include "platform/db/Prepared.h"
#include "platform/vb/Errors.h"

#include <cfloat>
#include <cmath>
#include <sqlite3.h>

namespace db {

namespace {

[[noreturn]] void noCurrentRecord()
{
    vb::raise(errDbNoCurrentRecord,
              vb::text(QStringLiteral("BOF oder EOF ist True, oder der aktuelle Datensatz wurde gelöscht. "
                                      "Der Vorgang erfordert einen aktuellen Datensatz."),
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                      "Requested operation requires a current record.")));
}

// An SQL name for generated statements.
QString ident(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The value as the message shows it.
QString valueText(const vb::Variant& v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    try {
        return v.toString();
    } catch (const vb::RuntimeError&) {
        return v.debugString();
    }
}

std::shared_ptr<const SelectShape> describe(Connection& cnn, const Connection::Prepared& p)
{
    auto shape = std::make_shared<SelectShape>();
    sqlite3_stmt* st = p.stmt;
    const int n = sqlite3_column_count(st);
    int visible = n;
    if (p.simpleSelect && n > 0) {
        shape->rowidColumn = n - 1;
        visible = n - 1;
    }
    bool readAgain = false;
    for (int i = 0; i < visible; ++i) {
        ResultColumn c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        bool known = false;
        if (table && origin) {
            const QString tableName = QString::fromUtf8(table);
            const QString originName = QString::fromUtf8(origin);
            const TableInfo* info = &cnn.tableInfo(tableName);
            int k = info->indexOf(originName);
            if (k < 0 && !readAgain) {
                // SQLite read the schema again on preparing the statement:
                // another connection has added or renamed the column since
                // the table was described.
                readAgain = true;
                cnn.forgetTableInfo();
                info = &cnn.tableInfo(tableName);
                k = info->indexOf(originName);
            }
            if (k >= 0) {
                const ColumnInfo& ci = info->columns[size_t(k)];
                c.originColumn = ci.name;
                c.type = ci.type;
                c.length = ci.length;
                c.writable = p.simpleSelect && tableName.compare(p.table, Qt::CaseInsensitive) == 0;
                c.rereadOnInsert =
                    ci.hasDefault || (ci.primaryKey && ci.declaredType.trimmed().compare(QLatin1String("INTEGER"),
                                                                                         Qt::CaseInsensitive) == 0);
                known = true;
            }
        }
        if (!known) {
            const char* decl = sqlite3_column_decltype(st, i);
            c.type = decl ? columnTypeOf(QString::fromUtf8(decl), &c.length) : ColumnType::Variant;
        }
        if (c.writable) {
            c.originGroup = i;
            for (int j = 0; j < i; ++j) {
                const ResultColumn& o = shape->columns[size_t(j)];
                if (o.writable && o.originColumn.compare(c.originColumn, Qt::CaseInsensitive) == 0) {
                    c.originGroup = o.originGroup;
                    shape->sharedOrigins = true;
                    break;
                }
            }
        }
        shape->columns.push_back(c);
    }
    return shape;
}

// The text as UTF-8 into a buffer that keeps its capacity from row to row.
void assignUtf8(QByteArray& out, const QString& s)
{
    const qsizetype n = s.size();
    const QChar* u = s.constData();
    out.resize(n);
    char* d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i].unicode();
        if (c >= 0x80) {
            out = s.toUtf8();
            return;
        }
        d[i] = char(c);
    }
}

// Buffers of closed recordsets, kept for the next one: the system opens a
// recordset per transfer, and large row stores would otherwise be fetched
// from the operating system page by page on every open.
struct BufferPool {
    struct Set {
        std::vector<Recordset::Cell> cells;
        std::vector<int64_t> rowids;
        std::vector<int> order;
        QByteArray text;
    };
    std::vector<Set> sets;
    static constexpr size_t kMaxSets = 4;
    static constexpr size_t kMaxBytes = size_t(16) << 20;
};

BufferPool& pool()
{
    thread_local BufferPool p;
    return p;
}

bool fitsLong(int64_t i) { return i >= INT32_MIN && i <= INT32_MAX; }

// An integer as stored, as a Variant that holds it without loss.
vb::Variant wholeNumber(int64_t i)
{
    if (fitsLong(i))
        return vb::Variant(int32_t(i));
    return vb::Variant(double(i));
}

} // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() { close(); }

void Recordset::open(const QString& jetSql, Connection& cnn) { open(jetSql, cnn, {}); }

void Recordset::open(const QString& jetSql, Connection& cnn, const vb::VariantList& params)
{
    close();
    const Connection::Calling calling(cnn);
    std::shared_ptr<Connection::Prepared> p = cnn.prepare(jetSql);
    sqlite3_stmt* st = p->stmt;
    const int nParams = sqlite3_bind_parameter_count(st);
    if (nParams > params.size())
        vb::raise(errDbSql, vb::text(QStringLiteral("Für Parameter %1 wurde kein Wert angegeben. Anweisung: %2"),
                                     QStringLiteral("No value given for parameter %1. Statement: %2"))
                                .arg(params.size() + 1)
                                .arg(jetSql));
    for (int i = 0; i < nParams; ++i)
        bindVariant(st, i + 1, params[i]);
    // Described after the first step: SQLite prepares the statement again
    // there when the schema has changed, another connection's change too, and
    // its columns are then no longer those described.
    int rc = sqlite3_step(st);
    const int reprepares = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    if ((rc == SQLITE_ROW || rc == SQLITE_DONE) && (!p->shape || reprepares != p->reprepares)) {
        try {
            if (reprepares != p->reprepares)
                cnn.forgetTableInfo();
            p->shape = describe(cnn, *p);
            p->reprepares = reprepares;
        } catch (...) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            throw;
        }
    }
    if (!p->shape) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        cnn.raiseSqlite(rc, jetSql);
    }

    shape_ = p->shape;
    nCols_ = int(shape_->columns.size());
    const int rowidCol = shape_->rowidColumn;
    BufferPool& bp = pool();
    if (!bp.sets.empty()) {
        BufferPool::Set& set = bp.sets.back();
        cells_.swap(set.cells);
        rowids_.swap(set.rowids);
        order_.swap(set.order);
        textArena_.swap(set.text);
        bp.sets.pop_back();
    }
    cells_.clear();
    rowids_.clear();
    textArena_.resize(0);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        for (int c = 0; c < nCols_; ++c) {
            sqlite3_value* v = sqlite3_column_value(st, c);
            Cell cell;
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                cell.kind = Cell::Int;
                cell.i = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                cell.kind = Cell::Real;
                cell.d = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                cell.kind = Cell::Text;
                cell.text.offset = uint32_t(textArena_.size());
                cell.text.length = uint32_t(len);
                textArena_.append(t, len);
                break;
            }
            default: break;
            }
            cells_.push_back(cell);
        }
        rowids_.push_back(rowidCol >= 0 ? sqlite3_column_int64(st, rowidCol) : 0);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        cells_.clear();
        rowids_.clear();
        textArena_.clear();
        cnn.raiseSqlite(rc, jetSql);
    }
    const int n = int(rowids_.size());
    order_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        order_[size_t(i)] = i;
    cnn_ = &cnn;
    table_ = p->table;
    updatable_ = p->simpleSelect && rowidCol >= 0;
    pos_ = 0;
    currentDeleted_ = false;
    edit_ = Edit::None;
    pending_.clear();
    open_ = true;
}

void Recordset::close()
{
    open_ = false;
    cnn_ = nullptr;
    shape_.reset();
    nCols_ = 0;
    cells_.clear();
    rowids_.clear();
    textArena_.resize(0); // keeps the capacity for the pool
    order_.clear();
    BufferPool& bp = pool();
    const size_t bytes = cells_.capacity() * sizeof(Cell) + rowids_.capacity() * sizeof(int64_t) +
                         order_.capacity() * sizeof(int) + size_t(textArena_.capacity());
    if (bytes > 0 && bytes <= BufferPool::kMaxBytes && bp.sets.size() < BufferPool::kMaxSets) {
        BufferPool::Set set;
        set.cells.swap(cells_);
        set.rowids.swap(rowids_);
        set.order.swap(order_);
        set.text.swap(textArena_);
        bp.sets.push_back(std::move(set));
    }
    pos_ = -1;
    currentDeleted_ = false;
    edit_ = Edit::None;
    pending_.clear();
}

bool Recordset::isOpen() const { return open_; }

void Recordset::requireOpen() const
{
    if (!open_)
        raiseClosed();
}

void Recordset::requireCurrent() const
{
    if (currentDeleted_ || pos_ < 0 || pos_ >= int(order_.size()))
        noCurrentRecord();
}

void Recordset::requireUpdatable() const
{
    if (!updatable_)
        vb::raise(
            errDbNotUpdatable,
            vb::text(
                QStringLiteral("Das Recordset kann nicht geändert werden: es liest nicht aus genau einer Tabelle."),
                QStringLiteral("The recordset cannot be updated: it does not select from exactly one table.")));
    if (!cnn_->isOpen())
        vb::raise(errDbOpen, vb::text(QStringLiteral("Die Verbindung des Recordsets ist geschlossen."),
                                      QStringLiteral("The connection of the recordset is closed.")));
}

bool Recordset::isEOF() const
{
    requireOpen();
    if (currentDeleted_)
        return false;
    return order_.empty() || pos_ >= int(order_.size());
}

bool Recordset::isBOF() const
{
    requireOpen();
    if (currentDeleted_)
        return false;
    return order_.empty() || pos_ < 0;
}

void Recordset::saveIfEditing()
{
    if (edit_ != Edit::None)
        Update();
}

void Recordset::MoveFirst()
{
    requireOpen();
    saveIfEditing();
    currentDeleted_ = false;
    pos_ = 0;
}

void Recordset::MoveLast()
{
    requireOpen();
    saveIfEditing();
    currentDeleted_ = false;
    pos_ = order_.empty() ? 0 : int(order_.size()) - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    saveIfEditing();
    if (currentDeleted_) {
        // the row after the deleted one has moved up into its place
        currentDeleted_ = false;
        return;
    }
    if (order_.empty() || pos_ >= int(order_.size()))
        noCurrentRecord();
    ++pos_;
}

void Recordset::MovePrevious()
{
    requireOpen();
    saveIfEditing();
    if (currentDeleted_) {
        currentDeleted_ = false;
        --pos_;
        return;
    }
    if (order_.empty() || pos_ < 0)
        noCurrentRecord();
    --pos_;
}

int Recordset::RecordCount() const
{
    requireOpen();
    return int(order_.size());
}

int Recordset::fieldCount() const
{
    requireOpen();
    return nCols_;
}

void Recordset::checkIndex(int index) const
{
    if (index < 0 || index >= nCols_)
        vb::raise(errDbItemNotFound,
                  vb::text(QStringLiteral("Das Element wurde in der Auflistung, die dem angeforderten Namen oder "
                                          "Ordinalwert entspricht, nicht gefunden."),
                           QStringLiteral("Item cannot be found in the collection corresponding to the "
                                          "requested name or ordinal.")));
}

QString Recordset::fieldName(int i) const
{
    requireOpen();
    checkIndex(i);
    return shape_->columns[size_t(i)].name;
}

int Recordset::fieldIndex(const QString& name) const
{
    requireOpen();
    for (int i = 0; i < nCols_; ++i)
        if (shape_->columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Recordset::resolve(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        checkIndex(-1);
    return i;
}

const Recordset::Cell& Recordset::cell(int row, int col) const
{
    return cells_[size_t(row) * size_t(nCols_) + size_t(col)];
}

vb::Variant Recordset::toVariant(const ResultColumn& c, Cell::Kind kind, int64_t i, double d, const char* text,
                                 int len) const
{
    switch (kind) {
    case Cell::Null:
        // a Boolean column has two values, as the Yes/No columns of the system's files had
        if (c.type == ColumnType::Boolean)
            return vb::Variant(false);
        return vb::Variant::null();
    case Cell::Text: {
        const QString s = QString::fromUtf8(text, len);
        if (c.type == ColumnType::DateTime) {
            double day = 0;
            if (vb::parseDate(s, &day))
                return vb::Variant::date(day);
        }
        return vb::Variant(s);
    }
    case Cell::Int:
        switch (c.type) {
        case ColumnType::Int16:
            if (i >= INT16_MIN && i <= INT16_MAX)
                return vb::Variant(int16_t(i));
            return wholeNumber(i); // a value the column type cannot hold: keep it whole
        case ColumnType::Int32:
        case ColumnType::Variant: return wholeNumber(i);
        case ColumnType::Real32: return vb::Variant(float(i));
        case ColumnType::Real64: return vb::Variant(double(i));
        case ColumnType::Boolean: return vb::Variant(i != 0);
        case ColumnType::DateTime: return vb::Variant::date(double(i));
        case ColumnType::Text: return vb::Variant(QString::number(i));
        }
        break;
    case Cell::Real:
        switch (c.type) {
        case ColumnType::Real32: return vb::Variant(float(d));
        case ColumnType::Boolean: return vb::Variant(d != 0.0);
        case ColumnType::DateTime: return vb::Variant::date(d);
        case ColumnType::Text: return vb::Variant(sqlNumber(d));
        default: return vb::Variant(d);
        }
    }
    return vb::Variant::null();
}

vb::Variant Recordset::field(int index) const
{
    requireOpen();
    checkIndex(index);
    const ResultColumn& c = shape_->columns[size_t(index)];
    if (edit_ == Edit::Adding || (edit_ == Edit::Editing && pending_[size_t(index)].dirty)) {
        const Pending& p = pending_[size_t(index)];
        if (!p.dirty)
            return vb::Variant::null();
        return toVariant(c, p.kind, p.i, p.d, p.text.constData(), int(p.text.size()));
    }
    requireCurrent();
    const Cell& cl = cell(order_[size_t(pos_)], index);
    const char* text = cl.kind == Cell::Text ? textArena_.constData() + cl.text.offset : nullptr;
    return toVariant(c, cl.kind, cl.i, cl.d, text, cl.kind == Cell::Text ? int(cl.text.length) : 0);
}

vb::Variant Recordset::field(const QString& name) const
{
    requireOpen();
    return field(resolve(name));
}

void Recordset::convertInto(const ResultColumn& c, const vb::Variant& v, Pending& p) const
{
    p.kind = Cell::Null; // p.text keeps its buffer; it counts only for Text
    if (v.isNull() || v.isEmpty() || (v.isString() && v.stringRef().isEmpty())) {
        if (c.type == ColumnType::Boolean) { // two-valued: no Null
            p.kind = Cell::Int;
            p.i = 0;
        }
        return; // "" is stored as Null
    }
    auto where = [&]() {
        return vb::text(QStringLiteral("Spalte %1 der Tabelle %2"), QStringLiteral("column %1 of table %2"))
            .arg(c.originColumn, table_);
    };
    auto typeError = [&]() {
        vb::raise(errDbType, vb::text(QStringLiteral("Der Wert '%1' passt nicht zum Typ von %2."),
                                      QStringLiteral("The value '%1' does not fit the type of %2."))
                                 .arg(valueText(v), where()));
    };
    auto overflow = [&]() {
        vb::raise(vb::errOverflow,
                  vb::text(QStringLiteral("Überlauf: Der Wert '%1' liegt außerhalb des Bereichs von %2."),
                           QStringLiteral("Overflow: the value '%1' is out of the range of %2."))
                      .arg(valueText(v), where()));
    };
    if (v.isArray())
        typeError();

    // The number a value stands for, text read with the locale's decimal separator.
    auto number = [&]() -> double {
        if (v.isString()) {
            double d = 0;
            if (!vb::parseNumber(v.stringRef(), &d))
                typeError();
            return d;
        }
        return v.toDouble(); // Boolean True is -1, as the run time counts it
    };

    switch (c.type) {
    case ColumnType::Int16:
    case ColumnType::Int32: {
        const double r = vb::roundHalfEven(number());
        const double lo = c.type == ColumnType::Int16 ? -32768.0 : -2147483648.0;
        const double hi = c.type == ColumnType::Int16 ? 32767.0 : 2147483647.0;
        if (!(r >= lo && r <= hi))
            overflow();
        p.kind = Cell::Int;
        p.i = int64_t(r);
        return;
    }
    case ColumnType::Real32: {
        const double d = number();
        if (std::fabs(d) > double(FLT_MAX))
            overflow();
        p.kind = Cell::Real;
        p.d = double(float(d)); // the float's value, as a single column keeps it
        return;
    }
    case ColumnType::Real64:
        p.kind = Cell::Real;
        p.d = number();
        return;
    case ColumnType::Boolean: {
        bool b = false;
        if (v.isString()) {
            try {
                b = v.toBool();
            } catch (const vb::RuntimeError&) {
                typeError();
            }
        } else {
            b = v.toDouble() != 0.0;
        }
        p.kind = Cell::Int;
        p.i = b ? 1 : 0;
        return;
    }
    case ColumnType::DateTime: {
        double d = 0;
        if (v.isString()) {
            if (!vb::parseDate(v.stringRef(), &d) && !vb::parseNumber(v.stringRef(), &d))
                typeError();
        } else {
            d = v.toDouble();
        }
        p.kind = Cell::Real;
        p.d = d;
        return;
    }
    case ColumnType::Text: {
        const QString s = v.toString();
        if (c.length > 0 && s.size() > c.length)
            vb::raise(errDbTextTooLong,
                      vb::text(QStringLiteral("Der Text '%1' ist länger als die %2 Zeichen von %3."),
                               QStringLiteral("The text '%1' is longer than the %2 characters of %3."))
                          .arg(s)
                          .arg(c.length)
                          .arg(where()));
        p.kind = Cell::Text;
        assignUtf8(p.text, s);
        return;
    }
    case ColumnType::Variant:
        switch (v.type()) {
        case vb::VType::Boolean:
            p.kind = Cell::Int;
            p.i = v.toBool() ? 1 : 0;
            return;
        case vb::VType::Integer:
        case vb::VType::Long:
            p.kind = Cell::Int;
            p.i = v.toLong();
            return;
        case vb::VType::String:
            p.kind = Cell::Text;
            assignUtf8(p.text, v.stringRef());
            return;
        default:
            p.kind = Cell::Real;
            p.d = v.toDouble();
            return;
        }
    }
}

void Recordset::setField(int index, const vb::Variant& v)
{
    requireOpen();
    checkIndex(index);
    requireUpdatable();
    const ResultColumn& c = shape_->columns[size_t(index)];
    if (!c.writable)
        vb::raise(errDbNotUpdatable, vb::text(QStringLiteral("Das Feld %1 kann nicht geändert werden."),
                                              QStringLiteral("The field %1 cannot be updated."))
                                         .arg(c.name));
    if (edit_ == Edit::None)
        requireCurrent();
    convertInto(c, v, scratch_); // throws before anything changes
    scratch_.dirty = true;
    scratch_.setOrder = ++setCount_;
    if (edit_ == Edit::None)
        beginEdit(Edit::Editing);
    std::swap(pending_[size_t(index)], scratch_); // both keep their text buffers for the next rows
}

void Recordset::beginEdit(Edit kind)
{
    if (pending_.size() != size_t(nCols_))
        pending_.assign(size_t(nCols_), Pending());
    else
        for (Pending& p : pending_)
            p.dirty = false;
    edit_ = kind;
}

void Recordset::setField(const QString& name, const vb::Variant& v)
{
    requireOpen();
    setField(resolve(name), v);
}

void Recordset::AddNew()
{
    requireOpen();
    requireUpdatable();
    saveIfEditing();
    beginEdit(Edit::Adding);
}

void Recordset::CancelUpdate()
{
    requireOpen();
    edit_ = Edit::None; // pending_ keeps its buffers; beginEdit clears it
}

namespace {

void bindPending(sqlite3_stmt* st, int index, Recordset::Cell::Kind kind, int64_t i, double d, const QByteArray& text)
{
    switch (kind) {
    case Recordset::Cell::Null: sqlite3_bind_null(st, index); break;
    case Recordset::Cell::Int: sqlite3_bind_int64(st, index, i); break;
    case Recordset::Cell::Real: sqlite3_bind_double(st, index, d); break;
    case Recordset::Cell::Text: sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_STATIC); break;
    }
}

} // namespace

void Recordset::storeRow(int row, const std::vector<Pending>& values, bool onlyDirty)
{
    for (int c = 0; c < nCols_; ++c) {
        const Pending& p = values[size_t(c)];
        if (onlyDirty && !p.dirty)
            continue;
        Cell& cl = cells_[size_t(row) * size_t(nCols_) + size_t(c)];
        cl = Cell();
        cl.kind = p.dirty ? p.kind : Cell::Null;
        if (cl.kind == Cell::Int)
            cl.i = p.i;
        else if (cl.kind == Cell::Real)
            cl.d = p.d;
        else if (cl.kind == Cell::Text) {
            cl.text.offset = uint32_t(textArena_.size());
            cl.text.length = uint32_t(p.text.size());
            textArena_.append(p.text);
        }
    }
}

WriteStatement& Recordset::writeStatement(int kind, const std::vector<int>& columns)
{
    std::vector<WriteStatement>& writes = shape_->writes;
    for (WriteStatement& w : writes)
        if (w.kind == kind && w.columns == columns)
            return w;
    // A selection is written with few column sets; a bound keeps a stray
    // pattern from growing the list without end.
    if (writes.size() >= 64)
        writes.clear();
    const auto& cols = shape_->columns;
    WriteStatement w;
    w.kind = WriteStatement::Kind(kind);
    w.columns = columns;
    QString& sql = w.write.sql;
    switch (w.kind) {
    case WriteStatement::Update:
        sql = QStringLiteral("UPDATE ") + ident(table_) + QStringLiteral(" SET ");
        for (size_t k = 0; k < columns.size(); ++k) {
            if (k)
                sql += QLatin1Char(',');
            sql += ident(cols[size_t(columns[k])].originColumn) + QStringLiteral("=?");
        }
        sql += QStringLiteral(" WHERE rowid=?");
        break;
    case WriteStatement::Insert: {
        sql = QStringLiteral("INSERT INTO ") + ident(table_);
        if (columns.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QString values;
            sql += QStringLiteral(" (");
            for (size_t k = 0; k < columns.size(); ++k) {
                if (k) {
                    sql += QLatin1Char(',');
                    values += QLatin1Char(',');
                }
                sql += ident(cols[size_t(columns[k])].originColumn);
                values += QLatin1Char('?');
            }
            sql += QStringLiteral(") VALUES (") + values + QLatin1Char(')');
        }
        // Columns the file fills itself (defaults): read back after the row is added.
        std::vector<bool> written(size_t(nCols_), false);
        for (int c : columns)
            written[size_t(c)] = true;
        if (shape_->sharedOrigins)
            for (int c = 0; c < nCols_; ++c)
                for (int d : columns)
                    if (cols[size_t(c)].writable && cols[size_t(c)].originGroup == cols[size_t(d)].originGroup)
                        written[size_t(c)] = true;
        QString names;
        for (int c = 0; c < nCols_; ++c)
            if (!written[size_t(c)] && cols[size_t(c)].writable && cols[size_t(c)].rereadOnInsert) {
                if (!w.reread.empty())
                    names += QLatin1Char(',');
                names += ident(cols[size_t(c)].originColumn);
                w.reread.push_back(c);
            }
        if (!w.reread.empty())
            w.rereadStmt.sql = QStringLiteral("SELECT ") + names + QStringLiteral(" FROM ") + ident(table_) +
                               QStringLiteral(" WHERE rowid=?");
        break;
    }
    case WriteStatement::Delete:
        sql = QStringLiteral("DELETE FROM ") + ident(table_) + QStringLiteral(" WHERE rowid=?");
        break;
    }
    writes.push_back(std::move(w));
    return writes.back();
}

void Recordset::raiseRowGone() const
{
    cnn_->raiseWriteFailed(vb::RuntimeError(
        errDbRecordDeleted,
        vb::text(
            QStringLiteral("Der Datensatz ist gelöscht: die Zeile der Tabelle %1 ist nicht mehr in der Datenbank."),
            QStringLiteral("Record is deleted: the row of table %1 is no longer in the database."))
            .arg(table_)));
}

void Recordset::Update()
{
    requireOpen();
    if (edit_ == Edit::None)
        return;
    const Connection::Calling calling(*cnn_);
    requireUpdatable();
    const auto& cols = shape_->columns;

    // The columns to write; a table column selected twice is written once,
    // with the value set last, and both fields show it afterwards.
    std::vector<int>& dirty = dirty_;
    dirty.clear();
    for (int c = 0; c < nCols_; ++c) {
        if (!pending_[size_t(c)].dirty)
            continue;
        bool superseded = false;
        if (shape_->sharedOrigins)
            for (size_t k = 0; k < dirty.size(); ++k)
                if (cols[size_t(dirty[k])].originGroup == cols[size_t(c)].originGroup) {
                    if (pending_[size_t(dirty[k])].setOrder > pending_[size_t(c)].setOrder)
                        superseded = true;
                    else
                        dirty.erase(dirty.begin() + long(k));
                    break;
                }
        if (!superseded)
            dirty.push_back(c);
    }
    if (shape_->sharedOrigins)
        for (int c = 0; c < nCols_; ++c)
            for (int w : dirty)
                if (c != w && cols[size_t(c)].writable && cols[size_t(c)].originGroup == cols[size_t(w)].originGroup)
                    pending_[size_t(c)] = pending_[size_t(w)];

    sqlite3* db = cnn_->handle();
    if (edit_ == Edit::Editing) {
        if (dirty.empty()) {
            CancelUpdate();
            return;
        }
        requireCurrent();
        cnn_->beforeWrite();
        WriteStatement& w = writeStatement(WriteStatement::Update, dirty);
        sqlite3_stmt* st = w.write.get(*cnn_);
        for (size_t k = 0; k < dirty.size(); ++k) {
            const Pending& p = pending_[size_t(dirty[k])];
            bindPending(st, int(k) + 1, p.kind, p.i, p.d, p.text);
        }
        const int row = order_[size_t(pos_)];
        sqlite3_bind_int64(st, int(dirty.size()) + 1, rowids_[size_t(row)]);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            cnn_->raiseWriteFailed(cnn_->sqliteError(rc, w.write.sql));
        if (sqlite3_changes(db) == 0)
            raiseRowGone();
        storeRow(row, pending_, true);
    } else {
        cnn_->beforeWrite();
        WriteStatement& w = writeStatement(WriteStatement::Insert, dirty);
        sqlite3_stmt* st = w.write.get(*cnn_);
        for (size_t k = 0; k < dirty.size(); ++k) {
            const Pending& p = pending_[size_t(dirty[k])];
            bindPending(st, int(k) + 1, p.kind, p.i, p.d, p.text);
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            cnn_->raiseWriteFailed(cnn_->sqliteError(rc, w.write.sql));
        const int64_t rowid = sqlite3_last_insert_rowid(db);

        const int row = int(rowids_.size());
        rowids_.push_back(rowid);
        cells_.resize(cells_.size() + size_t(nCols_));
        storeRow(row, pending_, false);

        // Columns the file filled itself (defaults): read them back.
        if (!w.reread.empty()) {
            sqlite3_stmt* rs = w.rereadStmt.get(*cnn_);
            sqlite3_bind_int64(rs, 1, rowid);
            const int rrc = sqlite3_step(rs);
            if (rrc == SQLITE_ROW) {
                std::vector<Pending> values;
                values.resize(size_t(nCols_));
                for (size_t k = 0; k < w.reread.size(); ++k) {
                    Pending& p = values[size_t(w.reread[k])];
                    p.dirty = true;
                    switch (sqlite3_column_type(rs, int(k))) {
                    case SQLITE_INTEGER:
                        p.kind = Cell::Int;
                        p.i = sqlite3_column_int64(rs, int(k));
                        break;
                    case SQLITE_FLOAT:
                        p.kind = Cell::Real;
                        p.d = sqlite3_column_double(rs, int(k));
                        break;
                    case SQLITE_NULL: p.kind = Cell::Null; break;
                    default:
                        p.kind = Cell::Text;
                        p.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(rs, int(k))),
                                            sqlite3_column_bytes(rs, int(k)));
                    }
                }
                storeRow(row, values, true);
            }
            sqlite3_reset(rs);
            sqlite3_clear_bindings(rs);
            if (rrc != SQLITE_ROW && rrc != SQLITE_DONE)
                cnn_->raiseSqlite(rrc, w.rereadStmt.sql);
        }
        order_.push_back(row);
        pos_ = int(order_.size()) - 1;
        currentDeleted_ = false;
    }
    edit_ = Edit::None;
}

void Recordset::Delete()
{
    requireOpen();
    const Connection::Calling calling(*cnn_);
    requireUpdatable();
    if (edit_ == Edit::Adding) {
        CancelUpdate(); // the row being added is not in the file yet: it is dropped
        return;
    }
    if (edit_ != Edit::None)
        CancelUpdate();
    requireCurrent();
    cnn_->beforeWrite();
    dirty_.clear();
    WriteStatement& w = writeStatement(WriteStatement::Delete, dirty_);
    sqlite3_stmt* st = w.write.get(*cnn_);
    sqlite3_bind_int64(st, 1, rowids_[size_t(order_[size_t(pos_)])]);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE)
        cnn_->raiseWriteFailed(cnn_->sqliteError(rc, w.write.sql));
    if (sqlite3_changes(cnn_->handle()) == 0)
        raiseRowGone();
    order_.erase(order_.begin() + pos_);
    currentDeleted_ = true;
}

bool Recordset::isUpdatable() const { return open_ && updatable_; }

} // namespace db
