#include "database/TemplateDatabase.h"

#include <utility>

#include "database/Client.h"
#include "database/Exceptions.h"

namespace tidedb {

namespace {

// Runs `call`, turning the client's exceptions into the store's.
template <class F> decltype(auto) Translate(F&& call)
{
    try {
        return call();
    } catch (const Exception& error) {
        throw DatabaseError(error.what());
    }
}

class TemplateTransaction : public ITransaction {
public:
    explicit TemplateTransaction(Ref<Transaction> transaction) : m_Transaction(std::move(transaction)) {}
    void Start() override
    {
        Translate([&] { m_Transaction->Start(); });
    }
    const Ref<Transaction>& Get() const { return m_Transaction; }

private:
    Ref<Transaction> m_Transaction;
};

class TemplateStatement : public IStatement {
public:
    TemplateStatement(Ref<Statement> statement, std::shared_ptr<ITransaction> transaction)
        : m_Statement(std::move(statement)), m_Transaction(std::move(transaction))
    {
    }
    void Prepare(const std::string& query) override
    {
        Translate([&] { m_Statement->Prepare(query); });
    }
    void Execute() override
    {
        Translate([&] { m_Statement->Execute(); });
    }
    bool Fetch() override
    {
        return Translate([&] { return m_Statement->Fetch(); });
    }
    bool Get(int column, int32_t& value) override { return Read(column, value); }
    bool Get(int column, bool& value) override { return Read(column, value); }
    bool Get(int column, double& value) override { return Read(column, value); }
    bool Get(int column, std::string& value) override { return Read(column, value); }

private:
    template <class V> bool Read(int column, V& value)
    {
        return Translate([&] { return m_Statement->Get(column, value); });
    }

    Ref<Statement> m_Statement;
    // Kept so that the statement is let go before its transaction.
    std::shared_ptr<ITransaction> m_Transaction;
};

class TemplateDatabase : public IDatabase {
public:
    explicit TemplateDatabase(Ref<Database> database) : m_Database(std::move(database)) {}

    void Connect() override
    {
        Translate([&] { m_Database->Connect(); });
    }
    bool Connected() const override { return m_Database->Connected(); }
    void Disconnect() override
    {
        Translate([&] { m_Database->Disconnect(); });
    }

    std::shared_ptr<ITransaction> CreateTransaction(const TransactionOptions& options) override
    {
        Access access = options.Access == TransactionAccess::ReadOnly ? Access::Read : Access::Write;
        Isolation isolation = options.Isolation == TransactionIsolation::Consistency     ? Isolation::Consistency
                              : options.Isolation == TransactionIsolation::ReadCommitted ? Isolation::ReadCommitted
                                                                                         : Isolation::Concurrency;
        LockResolution lock =
            options.Lock == ::LockResolution::NoWait ? LockResolution::NoWait : LockResolution::Wait;
        int flags = options.NoAutoUndo ? NoAutoUndo : NoTransactionFlags;
        return Translate([&] {
            return std::make_shared<TemplateTransaction>(
                tidedb::CreateTransaction(m_Database, access, isolation, lock, flags));
        });
    }

    std::shared_ptr<IStatement> CreateStatement(const std::shared_ptr<ITransaction>& transaction) override
    {
        auto* ours = dynamic_cast<TemplateTransaction*>(transaction.get());
        if (!ours)
            throw DatabaseError("StatementFactory: the transaction does not belong to this client");
        return Translate([&] {
            return std::make_shared<TemplateStatement>(tidedb::CreateStatement(m_Database, ours->Get()),
                                                       transaction);
        });
    }

private:
    Ref<Database> m_Database;
};

} // namespace

std::shared_ptr<IDatabase> TemplateDatabaseFactory::CreateDatabase(const std::string& server,
                                                                   const std::string& path, const std::string& user,
                                                                   const std::string& password)
{
    return Translate(
        [&] { return std::make_shared<TemplateDatabase>(tidedb::CreateDatabase(server, path, user, password)); });
}

IDatabaseFactory& GetTemplateDatabaseFactory()
{
    static TemplateDatabaseFactory factory;
    return factory;
}

} // namespace tidedb
