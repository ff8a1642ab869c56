// The template store's database road end to end: the full-schema fixture
// in a database of the test server and in an embedded file, loaded through
// the client and compared with the store loaded from the cache written from
// the same fixture; the failures that stop single tables; the export tool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/qlr_logseam.h"
#include "database/TemplateDatabase.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/StoreCompare.h"
#include "firebird_fixture.h"
#include "support/scoped_state.h"
#include "support/identity.h"

namespace {

// Log lines written while it exists.
class LogLines {
public:
    LogLines() { m_Previous = qlr::SetLogSeamSink(&Sink, this, &m_PreviousUser); }
    ~LogLines() { qlr::SetLogSeamSink(m_Previous, m_PreviousUser); }
    std::string Matching(const std::string& text) const
    {
        std::string found;
        for (const std::string& line : Lines) {
            if (line.find(text) != std::string::npos)
                found += line + "\n";
        }
        return found;
    }
    std::vector<std::string> Lines;

private:
    static void Sink(int, const char* text, void* user) { static_cast<LogLines*>(user)->Lines.push_back(text); }
    qlr::LogSeamSink m_Previous = nullptr;
    void* m_PreviousUser = nullptr;
};

class StoreDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DBTEST_REQUIRE_SERVER();
        dbtest::PrepareClientEnvironment();
        // A working folder without "db/VHNew.fdb" unless a test makes one.
        m_Folder = std::make_unique<dbtest::WorkFolder>();
        m_InFolder.emplace(m_Folder->Path());
        for (const char* variable : {kDatabaseUserVariable, kDatabasePasswordVariable, kDatabaseLocationVariable})
            unsetenv(variable);
        DataTemplateStore::SetDatabaseFactory(&tidedb::GetTemplateDatabaseFactory());
        DataTemplateStore::SetDatabaseCredentials({dbtest::Server().TestUser, dbtest::Server().TestPassword});
        m_Fixture = fullschema::Build();
        m_Cache = fullschema::WriteCache(m_Fixture);
    }
    void TearDown() override
    {
        DataTemplateStore::SetDatabaseFactory(nullptr);
        DataTemplateStore::SetDatabaseCredentials(DatabaseCredentials{});
        DataTemplateStore::SetRemoteDatabaseLocation(kRemoteDatabaseLocation);
        m_InFolder.reset();
    }

    std::string DatabaseName(const char* role) const
    {
        return std::string(role) + "_" + std::to_string(::getpid()) + ".fdb";
    }
    // A database of the test server holding the fixture, with changes.
    std::string ServerDatabase(const char* role, const dbtest::SqlChanges& changes = {})
    {
        std::string location, output;
        bool made = dbtest::CreateServerDatabase(DatabaseName(role),
                                                 dbtest::FixtureSql(m_Fixture, dbtest::Server().TestUser, changes),
                                                 location, output);
        EXPECT_TRUE(made) << output;
        return location;
    }
    std::unique_ptr<DataTemplateStore> CacheStore()
    {
        auto store =
            std::make_unique<DataTemplateStore>("", m_Cache.data(), m_Cache.size(), kTemplateCacheIdentifier);
        EXPECT_EQ(store->Result, 0);
        return store;
    }
    static std::unique_ptr<DataTemplateStore> DatabaseStore(const std::string& location)
    {
        DataTemplateStore::SetRemoteDatabaseLocation(location);
        return std::make_unique<DataTemplateStore>("", nullptr, 0, "");
    }

    std::unique_ptr<dbtest::WorkFolder> m_Folder;
    std::optional<ScopedCurrentFolder> m_InFolder;
    fullschema::Fixture m_Fixture;
    std::vector<uint8_t> m_Cache;
};

} // namespace

TEST_F(StoreDatabaseTest, StoreFromTheServerEqualsTheStoreFromTheCache)
{
    std::string location = ServerDatabase("equal");
    LogLines log;
    std::unique_ptr<DataTemplateStore> fromDatabase = DatabaseStore(location);
    ASSERT_EQ(fromDatabase->Result, 0);
    // Every one of the 88 queries prepared and ran: no table reported.
    EXPECT_EQ(log.Matching("Template table"), "");
    EXPECT_EQ(fromDatabase->Database, nullptr); // detached after loading
    std::unique_ptr<DataTemplateStore> fromCache = CacheStore();
    std::string difference;
    EXPECT_TRUE(EqualStores(*fromCache, *fromDatabase, &difference)) << difference;
    ASSERT_NE(fromDatabase->GetCameraList(), nullptr);
    EXPECT_FALSE(IsDummyRecord(*fromDatabase->GetCameraList()->GetById(2569)));
}

TEST_F(StoreDatabaseTest, StoreFromTheEmbeddedFileEqualsTheStoreFromTheCache)
{
    // The game's local file, attached by its path alone inside this process,
    // with the default sign-in (its user needs no password there).
    std::filesystem::create_directory("db");
    std::string file = m_Folder->File(kLocalDatabasePath);
    std::string output;
    ASSERT_TRUE(dbtest::CreateEmbeddedDatabase(file, dbtest::FixtureSql(m_Fixture, kDefaultDatabaseUser), output))
        << output;
    DataTemplateStore::SetDatabaseCredentials(DatabaseCredentials{});
    // The server location is not used while the local file exists.
    DataTemplateStore::SetRemoteDatabaseLocation("localhost/1:/nowhere.fdb");

    LogLines log;
    DataTemplateStore fromDatabase("", nullptr, 0, "");
    ASSERT_EQ(fromDatabase.Result, 0);
    EXPECT_EQ(log.Matching("Template table"), "");
    std::unique_ptr<DataTemplateStore> fromCache = CacheStore();
    std::string difference;
    EXPECT_TRUE(EqualStores(*fromCache, fromDatabase, &difference)) << difference;
}

TEST_F(StoreDatabaseTest, AWrongPasswordGivesResult9)
{
    DataTemplateStore::SetDatabaseCredentials({dbtest::Server().TestUser, "not-the-password"});
    std::unique_ptr<DataTemplateStore> store = DatabaseStore(dbtest::Server().Location("probe.fdb"));
    EXPECT_EQ(store->Result, DataTemplateStore::RESULT_DATABASE_ERROR);
    EXPECT_EQ(store->GetEntityList(), nullptr);
    EXPECT_EQ(identity::SerialOf(DataTemplateStore::GetInstance()), identity::SerialOf(store.get()));

    // So does a server that is not there.
    DataTemplateStore::SetDatabaseCredentials({dbtest::Server().TestUser, dbtest::Server().TestPassword});
    store.reset();
    store = DatabaseStore("localhost/1:" + dbtest::Server().Path("probe.fdb"));
    EXPECT_EQ(store->Result, DataTemplateStore::RESULT_DATABASE_ERROR);
}

TEST_F(StoreDatabaseTest, FaultyTablesTakeTheExceptionPathAndTheOthersLoad)
{
    dbtest::SqlChanges changes;
    // A table that is not there.
    changes.DroppedTables.insert("Lights");
    // NULL in two columns of Entity's first row.
    changes.Values[{"Entity", 0, "MotionNoiseDistance"}] = "NULL";
    changes.Values[{"Entity", 0, "Name"}] = "NULL";
    // A 64 KiB text, which only a blob column holds.
    changes.ColumnTypes[{"Trees", "ModelName"}] = "BLOB SUB_TYPE TEXT";
    changes.Values[{"Trees", 0, "ModelName"}] =
        "CAST(LPAD('', 32000, 'x') AS BLOB SUB_TYPE TEXT) || LPAD('', 32000, 'y') || LPAD('', 1536, 'z')";
    // A float column holding text, from the first row on.
    changes.ColumnTypes[{"Cargo", "Weight"}] = "VARCHAR(20)";
    for (int row = 0; row < 3; ++row)
        changes.Values[{"Cargo", row, "Weight"}] = "'heavy'";
    // An integer beyond 32 bits in the third row (after the dummy row).
    changes.ColumnTypes[{"Dust", "Particle"}] = "BIGINT";
    changes.Values[{"Dust", 2, "Particle"}] = "3000000000";

    std::string location = ServerDatabase("faults", changes);
    LogLines log;
    std::unique_ptr<DataTemplateStore> store = DatabaseStore(location);
    ASSERT_EQ(store->Result, 0);
    std::unique_ptr<DataTemplateStore> cache = CacheStore();

    // Each faulty table is named in the log with the client's message, keeps
    // the whole rows before the fault and gets a default dummy record.
    EXPECT_NE(log.Matching("Template table Lights").find("Table unknown"), std::string::npos) << log.Matching("");
    EXPECT_NE(log.Matching("Template table Trees").find("Incompatible types."), std::string::npos);
    EXPECT_NE(log.Matching("Template table Cargo").find("Incompatible types."), std::string::npos);
    EXPECT_NE(log.Matching("Template table Dust").find("Out of range numeric conversion !"), std::string::npos);
    EXPECT_EQ(log.Matching("Template table").size(),
              log.Matching("Template table Lights").size() + log.Matching("Template table Trees").size() +
                  log.Matching("Template table Dust").size() + log.Matching("Template table Cargo").size());

    ASSERT_NE(store->GetLightsList(), nullptr);
    EXPECT_TRUE(store->GetLightsList()->GetRecords().empty());
    ASSERT_NE(store->GetLightsList()->Dummy, nullptr);
    EXPECT_EQ(store->GetLightsList()->Dummy->Name, "");
    EXPECT_TRUE(store->GetTreesList()->GetRecords().empty());
    EXPECT_NE(store->GetTreesList()->Dummy, nullptr);
    EXPECT_TRUE(store->GetCargoList()->GetRecords().empty());
    ASSERT_EQ(store->GetDustList()->GetRecords().size(), 1u);
    EXPECT_EQ(store->GetDustList()->GetRecords()[0]->ID, cache->GetDustList()->GetRecords()[0]->ID);
    // The dummy row read before the fault is still found by -1; the default
    // record answers for missing IDs.
    EXPECT_NE(store->GetDustList()->GetById(-1), store->GetDustList()->Dummy);

    // NULL leaves the fields as the record started; the rest of the row is read.
    const CEntityTemplate& entity = *store->GetEntityList()->GetRecords()[0];
    const CEntityTemplate& expected = *cache->GetEntityList()->GetRecords()[0];
    EXPECT_EQ(entity.MotionNoiseDistance, 0);
    EXPECT_NE(expected.MotionNoiseDistance, 0);
    EXPECT_EQ(entity.Name, "");
    EXPECT_EQ(entity.ID, expected.ID);
    EXPECT_EQ(entity.CameraDeath, expected.CameraDeath);
    EXPECT_EQ(store->GetEntityList()->GetRecords().size(), cache->GetEntityList()->GetRecords().size());

    // An untouched table equals its cache copy.
    ASSERT_EQ(store->GetItemList()->GetRecords().size(), cache->GetItemList()->GetRecords().size());
    for (std::size_t i = 0; i < cache->GetItemList()->GetRecords().size(); ++i) {
        EXPECT_EQ(store->GetItemList()->GetRecords()[i]->ID, cache->GetItemList()->GetRecords()[i]->ID);
        EXPECT_EQ(store->GetItemList()->GetRecords()[i]->Name, cache->GetItemList()->GetRecords()[i]->Name);
    }
}

TEST_F(StoreDatabaseTest, ExportToolRoundTripEqualsTheDatabase)
{
    std::string location = ServerDatabase("export");
    std::vector<std::string> signIn = {std::string(kDatabaseUserVariable) + "=" + dbtest::Server().TestUser,
                                       std::string(kDatabasePasswordVariable) + "=" + dbtest::Server().TestPassword};
    std::string output;
    int status = dbtest::RunProgram({QLR_DB_EXPORT_TOOL, "--database", location}, signIn, output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("88 tables"), std::string::npos) << output;
    EXPECT_EQ(output.find(dbtest::Server().TestPassword), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(kTemplateCacheFile));

    std::unique_ptr<DataTemplateStore> fromDatabase = DatabaseStore(location);
    ASSERT_EQ(fromDatabase->Result, 0);
    DataTemplateStore fromExport(kTemplateCacheFile, nullptr, 0, kTemplateCacheIdentifier);
    ASSERT_EQ(fromExport.Result, 0);
    std::string difference;
    EXPECT_TRUE(EqualStores(*fromDatabase, fromExport, &difference)) << difference;

    // A failed export names the table and leaves the cache as it was.
    auto before = std::filesystem::file_size(kTemplateCacheFile);
    dbtest::SqlChanges changes;
    changes.DroppedTables.insert("SoundSet");
    std::string broken = ServerDatabase("export_broken", changes);
    status = dbtest::RunProgram({QLR_DB_EXPORT_TOOL, "--database", broken}, signIn, output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("table SoundSet"), std::string::npos) << output;
    EXPECT_EQ(std::filesystem::file_size(kTemplateCacheFile), before);
    EXPECT_FALSE(std::filesystem::exists(std::string(kTemplateCacheFile) + ".part"));

    // A wrong password fails without printing it.
    status = dbtest::RunProgram({QLR_DB_EXPORT_TOOL, "--database", location},
                                {signIn[0], std::string(kDatabasePasswordVariable) + "=wrong-secret-text"}, output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(output.find("wrong-secret-text"), std::string::npos) << output;
}
