// The process-wide owner of the game's static data: one list per table,
// loaded at start-up either from the template cache (a memory block or a
// file) or from the development database, then linked, and only read
// afterwards. The framework creates exactly one store and deletes it at
// shutdown; game code reaches it through GetInstance and the per-table
// accessors (GetEntityList and so on).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/qlr_handleserial.h"
#include "datalib/DatabaseClient.h"
#include "datalib/DbexReader.h"
#include "datalib/generated/TemplateLists.h"

// Sign-in for the development database. The defaults stand here and nowhere
// else; the settings may replace them (SetDatabaseCredentials), and the
// environment variables below take precedence over both. They are never
// written to a log.
constexpr const char* kDefaultDatabaseUser = "mocluo";
constexpr const char* kDefaultDatabasePassword = "plumtorch";
constexpr const char* kDatabaseUserVariable = "TIDEGAME_DB_USER";
constexpr const char* kDatabasePasswordVariable = "TIDEGAME_DB_PASSWORD";

struct DatabaseCredentials {
    std::string User = kDefaultDatabaseUser;
    std::string Password = kDefaultDatabasePassword;
};

// The template cache that the game reads at start-up, and the identifier
// (the game's version text) that it must carry.
constexpr const char* kTemplateCacheFile = "db/dbexport.bin";
constexpr const char* kTemplateCacheIdentifier = "1.5.0026";

// The development database: a local file when it exists, else a server on
// the development network ("server:path").
constexpr const char* kLocalDatabasePath = "db/VHNew.fdb";
constexpr const char* kRemoteDatabaseLocation = "vhdb:/var/firebird/VHNew.fdb";
// The environment variable that names another server location; it takes
// precedence over the settings (SetRemoteDatabaseLocation).
constexpr const char* kDatabaseLocationVariable = "TIDEGAME_DB_LOCATION";

class DataTemplateStore : public TemplateListSet {
public:
    // Outcome of opening the source (Result).
    enum : int {
        RESULT_LOADED = 0,
        // 1 to 8: the template cache cannot be opened (DbexResult)
        RESULT_DATABASE_ERROR = 9, // the database could not be reached
    };

    // Loads everything: the block when there is one (a null pointer or a
    // length of 0 means none), else the named cache file, else the
    // database. The outcome is in Result; the store is the process-wide
    // instance from here on, whether loading worked or not. The block is
    // copied: the caller may free it afterwards.
    DataTemplateStore(const std::string& cacheFileName, const void* block, std::size_t length,
                      const std::string& expectedIdentifier);
    ~DataTemplateStore();
    DataTemplateStore(const DataTemplateStore&) = delete;
    DataTemplateStore& operator=(const DataTemplateStore&) = delete;

    // The process-wide store; null before the first and after the last one.
    static DataTemplateStore* GetInstance();
    // A number no other store of the run has (never 0): what keeps records
    // made from this store's rows apart from those of a store made later
    // in the same memory.
    unsigned GetSerial() const { return m_Serial.Get(); }
    // The serial of the process-wide store; 0 without one. With a row's ID
    // it names the row in what is kept of rows past the store's life.
    static unsigned GetInstanceSerial();

    // The database client that the store connects through (set by the game
    // at start-up; without one a database load fails with code 9).
    static void SetDatabaseFactory(IDatabaseFactory* factory);
    static IDatabaseFactory* GetDatabaseFactory();

    // The sign-in from the settings; the environment overrides it.
    static void SetDatabaseCredentials(const DatabaseCredentials& credentials);
    static DatabaseCredentials GetDatabaseCredentials();

    // The server location ("server:path") from the settings, which the
    // environment overrides; kRemoteDatabaseLocation unless set. Each store
    // takes it as its RemoteDatabaseLocation when it is made.
    static void SetRemoteDatabaseLocation(const std::string& location);
    static std::string GetRemoteDatabaseLocation();

    // Opens the source and returns a result code (0, 1 to 8, or 9).
    int Connect(const std::string& expectedIdentifier, const std::string& cacheFileName, const void* block,
                std::size_t length);
    // The server and path of the development database: the local file when
    // it can be opened (empty server), else RemoteDatabaseLocation split at
    // its last ':' (no ':' at all: empty server, the whole text as path).
    void ResolveDatabasePath(std::string& server, std::string& path) const;
    // Ends the use of the source: deletes the reader, detaches the database.
    void CloseSources();
    // Runs every table's linking step in the store's order.
    void LinkLists();

    std::shared_ptr<IDatabase> Database;
    int Result = RESULT_LOADED;
    std::string CacheIdentifier;
    std::string LocalDatabasePath;
    std::string RemoteDatabaseLocation;
    DbexReader* Reader = nullptr;

private:
    qlr::HandleSerial m_Serial;
};
