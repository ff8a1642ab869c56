// The client against the tests' own Firebird server: attaching, transactions
// and their end, queries and typed reads of real columns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "database/Client.h"
#include "database/Exceptions.h"
#include "firebird_fixture.h"

using namespace tidedb;

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE T (ID INTEGER NOT NULL, S VARCHAR(10), C CHAR(4), N NUMERIC(9,2), B BOOLEAN,
                D DOUBLE PRECISION, BIG BIGINT, BL BLOB SUB_TYPE TEXT);
INSERT INTO T VALUES (1, 'one', 'ab', 12.35, TRUE, 0.5, 5, 'blob');
INSERT INTO T VALUES (2, NULL, NULL, NULL, NULL, NULL, 3000000000, NULL);
GRANT SELECT ON T TO TIDETEST;
COMMIT;
)";

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DBTEST_REQUIRE_SERVER();
        dbtest::PrepareClientEnvironment();
        std::string file = std::string("client_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           "_" + std::to_string(::getpid()) + ".fdb";
        std::string output;
        ASSERT_TRUE(dbtest::CreateServerDatabase(file, kSchema, m_Location, output)) << output;
        m_Path = dbtest::Server().Path(file);
        m_Server = "localhost/" + std::to_string(dbtest::Server().Port);
    }

    Ref<Database> Attach(const std::string& user, const std::string& password)
    {
        Ref<Database> database = CreateDatabase(m_Server, m_Path, user, password);
        database->Connect();
        return database;
    }
    Ref<Database> AsTestUser() { return Attach(dbtest::Server().TestUser, dbtest::Server().TestPassword); }
    Ref<Database> AsOwner() { return Attach("SYSDBA", dbtest::Server().SysdbaPassword); }

    static int Count(const Ref<Database>& database)
    {
        Ref<Transaction> transaction = CreateTransaction(database, Access::Read);
        transaction->Start();
        Ref<Statement> statement = CreateStatement(database, transaction);
        statement->Prepare("SELECT COUNT(*) FROM T");
        statement->Execute();
        EXPECT_TRUE(statement->Fetch());
        int32_t count = -1;
        statement->Get(1, count);
        return count;
    }

    template <class F> static std::string ErrorOf(F&& call)
    {
        try {
            call();
        } catch (const Exception& error) {
            return error.ErrorMessage();
        }
        return "";
    }

    std::string m_Location, m_Server, m_Path;
};

} // namespace

TEST_F(ClientTest, QueryRowsAreReadColumnByColumn)
{
    Ref<Database> database = AsTestUser();
    Ref<Transaction> transaction = CreateTransaction(database, Access::Read);
    transaction->Start();
    Ref<Statement> statement = CreateStatement(database, transaction);
    statement->Prepare("SELECT ID, S, C, N, B, D, BIG, BL FROM T ORDER BY ID;");
    EXPECT_EQ(statement->Columns(), 8);
    EXPECT_EQ(ErrorOf([&] { statement->Fetch(); }), "No statement has been executed or no result set available.");
    statement->Execute();
    int32_t id = 0;
    EXPECT_EQ(ErrorOf([&] { statement->Get(1, id); }), "The row is not initialized.");

    ASSERT_TRUE(statement->Fetch());
    std::string text, fixed;
    int32_t rounded = 0;
    double exact = 0, real = 0;
    bool flag = false;
    EXPECT_FALSE(statement->Get(1, id));
    EXPECT_FALSE(statement->Get(2, text));
    EXPECT_FALSE(statement->Get(3, fixed));
    EXPECT_FALSE(statement->Get(4, rounded));
    EXPECT_FALSE(statement->Get(4, exact));
    EXPECT_FALSE(statement->Get(5, flag));
    EXPECT_FALSE(statement->Get(6, real));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(text, "one");
    EXPECT_EQ(fixed, "ab  ");
    EXPECT_EQ(rounded, 12);
    EXPECT_DOUBLE_EQ(exact, 12.35);
    EXPECT_TRUE(flag);
    EXPECT_EQ(real, 0.5);
    EXPECT_EQ(ErrorOf([&] { statement->Get(8, text); }), "Incompatible types.");
    EXPECT_EQ(ErrorOf([&] { statement->Get(9, text); }), "Variable index out of range.");
    EXPECT_EQ(ErrorOf([&] { statement->Get(0, text); }), "Variable index out of range.");

    // Row 2: NULLs leave every destination as it was.
    ASSERT_TRUE(statement->Fetch());
    EXPECT_TRUE(statement->Get(2, text));
    EXPECT_TRUE(statement->Get(4, rounded));
    EXPECT_TRUE(statement->Get(5, flag));
    EXPECT_TRUE(statement->Get(6, real));
    EXPECT_TRUE(statement->Get(8, text));
    EXPECT_EQ(text, "one");
    EXPECT_EQ(rounded, 12);
    EXPECT_TRUE(flag);
    EXPECT_EQ(real, 0.5);
    EXPECT_EQ(ErrorOf([&] { statement->Get(7, rounded); }), "Out of range numeric conversion !");

    EXPECT_FALSE(statement->Fetch());
    EXPECT_FALSE(statement->Fetch());
    EXPECT_EQ(ErrorOf([&] { statement->Get(1, id); }), "The row is not initialized.");

    // Run again: the result starts over.
    statement->Execute();
    ASSERT_TRUE(statement->Fetch());
    EXPECT_FALSE(statement->Get(1, id));
    EXPECT_EQ(id, 1);
}

TEST_F(ClientTest, AQueryWiderThanTheFirstDescriptionIsDescribedAgain)
{
    std::string query = "SELECT ";
    for (int i = 1; i <= 40; ++i)
        query += (i > 1 ? ", " : "") + std::to_string(i * 3);
    query += " FROM RDB$DATABASE";
    Ref<Database> database = AsTestUser();
    Ref<Transaction> transaction = CreateTransaction(database, Access::Read);
    transaction->Start();
    Ref<Statement> statement = CreateStatement(database, transaction);
    statement->Prepare(query);
    statement->Execute();
    ASSERT_TRUE(statement->Fetch());
    ASSERT_EQ(statement->Columns(), 40);
    for (int column : {1, 32, 33, 40}) {
        int32_t value = 0;
        EXPECT_FALSE(statement->Get(column, value));
        EXPECT_EQ(value, column * 3);
    }
}

TEST_F(ClientTest, ReleasingAStartedTransactionRollsItBack)
{
    Ref<Database> owner = AsOwner();
    {
        Ref<Transaction> transaction =
            CreateTransaction(owner, Access::Write, Isolation::Concurrency, LockResolution::Wait, NoAutoUndo);
        transaction->Start();
        Ref<Statement> statement = CreateStatement(owner, transaction);
        statement->Prepare("INSERT INTO T (ID) VALUES (3)");
        statement->Execute();
        EXPECT_EQ(ErrorOf([&] { statement->Fetch(); }),
                  "No statement has been executed or no result set available.");
        Ref<Statement> count = CreateStatement(owner, transaction);
        count->Prepare("SELECT COUNT(*) FROM T");
        count->Execute();
        ASSERT_TRUE(count->Fetch());
        int32_t rows = 0;
        count->Get(1, rows);
        EXPECT_EQ(rows, 3); // the transaction sees its own row
    }
    EXPECT_EQ(Count(owner), 2);

    // Read-only access refuses a write; the test user may only read.
    auto insert = [&](const Ref<Database>& database, Access access) {
        Ref<Transaction> transaction = CreateTransaction(database, access);
        transaction->Start();
        Ref<Statement> statement = CreateStatement(database, transaction);
        statement->Prepare("INSERT INTO T (ID) VALUES (4)");
        statement->Execute();
    };
    EXPECT_THROW(insert(owner, Access::Read), SQLException);
    EXPECT_THROW(insert(AsTestUser(), Access::Write), SQLException);
    EXPECT_EQ(Count(owner), 2);
}

TEST_F(ClientTest, AttachErrorsNameTheDatabaseButNeverThePassword)
{
    const std::string password = "wrong-" + std::to_string(::getpid()) + "-secret";
    Ref<Database> database = CreateDatabase(m_Server, m_Path, dbtest::Server().TestUser, password);
    try {
        database->Connect();
        FAIL() << "a wrong password attached";
    } catch (const SQLException& error) {
        EXPECT_EQ(error.ErrorMessage(), "isc_attach_database failed");
        std::string what = error.what();
        EXPECT_NE(what.find(m_Location), std::string::npos) << what;
        EXPECT_EQ(what.find(password), std::string::npos) << what;
    }
    EXPECT_FALSE(database->Connected());

    EXPECT_EQ(ErrorOf([&] { CreateDatabase(m_Server, "", "u", "p")->Connect(); }), "Unspecified database name.");
    EXPECT_EQ(ErrorOf([&] { CreateDatabase(m_Server, m_Path, "", "p")->Connect(); }), "Unspecified user name.");
    // A password longer than its length byte is refused, not cut or spilled.
    EXPECT_EQ(ErrorOf([&] { CreateDatabase(m_Server, m_Path, "u", std::string(300, 'x'))->Connect(); }),
              "The password is longer than 255 bytes.");

    // Without an attachment nothing starts or prepares.
    Ref<Transaction> transaction = CreateTransaction(database);
    EXPECT_EQ(ErrorOf([&] { transaction->Start(); }), "No Database is attached.");
    Ref<Statement> statement = CreateStatement(database, transaction);
    EXPECT_EQ(ErrorOf([&] { statement->Prepare("SELECT 1 FROM RDB$DATABASE"); }), "No Database is attached.");
    EXPECT_EQ(ErrorOf([&] {
                  CreateTransaction(database, Access::Write, Isolation::Concurrency, LockResolution::Wait, 1);
              }),
              "Unknown transaction flag.");
}

TEST_F(ClientTest, CountedReferencesKeepWhatOthersUse)
{
    Ref<Database> database = AsTestUser();
    Database* raw = database.Get();
    EXPECT_EQ(raw->References(), 1);
    {
        Ref<Transaction> transaction = CreateTransaction(database, Access::Read);
        EXPECT_EQ(raw->References(), 2);
        transaction->Start();
        Ref<Statement> statement = CreateStatement(database, transaction);
        EXPECT_EQ(raw->References(), 3);
        statement->Prepare("SELECT ID FROM T");
        statement->Execute();
        // Let go of the caller's references: the statement keeps the rest.
        transaction.Reset();
        database.Reset();
        EXPECT_EQ(raw->References(), 2);
        EXPECT_TRUE(raw->Connected());
        ASSERT_TRUE(statement->Fetch());
    }
    // A detached database starts nothing new; attaching again works.
    database =
        Ref<Database>(CreateDatabase(m_Server, m_Path, dbtest::Server().TestUser, dbtest::Server().TestPassword));
    database->Connect();
    database->Connect();
    database->Disconnect();
    EXPECT_FALSE(database->Connected());
    database->Disconnect();
    database->Connect();
    EXPECT_EQ(Count(database), 2);
}
