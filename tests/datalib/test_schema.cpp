// All 88 tables over the full-schema fixture: the checked-in files equal
// what the generator and the fixture rules make; every list loads with its
// values; every reference, back-list and pair list is filled as its linking
// pass says; the store's table and linking order; the fixed-ID rows; the
// lookups of single tables; and the deep comparison of two stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "FullSchemaFixture.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/StoreCompare.h"
#include "datalib/TemplateAccess.h"
#include "datalib_fixtures.h"

using namespace datalibtest;
using fullschema::Cell;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string RepositoryFile(const char* path)
{
    // QLR_TEST_DATA_DIR is <root>/tests/data.
    return ReadFile(std::string(QLR_TEST_DATA_DIR) + "/../../" + path);
}

const char* const kRewrite = "rewrite with: cmake --build <build dir> --target datalib_fixture_update";

// The store's tables and the tables with a linking step, in the store's
// order, as the game's static data defines them.
const std::vector<std::string> kStoreOrder = {"Entity",
                                              "EntityStyle",
                                              "EntityMountPoint",
                                              "EntityEquipment",
                                              "EntityDust",
                                              "EntityLand",
                                              "EntityDoor",
                                              "EntityContent",
                                              "EntityItemEquip",
                                              "EntityDebug",
                                              "Content",
                                              "Building",
                                              "BuildingType",
                                              "BuildingUniPost",
                                              "Characters",
                                              "AfterBurner",
                                              "Damage",
                                              "HitDistort",
                                              "Shake",
                                              "ShakePriority",
                                              "Perish",
                                              "Collision",
                                              "Impact",
                                              "ImpactSurface",
                                              "ImpactDamage",
                                              "ImpactPhysics",
                                              "HitZone",
                                              "RepairZone",
                                              "Vehicle",
                                              "VehicleTrack",
                                              "AirVehicle",
                                              "NavalVehicle",
                                              "NavalVehicleWave",
                                              "GroundVehicle",
                                              "Cargo",
                                              "Camera",
                                              "CameraZoom",
                                              "CameraHud",
                                              "CameraCursor",
                                              "Island",
                                              "IslandType",
                                              "IslandClimate",
                                              "Mission",
                                              "Achievements",
                                              "AchievementType",
                                              "GameTipGroup",
                                              "GameTipText",
                                              "GameTipPicture",
                                              "Item",
                                              "ItemSort",
                                              "ItemEquip",
                                              "ItemCategory",
                                              "ItemLimiter",
                                              "ItemMountPoint",
                                              "ItemData",
                                              "Equipment",
                                              "Weapon",
                                              "WeaponAnimation",
                                              "WeaponBarrel",
                                              "WeaponData",
                                              "MountPoint",
                                              "Projectile",
                                              "ProjectileType",
                                              "ProjectileTrace",
                                              "Constant",
                                              "Material",
                                              "MaterialSource",
                                              "Dust",
                                              "Decal",
                                              "Cammo",
                                              "CammoMaterial",
                                              "CammoModel",
                                              "ExquisiteDef",
                                              "ExquisiteObject",
                                              "GuiDef",
                                              "GuiObject",
                                              "Cursors",
                                              "CursorsColor",
                                              "Component",
                                              "ObjectType",
                                              "Doors",
                                              "Particles",
                                              "Effect",
                                              "Lights",
                                              "Debrises",
                                              "Trees",
                                              "Animation",
                                              "SoundSet"};
const std::vector<std::string> kLinkOrder = {"Entity",
                                             "EntityStyle",
                                             "EntityMountPoint",
                                             "EntityEquipment",
                                             "EntityDust",
                                             "EntityLand",
                                             "EntityDoor",
                                             "EntityContent",
                                             "EntityItemEquip",
                                             "EntityDebug",
                                             "Building",
                                             "BuildingUniPost",
                                             "Characters",
                                             "Damage",
                                             "Shake",
                                             "Perish",
                                             "Collision",
                                             "ImpactSurface",
                                             "HitZone",
                                             "RepairZone",
                                             "Vehicle",
                                             "VehicleTrack",
                                             "AirVehicle",
                                             "NavalVehicle",
                                             "GroundVehicle",
                                             "Camera",
                                             "Island",
                                             "IslandType",
                                             "IslandClimate",
                                             "Achievements",
                                             "GameTipText",
                                             "GameTipPicture",
                                             "Item",
                                             "ItemMountPoint",
                                             "Equipment",
                                             "Weapon",
                                             "WeaponAnimation",
                                             "WeaponBarrel",
                                             "WeaponData",
                                             "MountPoint",
                                             "Projectile",
                                             "ProjectileTrace",
                                             "Dust",
                                             "CammoMaterial",
                                             "CammoModel",
                                             "ExquisiteDef",
                                             "GuiDef",
                                             "Component",
                                             "Doors",
                                             "Effect",
                                             "Debrises",
                                             "Trees"};

class FullSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Fixture = new fullschema::Fixture(fullschema::Build());
        s_Cache = new std::vector<uint8_t>(fullschema::WriteCache(*s_Fixture));
    }
    static void TearDownTestSuite()
    {
        delete s_Fixture;
        delete s_Cache;
    }

    static std::unique_ptr<DataTemplateStore> Load(const std::vector<uint8_t>& cache)
    {
        auto store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kIdentifier);
        EXPECT_EQ(store->Result, 0);
        return store;
    }

    static const fullschema::Table& FixtureTable(const TableInfo& info) { return s_Fixture->Get(info.Name); }

    static fullschema::Fixture* s_Fixture;
    static std::vector<uint8_t>* s_Cache;
};

fullschema::Fixture* FullSchemaTest::s_Fixture = nullptr;
std::vector<uint8_t>* FullSchemaTest::s_Cache = nullptr;

TEST_F(FullSchemaTest, CheckedInFixtureIsWhatTheRulesMake)
{
    std::string cache(s_Cache->begin(), s_Cache->end());
    EXPECT_TRUE(RepositoryFile(fullschema::kCachePath) == cache)
        << fullschema::kCachePath << " is stale; " << kRewrite;
    EXPECT_TRUE(RepositoryFile(fullschema::kSeedPath) == cache)
        << fullschema::kSeedPath << " is stale; " << kRewrite;
}

// The golden file holds every table's query; a change to the description
// shows as a change to this file.
TEST_F(FullSchemaTest, GoldenQueriesAreWhatTheGeneratorEmits)
{
    std::istringstream golden(RepositoryFile(fullschema::kSelectsPath));
    std::string line;
    int i = 0;
    for (; std::getline(golden, line); ++i) {
        ASSERT_LT(i, TemplateListSet::TableCount) << "more lines than tables; " << kRewrite;
        EXPECT_EQ(line, TemplateListSet::Tables[i]->Select) << kRewrite;
    }
    EXPECT_EQ(i, TemplateListSet::TableCount) << kRewrite;
}

// Every list holds the fixture's rows: the real rows in Records, the -1 row
// as the dummy, every column as written. Booleans are written with their set
// bits in one byte of the four (256, 1 << 24) or in all (-1): each is its own
// byte in the record, true whenever any bit is set.
TEST_F(FullSchemaTest, EveryListLoadsEveryColumn)
{
    LogCapture log;
    auto store = Load(*s_Cache);
    int tables = 0, booleans = 0;
    TemplateListSet::ForEachTable([&](auto schema) {
        using Schema = decltype(schema);
        using List = typename Schema::List;
        using Record = typename List::Record;
        const List* list = store.get()->*Schema::Member;
        const fullschema::Table& table = FixtureTable(List::Info);
        SCOPED_TRACE(List::Info.Name);
        ++tables;
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list->GetRecordClassName(), List::Info.RecordClass);
        ASSERT_NE(list->Dummy, nullptr);
        ASSERT_EQ(list->Records.size(), table.RealIds().size());
        ASSERT_GE(list->Records.size(), 2u);

        std::size_t next = 0;
        for (const std::vector<Cell>& row : table.Rows) {
            const Record& record = std::get<int32_t>(row[0]) == -1 ? *list->Dummy : *list->Records[next++];
            for (int c = 0; c < List::Info.ColumnCount; ++c) {
                SCOPED_TRACE(List::Info.ColumnNames[c]);
                VisitColumn(List::Table.Columns[c], record, [&](const auto& field) {
                    using V = std::decay_t<decltype(field)>;
                    const Cell& cell = row[static_cast<std::size_t>(c)];
                    if constexpr (std::is_same_v<V, bool>) {
                        EXPECT_EQ(field, std::get<int32_t>(cell) != 0) << "written as " << std::get<int32_t>(cell);
                        ++booleans;
                    } else {
                        EXPECT_EQ(field, std::get<V>(cell));
                    }
                    return true;
                });
            }
            if (List::Table.TemplateId) {
                EXPECT_EQ(record.*List::Table.TemplateId, record.ID);
            }
            EXPECT_EQ(IsDummyRecord(record), &record == list->Dummy);
        }
    });
    EXPECT_EQ(tables, 88);
    EXPECT_GT(booleans, 100);
    EXPECT_EQ(GetAssertContext().ReportCount(), 0u);
    EXPECT_FALSE(log.Contains("Template table")) << log.Lines.front();
}

// Every reference resolves to the first real row of its ID, else to the
// target's dummy; every back-list and pair list of every record, dummies
// included, holds exactly the rows that name it, in the order of the
// referring list, one entry per row. The dummies are not linked.
TEST_F(FullSchemaTest, EveryReferenceFillsItsBackList)
{
    auto store = Load(*s_Cache);
    const TemplateListSet& lists = *store;

    // (target record, list member) -> the records it should hold
    std::map<std::pair<const void*, std::string>, std::vector<const void*>> expected;
    auto resolve = [](const auto* list, int32_t id) {
        using Record = typename std::remove_pointer_t<decltype(list)>::Record;
        for (const Record* record : list->Records) {
            if (record->ID == id)
                return record;
        }
        return static_cast<const Record*>(list->Dummy);
    };
    int references = 0, pairLists = 0;
    TemplateListSet::ForEachTable([&](auto schema) {
        using Schema = decltype(schema);
        const auto* list = lists.*Schema::Member;
        SCOPED_TRACE(Schema::List::Info.Name);
        Schema::ForEachReference([&](const auto& reference) {
            SCOPED_TRACE(reference.Column);
            ++references;
            for (const auto* record : list->Records) {
                const auto* target = resolve(lists.*reference.List, record->*reference.Id);
                EXPECT_EQ(record->*reference.Pointer, target) << "row " << record->ID;
                expected[{target, reference.BackListName}].push_back(record);
            }
            EXPECT_EQ(list->Dummy->*reference.Pointer, nullptr);
        });
        Schema::ForEachPair([&](const auto& pair) {
            pairLists += 2;
            for (const auto* record : list->Records) {
                const auto* a = resolve(lists.*pair.TargetA, record->*pair.IdA);
                const auto* b = resolve(lists.*pair.TargetB, record->*pair.IdB);
                expected[{a, pair.InAName}].push_back(b);
                expected[{b, pair.InBName}].push_back(a);
            }
        });
    });
    EXPECT_EQ(references, 181);
    EXPECT_EQ(pairLists, 10);

    std::set<std::string> backLists;
    std::size_t entries = 0, checked = 0;
    TemplateListSet::ForEachTable([&](auto schema) {
        using Schema = decltype(schema);
        const auto* list = lists.*Schema::Member;
        std::vector<const typename Schema::List::Record*> records(list->Records.begin(), list->Records.end());
        records.push_back(list->Dummy);
        Schema::ForEachBackList([&](const auto& backList) {
            backLists.insert(std::string(Schema::List::Info.Name) + "." + backList.Member);
            for (const auto* record : records) {
                const auto& actual = record->*backList.List;
                auto want = expected.find({record, backList.Member});
                std::vector<const void*> held(actual.begin(), actual.end());
                EXPECT_EQ(held, want != expected.end() ? want->second : std::vector<const void*>())
                    << Schema::List::Info.Name << " " << record->ID << ": " << backList.Member;
                if (want != expected.end())
                    ++checked;
                entries += held.size();
            }
        });
    });
    EXPECT_EQ(backLists.size(), 191u);
    // Every expected entry has a back-list that held it.
    EXPECT_EQ(checked, expected.size());
    std::size_t all = 0;
    for (const auto& [key, records] : expected)
        all += records.size();
    EXPECT_EQ(entries, all);
}

// The cases that the linking passes must get right, on named rows of the
// fixture: a row names the last real row of each target, the next -1 and the
// next an ID that no table holds; association tables repeat their first pair.
TEST_F(FullSchemaTest, LinkingCases)
{
    auto store = Load(*s_Cache);
    CEntityTemplateList& entities = *store->GetEntityList();
    CCameraTemplateList& cameras = *store->GetCameraList();
    CEntityTemplate* first = entities.Records[0];
    CCameraTemplate* camera = cameras.Records.back();

    // The same camera named in four columns: one entry in each of its lists.
    using Entities = std::vector<CEntityTemplate*>;
    for (const Entities* list : {&camera->EntityByCameraCockpit, &camera->EntityByCameraWeapon,
                                 &camera->EntityByCameraExterior, &camera->EntityByCameraDeath})
        EXPECT_EQ(*list, Entities{first});
    CItemTemplate* item = store->GetItemList()->Records.back();
    EXPECT_EQ(item->EntityByDefaultArmor, Entities{first});
    EXPECT_EQ(item->EntityByDummyItem, Entities{first});

    // -1 and a missing ID both land in the dummy and its back-list.
    EXPECT_EQ(entities.Records[1]->CameraCockpitRef, cameras.Dummy);
    EXPECT_EQ(entities.Records[2]->CameraCockpit, fullschema::DanglingId(0, 4));
    EXPECT_EQ(entities.Records[2]->CameraCockpitRef, cameras.Dummy);
    EXPECT_EQ(cameras.Dummy->EntityByCameraCockpit, (Entities{entities.Records[1], entities.Records[2]}));
    EXPECT_TRUE(IsDummyRecord(*entities.Records[2]->LandRef));

    // Each association table: its first pair twice, once per row, in both
    // records' pair lists; the -1 row and the missing pair pair the dummies
    // twice as well.
    int associations = 0;
    const TemplateListSet& lists = *store;
    TemplateListSet::ForEachTable([&](auto schema) {
        using Schema = decltype(schema);
        Schema::ForEachPair([&](const auto& pair) {
            SCOPED_TRACE(Schema::List::Info.Name);
            ++associations;
            const auto* listA = lists.*pair.TargetA;
            const auto* listB = lists.*pair.TargetB;
            for (bool dummies : {false, true}) {
                const auto* a = dummies ? listA->Dummy : listA->Records.back();
                const auto* b = dummies ? listB->Dummy : listB->Records.back();
                const auto& inA = a->*pair.InA;
                const auto& inB = b->*pair.InB;
                EXPECT_EQ(inA.size(), 2u) << pair.InAName;
                EXPECT_EQ(std::count(inA.begin(), inA.end(), b), 2) << pair.InAName;
                EXPECT_EQ(inB.size(), 2u) << pair.InBName;
                EXPECT_EQ(std::count(inB.begin(), inB.end(), a), 2) << pair.InBName;
            }
        });
    });
    EXPECT_EQ(associations, 5);
}

// Without any dummy row, every lookup of -1 or of a missing ID reports. The
// order of the reports shows the linking order: the store's 52 linking
// steps in order, one pass per reference column in column order, each pass
// over the rows in order, and the pair passes last, looking both IDs up
// again (so an association row without a target reports twice).
TEST_F(FullSchemaTest, LinkingOrderWithoutDummies)
{
    std::vector<std::string> tables;
    for (const TableInfo* table : TemplateListSet::Tables)
        tables.push_back(table->Name);
    EXPECT_EQ(tables, kStoreOrder);
    EXPECT_EQ(TemplateListSet::LinkStepCount, 52);

    fullschema::Fixture bare = *s_Fixture;
    std::vector<std::string> wanted;
    std::vector<std::string> linking; // tables that report, in order
    for (fullschema::Table& table : bare.Tables) {
        std::erase_if(table.Rows, [](const std::vector<Cell>& row) { return std::get<int32_t>(row[0]) == -1; });
    }
    for (const std::string& name : kLinkOrder) {
        const fullschema::Table& table = bare.Get(name);
        auto missing = [&](int column, const std::vector<Cell>& row) {
            int32_t id = std::get<int32_t>(row[static_cast<std::size_t>(column)]);
            const std::vector<int32_t> ids = bare.Tables[static_cast<std::size_t>(table.Targets[column])].RealIds();
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                wanted.push_back("Invalid id " + std::to_string(id) + ", dummy item does not exist!");
        };
        std::vector<int> references;
        for (int c = 0; c < table.Info->ColumnCount; ++c) {
            if (table.Targets[static_cast<std::size_t>(c)] >= 0)
                references.push_back(c);
        }
        for (int c : references) {
            for (const std::vector<Cell>& row : table.Rows)
                missing(c, row);
        }
        if (table.Association) {
            // Every association table pairs its first two references.
            for (const std::vector<Cell>& row : table.Rows) {
                missing(references[0], row);
                missing(references[1], row);
            }
        }
    }

    std::vector<uint8_t> cache = fullschema::WriteCache(bare);
    LogCapture log;
    auto store = Load(cache);
    std::vector<std::string> reports;
    for (const std::string& line : log.Lines) {
        std::size_t at = line.find("Invalid id ");
        if (at != std::string::npos)
            reports.push_back(line.substr(at, line.find(" (", at) - at));
        // A dangling ID names the referring table (and column).
        std::size_t id = line.find("Invalid id 9");
        if (id != std::string::npos) {
            int index = (std::stoi(line.substr(id + 11)) - 900000) / 100;
            if (linking.empty() || linking.back() != kStoreOrder[static_cast<std::size_t>(index)])
                linking.push_back(kStoreOrder[static_cast<std::size_t>(index)]);
        }
    }
    EXPECT_EQ(linking, kLinkOrder);
    EXPECT_EQ(reports, wanted);
    EXPECT_EQ(GetAssertContext().ReportCount(), wanted.size());
}

// The rows that game code reads by their fixed IDs.
TEST_F(FullSchemaTest, FixedIdRowsAreFoundByNumber)
{
    LogCapture log;
    auto store = Load(*s_Cache);
    auto ids = [](int from, int to) {
        std::vector<int> range;
        for (int id = from; id <= to; ++id)
            range.push_back(id);
        return range;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct FixedCase {
        const char* table;
        std::vector<int> ids;
        std::function<const void*(int)> find; // the record of an ID, if it is a real row
    };
    auto real = [](const auto* list) {
        return [list](int id) -> const void* {
            const auto* record = list->GetById(id);
            return record && record->ID == id && !IsDummyRecord(*record) ? record : nullptr;
        };
    };
    const FixedCase cases[] = {
        {"Camera", {2569}, real(store->GetCameraList())},
        {"IslandType", {1, 10807}, real(store->GetIslandTypeList())},
        {"CameraCursor", join(ids(2, 12), {118}), real(store->GetCameraCursorList())},
        {"Projectile", {8013}, real(store->GetProjectileList())},
        {"ItemCategory", {2}, real(store->GetItemCategoryList())},
        {"CursorsColor", join(ids(1, 5), {13606}), real(store->GetCursorsColorList())},
        {"Cursors", join(join(join(ids(1, 4), {3805}), ids(13607, 13613)), join(ids(13714, 13717), {13818})),
         real(store->GetCursorsList())},
    };
    for (const FixedCase& c : cases) {
        for (int id : c.ids)
            EXPECT_NE(c.find(id), nullptr) << c.table << " " << id;
    }
    EXPECT_EQ(GetAssertContext().ReportCount(), 0u);
}

TEST_F(FullSchemaTest, TreeRowOfAModelName)
{
    auto store = Load(*s_Cache);
    const CTreesTemplateList& trees = *store->GetTreesList();
    ASSERT_EQ(trees.Records.size(), 3u); // "palm", "BigPalm", "fir"
    struct TreeCase {
        const char* model;
        const char* row; // the ModelName of the row found; null for none
    };
    const TreeCase cases[] = {
        {"models/trees/BIGPALM", "palm"}, // both rows end it: the first in list order
        {"bigpalm", "palm"},              // "BigPalm" is as long as the name: never itself
        {"Palm", nullptr},                // as long as "palm"
        {"alm", nullptr},                 // shorter than every row
        {"trees/FIR", "fir"},
        {"trees/firs", nullptr}, // the end must match
        {"", nullptr},
    };
    for (const TreeCase& c : cases) {
        const CTreesTemplate* tree = FindTreeByModelName(trees, c.model);
        if (c.row) {
            ASSERT_NE(tree, nullptr) << c.model;
            EXPECT_EQ(tree->ModelName, c.row) << c.model;
        } else {
            EXPECT_EQ(tree, nullptr) << c.model;
        }
    }
}

TEST_F(FullSchemaTest, SideAndStateAccessors)
{
    auto store = Load(*s_Cache);
    const CCammoModelTemplate& model = *store->GetCammoModelList()->Records[0];
    const CComponentTemplate* components[] = {model.PlayerNeutralRef, model.Player1Ref, model.Player2Ref,
                                              model.Player3Ref};
    for (int side = -1; side <= 4; ++side)
        EXPECT_EQ(CammoModelComponent(model, side), side >= 0 && side <= 3 ? components[side] : nullptr) << side;

    const CExquisiteDefTemplate& marker = *store->GetExquisiteDefList()->Records[0];
    const CExquisiteObjectTemplate* objects[] = {marker.EBaseRef, marker.EDestroyedRef, marker.ECarrierRef};
    for (int state = -1; state <= 3; ++state)
        EXPECT_EQ(ExquisiteObjectForState(marker, state), state >= 0 && state <= 2 ? objects[state] : nullptr)
            << state;
    EXPECT_NE(objects[0], nullptr);
}

// The fixture served by the fake database client: the database path reads
// every table with its query into a store equal to the cache's.
FakeDatabaseFactory& ServeFixture(FakeDatabaseFactory& factory, const fullschema::Fixture& fixture)
{
    for (const fullschema::Table& table : fixture.Tables) {
        FakeTable& served = factory.Tables[table.Info->Name];
        for (const std::vector<Cell>& row : table.Rows) {
            FakeRow values;
            for (const Cell& cell : row) {
                std::visit(
                    [&](const auto& value) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>)
                            values.push_back(static_cast<double>(value));
                        else
                            values.push_back(value);
                    },
                    cell);
            }
            served.Rows.push_back(values);
        }
    }
    return factory;
}

TEST_F(FullSchemaTest, StoresFromTheCacheAndTheDatabaseAreEqual)
{
    auto cached = Load(*s_Cache);
    FakeDatabaseFactory factory;
    ServeFixture(factory, *s_Fixture);
    DataTemplateStore database("", nullptr, 0, "");
    ASSERT_EQ(database.Result, 0);
    EXPECT_EQ(factory.Log.Queries.size(), 88u);
    std::string difference;
    EXPECT_TRUE(EqualStores(*cached, database, &difference)) << difference;
    EXPECT_EQ(difference, "");
}

// Each change to a copy of the store is found and named. Every change is
// its own undoing, so the copy is restored for the next.
TEST_F(FullSchemaTest, EqualStoresNamesTheFirstDifference)
{
    auto a = Load(*s_Cache);
    auto b = Load(*s_Cache);
    DataTemplateStore& s = *b;
    CShakeTemplate& shake = *s.GetShakeList()->Records[0];
    float otherPower = shake._1stPower + 1.0f;
    std::vector<CItemTemplate*> fewerItems(s.GetItemList()->Records.begin(), s.GetItemList()->Records.end() - 1);
    CItemTemplate& item = *s.GetItemList()->Records[1];
    std::string otherName = item.Name + " (changed)";
    int32_t otherWeapon = item.Weapon + 1;
    int32_t otherTemplateId = item.TemplateId + 1;
    CEntityTemplate* entity = s.GetEntityList()->Records[0];
    CCameraTemplate* noCamera = s.GetCameraList()->Dummy;
    CCameraTemplate* firstCamera = s.GetCameraList()->Records[0];
    CMaterialTemplate* noMaterial = nullptr;
    CDoorsTemplateList* noDoors = nullptr;

    struct ChangeCase {
        const char* what;
        std::function<void()> change;
        std::string difference;
    };
    const ChangeCase cases[] = {
        {"a float column, named as the query names it", [&] { std::swap(shake._1stPower, otherPower); },
         "table Shake, record 0 (ID 1901): column 1stPower: " + storecompare::ValueText(shake._1stPower) +
             " against " + storecompare::ValueText(otherPower)},
        {"a boolean column", [&] { s.GetItemList()->Records[1]->IsDummy = !s.GetItemList()->Records[1]->IsDummy; },
         "table Item, record 1 (ID 4902): column IsDummy: " +
             storecompare::ValueText(a->GetItemList()->Records[1]->IsDummy) + " against " +
             storecompare::ValueText(!a->GetItemList()->Records[1]->IsDummy)},
        {"a string column", [&] { std::swap(item.Name, otherName); },
         "table Item, record 1 (ID 4902): column Name: " + storecompare::ValueText(item.Name) + " against " +
             storecompare::ValueText(otherName)},
        {"an integer column, its reference left alone", [&] { std::swap(item.Weapon, otherWeapon); },
         "table Item, record 1 (ID 4902): column Weapon: " + storecompare::ValueText(item.Weapon) + " against " +
             storecompare::ValueText(otherWeapon)},
        {"the TemplateId copy of the ID", [&] { std::swap(item.TemplateId, otherTemplateId); },
         "table Item, record 1 (ID 4902): TemplateId: 4902 against 4903"},
        {"a reference to another record", [&] { std::swap(entity->CameraWeaponRef, firstCamera); },
         "table Entity, record 0 (ID 101): reference CameraWeapon: record 2 (ID 3602) against record 0 (ID 2569)"},
        {"a reference to the dummy instead of a row", [&] { std::swap(entity->CameraDeathRef, noCamera); },
         "table Entity, record 0 (ID 101): reference CameraDeath: record 2 (ID 3602) against the dummy (ID -1)"},
        {"the order of a back-list",
         [&] {
             auto& list = s.GetCameraList()->Dummy->EntityByCameraCockpit;
             std::swap(list[0], list[1]);
         },
         "table Camera, the dummy: back-list EntityByCameraCockpit, entry 0: record 1 (ID 102) against record 2 "
         "(ID 103)"},
        {"a record less", [&] { s.GetItemList()->Records.swap(fewerItems); }, "table Item: 3 records against 2"},
        {"no dummy", [&] { std::swap(s.GetMaterialList()->Dummy, noMaterial); },
         "table Material: only the first list has a dummy"},
        {"no list", [&] { std::swap(s.DoorsList, noDoors); },
         "table Doors: the list exists in the first store only"},
    };
    std::string difference;
    ASSERT_TRUE(EqualStores(*a, s, &difference)) << difference;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_FALSE(EqualStores(*a, s, &difference));
        EXPECT_EQ(difference, c.difference);
        c.change();
        EXPECT_TRUE(EqualStores(*a, s, &difference)) << difference;
    }
}

} // namespace
