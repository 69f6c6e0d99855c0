#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/vb/Errors.h"

#include <atomic>
#include <sqlite3.h>

namespace db {

namespace {
std::atomic<int> g_counter{0};
}

Transaction::Transaction(Connection& cnn, Kind kind) : cnn_(cnn)
{
    try {
        // Within a read of the layer's, the write lock first (as every write
        // takes it there).
        if (kind == Kind::Write)
            cnn_.beforeWrite();
        const bool outermost = cnn_.isOpen() && sqlite3_get_autocommit(cnn_.handle());
        if (kind == Kind::Write && outermost) {
            cnn_.execute(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            name_ = QStringLiteral("tx%1").arg(++g_counter);
            if (outermost) {
                cnn_.beginRead(name_);
                read_ = true;
            } else {
                cnn_.beginSavepoint(name_);
            }
        }
    } catch (vb::RuntimeError& e) {
        // What was to run inside it must not run outside it (autocommit).
        e.endingTheOperation();
        throw;
    }
    active_ = true;
}

Transaction::~Transaction() { rollback(); }

bool Transaction::ownRead() const { return read_ && cnn_.isOpen() && cnn_.readSavepoint() == name_; }

void Transaction::commit()
{
    if (!active_)
        return;
    try {
        if (ownRead())
            cnn_.endRead(true);
        else if (name_.isEmpty())
            cnn_.execute(QStringLiteral("COMMIT"));
        else if (!read_)
            cnn_.endSavepoint(name_, true);
    } catch (vb::RuntimeError& e) {
        // Nothing of it landed: no later step may take it for written.
        e.endingTheOperation();
        throw;
    }
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    // The engine may have ended the transaction itself (a failed write that
    // rolls back on its own): then there is nothing left to undo.
    try {
        if (read_) {
            if (ownRead())
                cnn_.endRead(false);
            return;
        }
        if (!cnn_.isOpen() || sqlite3_get_autocommit(cnn_.handle()))
            return;
        if (name_.isEmpty()) {
            cnn_.execute(QStringLiteral("ROLLBACK"));
            return;
        }
        cnn_.endSavepoint(name_, false);
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace db
