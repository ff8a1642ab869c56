#include "database/Client.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "database/Exceptions.h"

namespace tidedb {

namespace {

// Columns described at the first try; a wider query is described again.
constexpr int kInitialColumns = 32;

// Appends one parameter-block item with a one-byte length. A value longer
// than that byte can say would spill into the items that follow, so it is
// refused rather than cut.
void AppendItem(std::string& block, char item, const std::string& value, const char* origin, const char* what)
{
    if (value.size() > std::numeric_limits<unsigned char>::max())
        throw LogicException(origin, std::string("The ") + what + " is longer than 255 bytes.");
    block += item;
    block += static_cast<char>(static_cast<unsigned char>(value.size()));
    block += value;
}

} // namespace

// ---------------------------------------------------------------- database

Database::Database(const ClientApi& api, std::string server, std::string path, std::string user,
                   std::string password)
    : m_Api(api), m_Server(std::move(server)), m_Path(std::move(path)), m_User(std::move(user)),
      m_Password(std::move(password))
{
}

Database::~Database()
{
    if (!Connected())
        return;
    ISC_STATUS_ARRAY status{};
    m_Api.DetachDatabase(status, &m_Handle);
    // Whatever the answer, the handle is not ours any more.
    m_Handle = 0;
}

void Database::Connect()
{
    constexpr const char* origin = "Database::Connect";
    if (Connected())
        return;
    if (m_Path.empty())
        throw LogicException(origin, messages::kUnspecifiedDatabase);
    if (m_User.empty())
        throw LogicException(origin, messages::kUnspecifiedUser);

    std::string parameters(1, static_cast<char>(isc_dpb_version1));
    AppendItem(parameters, static_cast<char>(isc_dpb_user_name), m_User, origin, "user name");
    AppendItem(parameters, static_cast<char>(isc_dpb_password), m_Password, origin, "password");

    const std::string location = Location();
    if (location.size() > static_cast<std::size_t>(std::numeric_limits<short>::max()))
        throw LogicException(origin, "The database name is too long.");

    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (m_Api.AttachDatabase(status, static_cast<short>(location.size()), location.c_str(), &handle,
                             static_cast<short>(parameters.size()), parameters.data())) {
        // The password leaves the parameter block at once.
        std::fill(parameters.begin(), parameters.end(), '\0');
        RaiseStatus(m_Api, status, origin, messages::kAttachFailed, "database " + location);
    }
    std::fill(parameters.begin(), parameters.end(), '\0');
    m_Handle = handle;
}

void Database::Disconnect()
{
    if (!Connected())
        return;
    ISC_STATUS_ARRAY status{};
    if (m_Api.DetachDatabase(status, &m_Handle))
        RaiseStatus(m_Api, status, "Database::Disconnect", messages::kDetachFailed, "database " + Location());
    m_Handle = 0;
}

Ref<Database> CreateDatabase(const std::string& server, const std::string& path, const std::string& user,
                             const std::string& password)
{
    const ClientApi& api = ClientLibrary::Get();
    return Ref<Database>(new Database(api, server, path, user, password));
}

// ------------------------------------------------------------- transaction

Transaction::Transaction(Ref<Database> database, Access access, Isolation isolation, LockResolution lock, int flags)
    : m_Database(std::move(database)), m_Access(access), m_Isolation(isolation), m_Lock(lock), m_Flags(flags)
{
}

Transaction::~Transaction()
{
    if (!Started())
        return;
    ISC_STATUS_ARRAY status{};
    m_Database->Api().RollbackTransaction(status, &m_Handle);
    m_Handle = 0;
}

void Transaction::Start()
{
    constexpr const char* origin = "Transaction::Start";
    if (!m_Database->Connected())
        throw LogicException(origin, messages::kNoDatabase);
    if (Started())
        throw LogicException(origin, "The transaction is already started.");

    std::string parameters;
    parameters += static_cast<char>(isc_tpb_version3);
    parameters += static_cast<char>(m_Access == Access::Read ? isc_tpb_read : isc_tpb_write);
    switch (m_Isolation) {
    case Isolation::Concurrency:
        parameters += static_cast<char>(isc_tpb_concurrency);
        break;
    case Isolation::Consistency:
        parameters += static_cast<char>(isc_tpb_consistency);
        break;
    case Isolation::ReadCommitted:
        parameters += static_cast<char>(isc_tpb_read_committed);
        parameters += static_cast<char>(isc_tpb_rec_version);
        break;
    }
    parameters += static_cast<char>(m_Lock == LockResolution::NoWait ? isc_tpb_nowait : isc_tpb_wait);
    if (m_Flags & NoAutoUndo)
        parameters += static_cast<char>(isc_tpb_no_auto_undo);

    TransactionBlock block{};
    block.Database = m_Database->Handle();
    block.ParameterLength = static_cast<intptr_t>(parameters.size());
    block.Parameters = parameters.data();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle handle = 0;
    if (m_Database->Api().StartMultiple(status, &handle, 1, &block))
        RaiseStatus(m_Database->Api(), status, origin, "isc_start_multiple failed");
    m_Handle = handle;
}

Ref<Transaction> CreateTransaction(const Ref<Database>& database, Access access, Isolation isolation,
                                   LockResolution lock, int flags)
{
    constexpr const char* origin = "TransactionFactory";
    if (!database)
        throw LogicException(origin, "No Database is given.");
    const int accessValue = static_cast<int>(access);
    const int isolationValue = static_cast<int>(isolation);
    const int lockValue = static_cast<int>(lock);
    if (accessValue < 0 || accessValue > 1 || isolationValue < 0 || isolationValue > 2 || lockValue < 0 ||
        lockValue > 1)
        throw LogicException(origin, "Unknown transaction parameter.");
    if (flags & ~static_cast<int>(NoAutoUndo))
        throw LogicException(origin, "Unknown transaction flag.");
    return Ref<Transaction>(new Transaction(database, access, isolation, lock, flags));
}

// --------------------------------------------------------------- statement

Statement::Statement(Ref<Database> database, Ref<Transaction> transaction)
    : m_Database(std::move(database)), m_Transaction(std::move(transaction))
{
}

Statement::~Statement()
{
    if (!m_Handle)
        return;
    ISC_STATUS_ARRAY status{};
    m_Database->Api().FreeStatement(status, &m_Handle, DSQL_drop);
    m_Handle = 0;
}

void Statement::CheckReady(const char* origin) const
{
    if (!m_Database->Connected())
        throw LogicException(origin, messages::kNoDatabase);
    if (!m_Transaction->Started())
        throw LogicException(origin, messages::kNoTransaction);
}

void Statement::CloseCursor()
{
    m_Row.CloseResult();
    if (!m_CursorOpen)
        return;
    m_CursorOpen = false;
    ISC_STATUS_ARRAY status{};
    // A cursor that the engine already closed (its transaction ended)
    // answers with an error that changes nothing here.
    m_Database->Api().FreeStatement(status, &m_Handle, DSQL_close);
}

void Statement::Prepare(const std::string& query)
{
    constexpr const char* origin = "Statement::Prepare";
    CheckReady(origin);
    if (query.empty())
        throw LogicException(origin, "No query text is given.");
    // The engine reads a text of length 0 up to its first NUL and only
    // takes lengths up to 65535: the text must reach it whole.
    if (query.find('\0') != std::string::npos)
        throw LogicException(origin, "The query text holds a NUL character.");
    if (query.size() > std::numeric_limits<unsigned short>::max())
        throw LogicException(origin, "The query text is longer than 65535 bytes.");

    const ClientApi& api = m_Database->Api();
    ISC_STATUS_ARRAY status{};
    CloseCursor();
    m_Prepared = false;
    m_Query = false;
    if (!m_Handle) {
        isc_stmt_handle handle = 0;
        if (api.AllocateStatement(status, m_Database->Handle(), &handle))
            RaiseStatus(api, status, origin, "isc_dsql_allocate_statement failed");
        m_Handle = handle;
    }

    XSQLDA* area = m_Row.Reserve(kInitialColumns);
    if (api.Prepare(status, m_Transaction->Handle(), &m_Handle, static_cast<unsigned short>(query.size()),
                    query.data(), SQL_DIALECT_V6, area))
        RaiseStatus(api, status, origin, "isc_dsql_prepare failed");
    if (m_Row.Described() > kInitialColumns) {
        area = m_Row.Reserve(m_Row.Described());
        if (api.Describe(status, &m_Handle, SQLDA_VERSION1, area))
            RaiseStatus(api, status, origin, "isc_dsql_describe failed");
    }
    m_Row.Bind();

    // Whether the statement returns rows through a cursor.
    const char request[] = {isc_info_sql_stmt_type};
    char answer[16] = {};
    if (api.StatementInfo(status, &m_Handle, sizeof request, request, sizeof answer, answer))
        RaiseStatus(api, status, origin, "isc_dsql_sql_info failed");
    if (answer[0] != isc_info_sql_stmt_type)
        throw LogicException(origin, "The statement's type cannot be read.");
    const int length = static_cast<unsigned char>(answer[1]) | static_cast<unsigned char>(answer[2]) << 8;
    if (length < 1 || length > 4)
        throw LogicException(origin, "The statement's type cannot be read.");
    int type = 0;
    for (int i = length - 1; i >= 0; --i)
        type = type << 8 | static_cast<unsigned char>(answer[3 + i]);
    m_Query = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    m_Prepared = true;
}

void Statement::Execute()
{
    constexpr const char* origin = "Statement::Execute";
    if (!m_Prepared)
        throw LogicException(origin, "No statement has been prepared.");
    CheckReady(origin);
    CloseCursor();

    const ClientApi& api = m_Database->Api();
    ISC_STATUS_ARRAY status{};
    if (api.Execute(status, m_Transaction->Handle(), &m_Handle, SQL_DIALECT_V6, nullptr))
        RaiseStatus(api, status, origin, "isc_dsql_execute failed");
    if (m_Query) {
        m_CursorOpen = true;
        m_Exhausted = false;
        m_Row.OpenResult();
    }
}

bool Statement::Fetch()
{
    constexpr const char* origin = "Statement::Fetch";
    if (!m_Row.HasResult())
        throw LogicException(origin, messages::kNoResultSet);
    if (m_Exhausted)
        return false;

    const ClientApi& api = m_Database->Api();
    ISC_STATUS_ARRAY status{};
    ISC_STATUS code = api.Fetch(status, &m_Handle, SQLDA_VERSION1, m_Row.Area());
    if (code == 0) {
        m_Row.SetRow(true);
        return true;
    }
    m_Row.SetRow(false);
    if (code == 100) {
        m_Exhausted = true;
        return false;
    }
    RaiseStatus(api, status, origin, "isc_dsql_fetch failed");
}

Ref<Statement> CreateStatement(const Ref<Database>& database, const Ref<Transaction>& transaction)
{
    constexpr const char* origin = "StatementFactory";
    if (!database)
        throw LogicException(origin, "No Database is given.");
    if (!transaction)
        throw LogicException(origin, "No Transaction is given.");
    if (transaction->GetDatabase().Get() != database.Get())
        throw LogicException(origin, "The transaction belongs to another database.");
    return Ref<Statement>(new Statement(database, transaction));
}

} // namespace tidedb
