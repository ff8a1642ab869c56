// What the template store asks of the database client: a factory makes a
// database object for a server, path and user; the database attaches and
// detaches, and makes transactions and statements; a statement is prepared
// with a query text, executed, and read row by row with typed column reads.
// Every failure is raised as DatabaseError (or a class derived from it).
// Objects are shared: the last reference ends them, and a transaction that
// was started and is ended that way is rolled back.
//
// The client itself lives apart (it loads the database's client library);
// tests and benchmarks implement these interfaces with fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TransactionAccess { ReadWrite, ReadOnly };
enum class TransactionIsolation { Concurrency, Consistency, ReadCommitted };
enum class LockResolution { Wait, NoWait };

struct TransactionOptions {
    TransactionAccess Access = TransactionAccess::ReadWrite;
    TransactionIsolation Isolation = TransactionIsolation::Concurrency;
    LockResolution Lock = LockResolution::Wait;
    bool NoAutoUndo = false;
};

class ITransaction {
public:
    virtual ~ITransaction() = default;
    virtual void Start() = 0;
};

class IStatement {
public:
    virtual ~IStatement() = default;
    virtual void Prepare(const std::string& query) = 0;
    virtual void Execute() = 0;
    // Moves to the next row of the result; false when there is none.
    virtual bool Fetch() = 0;
    // Stores column `column` (from 1) of the current row in the destination
    // and returns false; for a NULL value returns true and leaves the
    // destination as it was.
    virtual bool Get(int column, int32_t& value) = 0;
    virtual bool Get(int column, bool& value) = 0;
    virtual bool Get(int column, double& value) = 0;
    virtual bool Get(int column, std::string& value) = 0;
};

class IDatabase {
public:
    virtual ~IDatabase() = default;
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;
    virtual std::shared_ptr<ITransaction> CreateTransaction(const TransactionOptions& options) = 0;
    virtual std::shared_ptr<IStatement> CreateStatement(const std::shared_ptr<ITransaction>& transaction) = 0;
};

class IDatabaseFactory {
public:
    virtual ~IDatabaseFactory() = default;
    // A database object for the server (empty for a file on this machine)
    // and path, not yet attached.
    virtual std::shared_ptr<IDatabase> CreateDatabase(const std::string& server, const std::string& path,
                                                      const std::string& user, const std::string& password) = 0;
};
