// A small client over the Firebird client library's C interface: a database
// object that attaches and detaches, transactions on it, and statements that
// run a query and hand its rows out column by column. Objects are reached
// through counted references (Ref); the factories below make them. Every
// failure raises Exception or a class derived from it (database/Exceptions.h).
//
// The client library itself is loaded on first use by its soname
// (database/ClientLibrary.h); when that fails, every factory raises.
#pragma once

#include <cstdint>
#include <string>

#include "database/ClientLibrary.h"
#include "database/Ref.h"
#include "database/RowBuffer.h"

namespace tidedb {

class Database : public RefCounted {
public:
    // Attaches to the database: the path alone when the server is empty
    // (a file on this machine, opened in this process), else "server:path".
    // Does nothing when already attached. Raises LogicException for an empty
    // path or user name and SQLException when the attach fails.
    void Connect();
    bool Connected() const { return m_Handle != 0; }
    // Detaches; does nothing when not attached. Raises SQLException when
    // the detach fails (the object then stays attached).
    void Disconnect();

    const std::string& Server() const { return m_Server; }
    const std::string& Path() const { return m_Path; }
    const std::string& User() const { return m_User; }
    // What the attach names: the path, or server:path.
    std::string Location() const { return m_Server.empty() ? m_Path : m_Server + ":" + m_Path; }

    isc_db_handle* Handle() { return &m_Handle; }
    const ClientApi& Api() const { return m_Api; }

private:
    friend Ref<Database> CreateDatabase(const std::string&, const std::string&, const std::string&,
                                        const std::string&);
    Database(const ClientApi& api, std::string server, std::string path, std::string user, std::string password);
    // Detaches when still attached; errors are swallowed.
    ~Database() override;

    const ClientApi& m_Api;
    std::string m_Server;
    std::string m_Path;
    std::string m_User;
    std::string m_Password;
    isc_db_handle m_Handle = 0;
};

// A database object for the server (empty for a file on this machine), path,
// user and password, not yet attached. Loads the client library first and
// raises Exception when it cannot be loaded.
Ref<Database> CreateDatabase(const std::string& server, const std::string& path, const std::string& user,
                             const std::string& password);

// The values of a transaction's parameters. The zero of each is the
// default: write access, concurrency (snapshot) isolation, waiting on lock
// conflicts, no options.
enum class Access : int { Write = 0, Read = 1 };
enum class Isolation : int { Concurrency = 0, Consistency = 1, ReadCommitted = 2 };
enum class LockResolution : int { Wait = 0, NoWait = 1 };
enum TransactionFlags : int {
    NoTransactionFlags = 0,
    // Keeps no undo log for the transaction's own changes.
    NoAutoUndo = 4,
};

class Transaction : public RefCounted {
public:
    // Starts the transaction on its database. Raises LogicException when
    // the database is not attached or the transaction already runs, and
    // SQLException when the engine refuses it.
    void Start();
    bool Started() const { return m_Handle != 0; }

    const Ref<Database>& GetDatabase() const { return m_Database; }
    isc_tr_handle* Handle() { return &m_Handle; }

private:
    friend Ref<Transaction> CreateTransaction(const Ref<Database>&, Access, Isolation, LockResolution, int);
    Transaction(Ref<Database> database, Access access, Isolation isolation, LockResolution lock, int flags);
    // A started transaction is rolled back; errors are swallowed.
    ~Transaction() override;

    Ref<Database> m_Database;
    Access m_Access;
    Isolation m_Isolation;
    LockResolution m_Lock;
    int m_Flags;
    isc_tr_handle m_Handle = 0;
};

// A transaction on the database, not yet started. Raises LogicException for
// a null database, a value outside its enumeration or an unknown flag.
Ref<Transaction> CreateTransaction(const Ref<Database>& database, Access access = Access::Write,
                                   Isolation isolation = Isolation::Concurrency,
                                   LockResolution lock = LockResolution::Wait, int flags = NoTransactionFlags);

class Statement : public RefCounted {
public:
    // Prepares the query (SQL dialect 3) in the statement's transaction,
    // closing any result still open. The text is sent as it stands.
    void Prepare(const std::string& query);
    // Runs the prepared statement; a query then has a result to fetch.
    void Execute();
    // Moves to the next row of the result; false (and no current row) when
    // there is none. Raises LogicException "No statement has been executed
    // or no result set available." when nothing was executed.
    bool Fetch();
    // Column `column` (from 1) of the current row: false with the value
    // stored, or true for NULL with the destination left as it was. The
    // conversions and errors are those of ReadColumn (database/RowBuffer.h).
    bool Get(int column, int32_t& value) const { return m_Row.Get(column, value); }
    bool Get(int column, bool& value) const { return m_Row.Get(column, value); }
    bool Get(int column, double& value) const { return m_Row.Get(column, value); }
    bool Get(int column, std::string& value) const { return m_Row.Get(column, value); }
    // The columns of the prepared query.
    int Columns() const { return m_Row.Columns(); }

private:
    friend Ref<Statement> CreateStatement(const Ref<Database>&, const Ref<Transaction>&);
    Statement(Ref<Database> database, Ref<Transaction> transaction);
    // Frees the statement in the engine; errors are swallowed.
    ~Statement() override;

    void CheckReady(const char* origin) const;
    void CloseCursor();

    Ref<Database> m_Database;
    Ref<Transaction> m_Transaction;
    isc_stmt_handle m_Handle = 0;
    RowBuffer m_Row;
    bool m_Prepared = false;
    bool m_Query = false;      // the prepared statement returns rows
    bool m_CursorOpen = false; // the engine holds an open cursor for it
    bool m_Exhausted = false;  // the last fetch found no row
};

// A statement on the database and transaction, with no query yet. Raises
// LogicException for a null database or transaction, or a transaction of
// another database.
Ref<Statement> CreateStatement(const Ref<Database>& database, const Ref<Transaction>& transaction);

} // namespace tidedb
