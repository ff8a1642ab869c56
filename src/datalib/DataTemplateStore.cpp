#include "datalib/DataTemplateStore.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

DataTemplateStore* g_pInstance = nullptr;
IDatabaseFactory* g_pDatabaseFactory = nullptr;

std::mutex g_CredentialsLock;
DatabaseCredentials g_Credentials;
std::string g_RemoteLocation = kRemoteDatabaseLocation;

} // namespace

DataTemplateStore::DataTemplateStore(const std::string& cacheFileName, const void* block, std::size_t length,
                                     const std::string& expectedIdentifier)
{
    g_pInstance = this;
    LocalDatabasePath = kLocalDatabasePath;
    RemoteDatabaseLocation = GetRemoteDatabaseLocation();

    int code = Connect(expectedIdentifier, cacheFileName, block, length);
    if (code != RESULT_LOADED) {
        Result = code;
        return;
    }
    CreateLists(this, Reader);
    CloseSources();
    LinkLists();
}

DataTemplateStore::~DataTemplateStore()
{
    FreeLists();
    if (g_pInstance == this)
        g_pInstance = nullptr;
    delete Reader;
    Reader = nullptr;
    Database.reset();
}

DataTemplateStore* DataTemplateStore::GetInstance()
{
    return g_pInstance;
}

unsigned DataTemplateStore::GetInstanceSerial()
{
    return g_pInstance ? g_pInstance->GetSerial() : 0;
}

void DataTemplateStore::SetDatabaseFactory(IDatabaseFactory* factory)
{
    g_pDatabaseFactory = factory;
}

IDatabaseFactory* DataTemplateStore::GetDatabaseFactory()
{
    return g_pDatabaseFactory;
}

void DataTemplateStore::SetDatabaseCredentials(const DatabaseCredentials& credentials)
{
    std::lock_guard<std::mutex> lock(g_CredentialsLock);
    g_Credentials = credentials;
}

DatabaseCredentials DataTemplateStore::GetDatabaseCredentials()
{
    DatabaseCredentials credentials;
    {
        std::lock_guard<std::mutex> lock(g_CredentialsLock);
        credentials = g_Credentials;
    }
    if (const char* user = std::getenv(kDatabaseUserVariable); user && *user)
        credentials.User = user;
    if (const char* password = std::getenv(kDatabasePasswordVariable); password && *password)
        credentials.Password = password;
    return credentials;
}

void DataTemplateStore::SetRemoteDatabaseLocation(const std::string& location)
{
    std::lock_guard<std::mutex> lock(g_CredentialsLock);
    g_RemoteLocation = location;
}

std::string DataTemplateStore::GetRemoteDatabaseLocation()
{
    if (const char* location = std::getenv(kDatabaseLocationVariable); location && *location)
        return location;
    std::lock_guard<std::mutex> lock(g_CredentialsLock);
    return g_RemoteLocation;
}

int DataTemplateStore::Connect(const std::string& expectedIdentifier, const std::string& cacheFileName,
                               const void* block, std::size_t length)
{
    delete Reader;
    Reader = nullptr;

    int code;
    if (block && length) {
        Reader = new DbexReader();
        code = Reader->OpenBuffer(block, length, expectedIdentifier);
    } else if (!cacheFileName.empty()) {
        Reader = new DbexReader();
        code = Reader->OpenFile(cacheFileName, expectedIdentifier);
    } else {
        std::string server, path;
        ResolveDatabasePath(server, path);
        try {
            IDatabaseFactory* factory = g_pDatabaseFactory;
            if (!factory)
                throw DatabaseError("no database client is available");
            DatabaseCredentials credentials = GetDatabaseCredentials();
            std::shared_ptr<IDatabase> database =
                factory->CreateDatabase(server, path, credentials.User, credentials.Password);
            if (!database)
                throw DatabaseError("the database client made no database object");
            Database = database;
            Database->Connect();
        } catch (const DatabaseError&) {
            return RESULT_DATABASE_ERROR;
        }
        return RESULT_LOADED;
    }

    if (code != DBEX_OK) {
        CacheIdentifier = Reader->Identifier;
        delete Reader;
        Reader = nullptr;
    }
    return code;
}

void DataTemplateStore::ResolveDatabasePath(std::string& server, std::string& path) const
{
    if (std::FILE* file = std::fopen(LocalDatabasePath.c_str(), "rb")) {
        std::fclose(file);
        server.clear();
        path = LocalDatabasePath;
        return;
    }
    std::size_t colon = RemoteDatabaseLocation.rfind(':');
    if (colon == std::string::npos) {
        server.clear();
        path = RemoteDatabaseLocation;
    } else {
        server = RemoteDatabaseLocation.substr(0, colon);
        path = RemoteDatabaseLocation.substr(colon + 1);
    }
}

void DataTemplateStore::CloseSources()
{
    delete Reader;
    Reader = nullptr;
    if (Database) {
        try {
            if (Database->Connected()) {
                Database->Disconnect();
                Database.reset();
            }
        } catch (const DatabaseError&) {
            // Detaching after the load changes nothing the game needs; the
            // object is released with the store.
        }
    }
}

void DataTemplateStore::LinkLists()
{
    LinkAll();
}
