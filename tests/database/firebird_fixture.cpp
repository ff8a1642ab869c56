#include "firebird_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "database/ClientLibrary.h"
#include "datalib/DbexReader.h"

extern char** environ;

namespace dbtest {

namespace fs = std::filesystem;

namespace {

// The client library's own threads end before the tests' process does, so
// that the leak check at exit never meets a thread halfway through ending.
class ClientShutdown : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(tidedb::ClientLibrary::ShutDown()); }
};
::testing::Environment* const g_ClientShutdown = ::testing::AddGlobalTestEnvironment(new ClientShutdown);

constexpr const char* kInstalledHome = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kIsql = "/usr/bin/isql-fb";

// A value of the state file as the shell's %q wrote it: backslashes escape
// the character after them.
std::string Unquote(const std::string& text)
{
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return value;
}

ServerState ReadState()
{
    ServerState state;
    std::ifstream in(QLR_DB_SERVER_STATE);
    if (!in)
        return state;
    state.Present = true;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = Unquote(line.substr(equals + 1));
        if (key == "FB_UNAVAILABLE")
            state.Unavailable = value;
        else if (key == "FB_ROOT")
            state.Root = value;
        else if (key == "FB_PORT")
            state.Port = std::atoi(value.c_str());
        else if (key == "FB_SYSDBA_PASSWORD")
            state.SysdbaPassword = value;
        else if (key == "FB_TEST_USER")
            state.TestUser = value;
        else if (key == "FB_TEST_PASSWORD")
            state.TestPassword = value;
    }
    return state;
}

// The installed engine's folder, as the server's folder links it.
std::string InstalledHome()
{
    const ServerState& state = Server();
    std::error_code ec;
    if (!state.Root.empty()) {
        fs::path plugins = fs::read_symlink(fs::path(state.Root) / "plugins", ec);
        if (!ec)
            return plugins.parent_path().string();
    }
    return kInstalledHome;
}

class ClientFolder {
public:
    ClientFolder()
    {
        // Memory-backed when the machine has it, as the server's folder.
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/tidedb-client.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make the client's Firebird folder");
        m_Root = pattern;
        fs::path root(m_Root);
        std::string home = InstalledHome();
        for (const char* entry : {"plugins", "intl", "lib", "firebird.msg"})
            fs::create_symlink(fs::path(home) / entry, root / entry);
        fs::create_directory(root / "lock");
        // No security database of anyone else's: the engine in this process
        // opens only the files the tests make.
        std::ofstream(root / "firebird.conf") << "SecurityDatabase = " << m_Root << "/security3.fdb\n"
                                              << "UdfAccess = None\nExternalFileAccess = None\n";
        std::ofstream(root / "plugins.conf") << "";
        std::ofstream(root / "databases.conf") << "";
        setenv("FIREBIRD", m_Root.c_str(), 1);
        setenv("FIREBIRD_LOCK", (m_Root + "/lock").c_str(), 1);
        unsetenv("ISC_USER");
        unsetenv("ISC_PASSWORD");
    }
    ~ClientFolder()
    {
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
};

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CellSql(const TableInfo& info, int column, const fullschema::Cell& cell)
{
    if (const auto* text = std::get_if<std::string>(&cell))
        return SqlText(*text);
    if (const auto* number = std::get_if<float>(&cell)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(*number));
        return buffer;
    }
    int32_t value = std::get<int32_t>(cell);
    // Booleans stand in SMALLINT columns: a raw value beyond 16 bits keeps
    // its truth.
    if (info.CacheTypes[column] == DBEX_BOOLEAN &&
        (value > std::numeric_limits<int16_t>::max() || value < std::numeric_limits<int16_t>::min()))
        value = 1;
    return std::to_string(value);
}

// The generated DDL with some columns' types replaced.
std::string CreateSql(const TableInfo& info, const SqlChanges& changes)
{
    std::string sql = info.Create;
    for (const auto& [key, type] : changes.ColumnTypes) {
        if (key.first != info.Name)
            continue;
        const std::string& column = key.second;
        std::string quoted = column == "ID" || column == "Name" ? column : "\"" + column + "\"";
        std::size_t at = sql.find(quoted + " ");
        if (at == std::string::npos)
            throw std::logic_error("no column " + column + " in " + info.Name);
        std::size_t from = at + quoted.size() + 1;
        std::size_t end = sql.find_first_of(",)", from);
        if (sql.compare(from, 8, "VARCHAR(") == 0)
            end = sql.find(')', from) + 1;
        sql.replace(from, end - from, type);
    }
    return sql;
}

} // namespace

std::string ServerState::Location(const std::string& file) const
{
    return "localhost/" + std::to_string(Port) + ":" + Path(file);
}

const ServerState& Server()
{
    static const ServerState state = ReadState();
    return state;
}

std::string ServerMissing()
{
    const ServerState& state = Server();
    if (!state.Present)
        return std::string("the Firebird test server is not running (no state file ") + QLR_DB_SERVER_STATE +
               "): run the tests through ctest, or start it with " + QLR_DB_SERVER_SCRIPT + " start " +
               QLR_DB_SERVER_STATE;
    if (!state.Unavailable.empty())
        return "the database tests cannot run: " + state.Unavailable;
    return std::string();
}

void PrepareClientEnvironment()
{
    ClientRoot();
}

const std::string& ClientRoot()
{
    static const ClientFolder folder;
    return folder.Root();
}

WorkFolder::WorkFolder()
{
    m_Path = ClientRoot() + "/work.XXXXXX";
    if (!::mkdtemp(m_Path.data()))
        throw std::runtime_error("cannot make a working folder in " + ClientRoot());
}

WorkFolder::~WorkFolder()
{
    std::error_code ec;
    fs::remove_all(m_Path, ec);
}

std::string SqlText(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               std::string& output)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& added : environment)
            replaced = replaced || added.substr(0, added.find('=')) == name;
        if (!replaced)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string outputFile = ClientRoot() + "/run.XXXXXX";
    int fd = ::mkstemp(outputFile.data());
    if (fd < 0)
        return -1;
    ::close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) {
        output = "cannot run " + arguments[0];
        std::remove(outputFile.c_str());
        return -1;
    }
    output = ReadWhole(outputFile);
    std::remove(outputFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunIsql(const std::string& script, std::string& output)
{
    const ServerState& state = Server();
    std::string scriptFile = ClientRoot() + "/script.XXXXXX";
    int fd = ::mkstemp(scriptFile.data());
    if (fd < 0)
        return false;
    ::close(fd);
    std::ofstream(scriptFile, std::ios::binary) << script;
    // timeout bounds a run that hangs.
    int status = RunProgram({"/usr/bin/timeout", "120", kIsql, "-q", "-b", "-i", scriptFile},
                            {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + state.SysdbaPassword}, output);
    std::remove(scriptFile.c_str());
    return status == 0;
}

std::string FixtureSql(const fullschema::Fixture& fixture, const std::string& grantee, const SqlChanges& changes)
{
    // The tables are made in one transaction: isql would commit each one.
    std::string sql = "SET AUTODDL OFF;\n";
    for (const fullschema::Table& table : fixture.Tables) {
        if (!changes.DroppedTables.count(table.Info->Name))
            sql += CreateSql(*table.Info, changes) + "\n";
    }
    sql += "COMMIT;\n";
    for (const fullschema::Table& table : fixture.Tables) {
        const TableInfo& info = *table.Info;
        if (changes.DroppedTables.count(info.Name))
            continue;
        for (std::size_t row = 0; row < table.Rows.size(); ++row) {
            sql += std::string("INSERT INTO ") + info.Name + " VALUES (";
            for (int column = 0; column < info.ColumnCount; ++column) {
                auto changed = changes.Values.find({info.Name, static_cast<int>(row), info.ColumnNames[column]});
                sql += column ? ", " : "";
                sql += changed != changes.Values.end()
                           ? changed->second
                           : CellSql(info, column, table.Rows[row][static_cast<std::size_t>(column)]);
            }
            sql += ");\n";
        }
        sql += std::string("GRANT SELECT ON ") + info.Name + " TO " + grantee + ";\n";
    }
    return sql + "COMMIT;\n";
}

bool CreateServerDatabase(const std::string& file, const std::string& body, std::string& location,
                          std::string& output)
{
    location = Server().Location(file);
    return RunIsql("CREATE DATABASE " + SqlText(location) + ";\n" + body, output);
}

bool CreateEmbeddedDatabase(const std::string& file, const std::string& body, std::string& output)
{
    return RunIsql("CREATE DATABASE " + SqlText(file) + ";\n" + body, output);
}

} // namespace dbtest
