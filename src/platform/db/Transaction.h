#pragma once

#include <QString>

namespace db {

class Connection;

// All or nothing: the writes between construction and commit() reach the file
// together; without commit() (an error, a Cancel) they are rolled back when
// the object goes. Nests: an inner one inside an outer one is part of it, so
// only the outermost commit makes the writes durable.
class Transaction {
public:
    explicit Transaction(Connection& cnn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();   // throws vb::RuntimeError when the engine refuses
    void rollback(); // nothing happens when already ended
    bool active() const { return active_; }

private:
    Connection& cnn_;
    QString name_;
    bool active_ = false;
};

} // namespace db
