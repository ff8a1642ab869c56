// The template store: choosing the source, the result codes, the process-wide
// instance, the database path and sign-in, closing the sources, and loading
// and linking the Entity table from a cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"
#include "datalib_fixtures.h"

using namespace datalibtest;

namespace {

TEST(TemplateStoreTest, EntityQueryIsExact)
{
    EXPECT_STREQ(
        CEntityTemplateList::Info.Select,
        "SELECT ID, Name, \"DefaultStyle\", \"CameraZoom\", \"Land\", \"DefaultArmor\", \"CameraCockpit\", "
        "\"CameraWeapon\", \"CameraExterior\", \"MotionNoiseDistance\", \"DummyItem\", \"CameraDeath\" FROM "
        "Entity;");
    EXPECT_STREQ(TemplateListSet::Tables[0]->Name, "Entity");
    // An association table: no Name, its first data column follows ID.
    EXPECT_STREQ(CEntityMountPointTemplateList::Info.Select,
                 "SELECT ID, \"Entity\", \"MountPoint\" FROM EntityMountPoint;");
}

std::vector<uint8_t> EmptyCache(const std::string& identifier = kIdentifier)
{
    DbexWriter writer;
    std::vector<uint8_t> cache;
    writer.Finish(identifier, cache);
    return cache;
}

TEST(TemplateStoreTest, OpeningTheCacheSetsResult)
{
    std::vector<uint8_t> wrong = EmptyCache("1.5.0025");
    {
        DataTemplateStore store("", wrong.data(), wrong.size(), kIdentifier);
        EXPECT_EQ(store.Result, DBEX_WRONG_IDENTIFIER);
        EXPECT_EQ(store.CacheIdentifier, "1.5.0025");
        EXPECT_EQ(DataTemplateStore::GetInstance(), &store);
        EXPECT_EQ(store.GetEntityList(), nullptr);
        EXPECT_EQ(store.Reader, nullptr);
    }
    EXPECT_EQ(DataTemplateStore::GetInstance(), nullptr);

    // The block is preferred over the file name.
    std::vector<uint8_t> good = EmptyCache();
    {
        LogCapture log;
        DataTemplateStore store("no/such/file.bin", good.data(), good.size(), kIdentifier);
        EXPECT_EQ(store.Result, 0);
        EXPECT_EQ(store.CacheIdentifier, "");
        EXPECT_EQ(store.Reader, nullptr); // closed before linking
        // Every list exists and is empty; the missing sections are logged.
        for (int i = 0; i < TemplateListSet::TableCount; ++i)
            EXPECT_TRUE(log.Contains(std::string("Template table ") + TemplateListSet::Tables[i]->Name +
                                     " not loaded (the template cache has no such table)"));
        ASSERT_NE(store.GetEntityList(), nullptr);
        EXPECT_TRUE(store.GetEntityList()->Records.empty());
        ASSERT_NE(store.GetDustList(), nullptr);
    }

    // A block of length 0 counts as none: the file name is used.
    {
        DataTemplateStore store("no/such/file.bin", good.data(), 0, kIdentifier);
        EXPECT_EQ(store.Result, DBEX_CANNOT_OPEN);
    }
}

// Runs a test in a fresh working folder, optionally holding db/VHNew.fdb.
class WorkingFolder {
public:
    explicit WorkingFolder(bool withLocalDatabase)
    {
        m_Previous = std::filesystem::current_path();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("datalib_store_" + std::to_string(::getpid()) + (withLocalDatabase ? "_local" : ""));
        std::filesystem::create_directories(m_Folder / "db");
        if (withLocalDatabase)
            std::ofstream(m_Folder / "db" / "VHNew.fdb") << "x";
        std::filesystem::current_path(m_Folder);
    }
    ~WorkingFolder()
    {
        std::filesystem::current_path(m_Previous);
        std::filesystem::remove_all(m_Folder);
    }

private:
    std::filesystem::path m_Previous, m_Folder;
};

TEST(TemplateStoreTest, DatabasePathAndSignIn)
{
    {
        WorkingFolder folder(false);
        FakeDatabaseFactory factory;
        DataTemplateStore store("", nullptr, 0, "");
        EXPECT_EQ(store.Result, 0);
        EXPECT_EQ(factory.Log.Server, "vhdb");
        EXPECT_EQ(factory.Log.Path, "/var/firebird/VHNew.fdb");
        EXPECT_EQ(factory.Log.User, kDefaultDatabaseUser);
        EXPECT_EQ(factory.Log.Password, kDefaultDatabasePassword);
        EXPECT_EQ(store.LocalDatabasePath, "db/VHNew.fdb");

        std::string server, path;
        for (auto [location, wantServer, wantPath] :
             {std::tuple{"host:/a:b/c.fdb", "host:/a", "b/c.fdb"}, std::tuple{"c:\\db\\x.fdb", "c", "\\db\\x.fdb"},
              std::tuple{"nocolon.fdb", "", "nocolon.fdb"}}) {
            store.RemoteDatabaseLocation = location;
            store.ResolveDatabasePath(server, path);
            EXPECT_EQ(server, wantServer);
            EXPECT_EQ(path, wantPath);
        }
    }
    {
        WorkingFolder folder(true);
        FakeDatabaseFactory factory;
        DataTemplateStore::SetDatabaseCredentials({"settings-user", "settings-password"});
        ::setenv(kDatabasePasswordVariable, "environment-password", 1);
        DataTemplateStore store("", nullptr, 0, "");
        ::unsetenv(kDatabasePasswordVariable);
        DataTemplateStore::SetDatabaseCredentials(DatabaseCredentials());
        EXPECT_EQ(factory.Log.Server, "");
        EXPECT_EQ(factory.Log.Path, "db/VHNew.fdb");
        EXPECT_EQ(factory.Log.User, "settings-user");
        EXPECT_EQ(factory.Log.Password, "environment-password");
    }
}

TEST(TemplateStoreTest, DatabaseLoadIsReadOnlyAndClosed)
{
    FakeDatabaseFactory factory;
    factory.Tables["Entity"].Rows = {{4, "carrier", 0, 0, 0, 0, 0, 0, 0, 25, 0, 0}};
    {
        LogCapture log;
        DataTemplateStore store("", nullptr, 0, "");
        EXPECT_EQ(store.Result, 0);
        EXPECT_EQ(store.Database, nullptr);
        EXPECT_EQ(factory.Log.Disconnects, 1);
        EXPECT_EQ(factory.Log.Transactions.size(), static_cast<std::size_t>(TemplateListSet::TableCount));
        for (const TransactionOptions& options : factory.Log.Transactions)
            EXPECT_EQ(options.Access, TransactionAccess::ReadOnly);
        EXPECT_EQ(factory.Log.TransactionsLive, 0);
        EXPECT_EQ(factory.Log.Queries.front(), CEntityTemplateList::Info.Select);
        ASSERT_EQ(store.GetEntityList()->Records.size(), 1u);
        EXPECT_EQ(store.GetEntityList()->Records[0]->MotionNoiseDistance, 25);
        // The sign-in never reaches the log.
        for (const std::string& line : log.Lines)
            EXPECT_EQ(line.find(kDefaultDatabasePassword), std::string::npos) << line;
    }

    // A failed detach is swallowed; the database is released with the store.
    factory.FailDisconnect = true;
    {
        DataTemplateStore store("", nullptr, 0, "");
        EXPECT_EQ(store.Result, 0);
        EXPECT_NE(store.Database, nullptr);
    }

    factory.FailConnect = true;
    DataTemplateStore refused("", nullptr, 0, "");
    EXPECT_EQ(refused.Result, DataTemplateStore::RESULT_DATABASE_ERROR);
    EXPECT_EQ(refused.GetEntityList(), nullptr);
}

TEST(TemplateStoreTest, WithoutDatabaseClientTheLoadFails)
{
    DataTemplateStore store("", nullptr, 0, "");
    EXPECT_EQ(store.Result, DataTemplateStore::RESULT_DATABASE_ERROR);
}

// A row of any table with the given ID, every other column zero or empty
// (Name, where the table has one, is "row <id>").
void WriteZeroRow(DbexWriter& writer, const TableInfo& table, int id)
{
    writer.WriteInt(id);
    for (int column = 1; column < table.ColumnCount; ++column) {
        if (std::string(table.ColumnNames[column]) == "Name") {
            writer.WriteString("row " + std::to_string(id));
            continue;
        }
        switch (table.CacheTypes[column]) {
        case DBEX_STRING:
            writer.WriteString("");
            break;
        case DBEX_FLOAT:
            writer.WriteFloat(0.0f);
            break;
        case DBEX_BOOLEAN:
            writer.WriteBool(false);
            break;
        default:
            writer.WriteInt(0);
            break;
        }
    }
}

// Entity rows and the rows of the tables its references name. Every other
// table holds only a dummy row, so that the references of the linked rows
// of all tables resolve to dummies; CameraZoom alone has no dummy.
std::vector<uint8_t> EntityCache()
{
    DbexWriter writer;
    writer.BeginTable(CEntityTemplateList::Info);
    struct Row {
        int id;
        const char* name;
        int style, zoom, land, armor, cockpit, weapon, exterior, noise, dummyItem, death;
    };
    for (const Row& r :
         {Row{1, "carrier", 1, 1, 99, 1, 5, 6, 5, 12, 2, 6}, Row{2, "roridu", 1, 7, 1, 2, 6, 6, 6, 0, 2, 5}}) {
        CEntityTemplate e;
        e.ID = r.id;
        e.Name = r.name;
        e.DefaultStyle = r.style;
        e.CameraZoom = r.zoom;
        e.Land = r.land;
        e.DefaultArmor = r.armor;
        e.CameraCockpit = r.cockpit;
        e.CameraWeapon = r.weapon;
        e.CameraExterior = r.exterior;
        e.MotionNoiseDistance = r.noise;
        e.DummyItem = r.dummyItem;
        e.CameraDeath = r.death;
        WriteRecord(writer, CEntityTemplateList::Table, e);
    }
    WriteZeroRow(writer, CEntityTemplateList::Info, -1);

    const std::map<std::string, std::vector<int>> rows = {
        {"Entity", {}},                                // written above
        {"EntityStyle", {1, -1}}, {"CameraZoom", {1}}, // no dummy
        {"EntityLand", {-1}},     {"Item", {1, 2, -1}}, {"Camera", {5, 6, -1}},
    };
    for (const TableInfo* table : TemplateListSet::Tables) {
        auto ids = rows.find(table->Name);
        if (ids != rows.end() && ids->second.empty())
            continue;
        writer.BeginTable(*table);
        for (int id : ids != rows.end() ? ids->second : std::vector<int>{-1})
            WriteZeroRow(writer, *table, id);
    }
    std::vector<uint8_t> cache;
    EXPECT_TRUE(writer.Finish(kIdentifier, cache)) << writer.Error();
    return cache;
}

TEST(TemplateStoreTest, EntityLinkFillsReferencesAndBackLists)
{
    std::vector<uint8_t> cache = EntityCache();
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), kIdentifier);
    ASSERT_EQ(store.Result, 0);

    const auto& entities = store.GetEntityList()->Records;
    ASSERT_EQ(entities.size(), 2u);
    CEntityTemplate* carrier = entities[0];
    CEntityTemplate* roridu = entities[1];
    EXPECT_EQ(carrier->TemplateId, 1);
    EXPECT_EQ(carrier->MotionNoiseDistance, 12);

    CEntityStyleTemplate* style = store.GetEntityStyleList()->GetById(1);
    CCameraTemplate* cam5 = store.GetCameraList()->GetById(5);
    CCameraTemplate* cam6 = store.GetCameraList()->GetById(6);
    CItemTemplate* item1 = store.GetItemList()->GetById(1);
    CItemTemplate* item2 = store.GetItemList()->GetById(2);
    CEntityLandTemplate* noLand = store.GetEntityLandList()->Dummy;
    ASSERT_NE(noLand, nullptr);

    EXPECT_EQ(carrier->DefaultStyleRef, style);
    EXPECT_EQ(carrier->CameraZoomRef, store.GetCameraZoomList()->GetById(1));
    EXPECT_EQ(carrier->LandRef, noLand); // 99 is missing: the dummy
    EXPECT_EQ(roridu->LandRef, noLand);
    EXPECT_TRUE(IsDummyRecord(*carrier->LandRef));
    EXPECT_EQ(carrier->DefaultArmorRef, item1);
    EXPECT_EQ(carrier->DummyItemRef, item2);
    EXPECT_EQ(carrier->CameraCockpitRef, cam5);
    EXPECT_EQ(carrier->CameraExteriorRef, cam5);
    EXPECT_EQ(carrier->CameraWeaponRef, cam6);
    EXPECT_EQ(carrier->CameraDeathRef, cam6);
    // CameraZoom 7 is missing and CameraZoom has no dummy: left empty.
    EXPECT_EQ(roridu->CameraZoomRef, nullptr);
    EXPECT_EQ(GetAssertContext().ReportCount(), 1u);
    EXPECT_EQ(GetAssertContext().LastReport().Text, "Invalid id 7, dummy item does not exist!");

    using Entities = std::vector<CEntityTemplate*>;
    EXPECT_EQ(style->EntityByDefaultStyle, (Entities{carrier, roridu}));
    EXPECT_EQ(store.GetCameraZoomList()->GetById(1)->EntityByCameraZoom, (Entities{carrier}));
    EXPECT_EQ(noLand->EntityByLand, (Entities{carrier, roridu}));
    EXPECT_EQ(item1->EntityByDefaultArmor, (Entities{carrier}));
    EXPECT_EQ(item2->EntityByDefaultArmor, (Entities{roridu}));
    EXPECT_EQ(item2->EntityByDummyItem, (Entities{carrier, roridu}));
    // One entry in each list of a camera named by two columns.
    EXPECT_EQ(cam5->EntityByCameraCockpit, (Entities{carrier}));
    EXPECT_EQ(cam5->EntityByCameraExterior, (Entities{carrier}));
    EXPECT_EQ(cam5->EntityByCameraDeath, (Entities{roridu}));
    EXPECT_EQ(cam6->EntityByCameraCockpit, (Entities{roridu}));
    EXPECT_EQ(cam6->EntityByCameraWeapon, (Entities{carrier, roridu}));
    EXPECT_EQ(cam6->EntityByCameraExterior, (Entities{roridu}));
    EXPECT_EQ(cam6->EntityByCameraDeath, (Entities{carrier}));
    // The style names entity 0, which resolves to the Entity dummy.
    EXPECT_TRUE(carrier->EntityStyleByEntity.empty());
    EXPECT_EQ(store.GetEntityList()->Dummy->EntityStyleByEntity, (std::vector<CEntityStyleTemplate*>{style}));
    EXPECT_EQ(style->EntityRef, store.GetEntityList()->Dummy);
    EXPECT_TRUE(carrier->MountPointViaEntityMountPoint.empty());
}

} // namespace
