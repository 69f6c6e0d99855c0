#pragma once

#include <QString>

namespace db {

class Connection;

// All or nothing: the writes between construction and commit() reach the file
// together; without commit() (an error, a Cancel) they are rolled back when
// the object goes. Nests: an inner one inside an outer one is part of it, so
// only the outermost commit makes the writes durable.
//
// The outermost one for writing takes SQLite's write lock at once (BEGIN
// IMMEDIATE), waiting for another process's write as every statement does: a
// transaction that read first gets SQLite's busy answer at its first write
// without that wait (SQLite's rule against two readers waiting on each
// other). One for reading takes only the shared lock, at its first read; a
// write within it takes the write lock first, waiting as every write does
// (Connection::beforeWrite), and what it wrote lands with its commit; where
// another program committed meanwhile, nothing is written and the operation
// ends. An operation that will write on what it reads takes the write lock
// before it reads: a transaction for writing.
// One that cannot begin or commit throws an error that ends the operation of
// the vb::Guard step it runs in, whatever the box's answer, as a write that
// fails outside a transaction does (Connection::raiseWriteFailed).
class Transaction {
public:
    enum class Kind { Write, Read };
    explicit Transaction(Connection& cnn, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();   // throws vb::RuntimeError when the engine refuses
    void rollback(); // nothing happens when already ended
    bool active() const { return active_; }

private:
    // Still the connection's read (Connection::beginRead).
    bool ownRead() const;

    Connection& cnn_;
    QString name_; // empty for the outermost write transaction
    bool active_ = false;
    bool read_ = false; // begun outside any transaction for reading: the connection's read
};

} // namespace db
