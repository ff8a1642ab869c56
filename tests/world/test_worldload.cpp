// Loading a world from an entity file: the world keys and their defaults,
// the terrains' obstacle boxes and the terrain search, the terrains' links
// into the tree and their traces, the unloads, and what a failed or refused
// load leaves behind.
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bsp_fixture.h"
#include "entity_fixture.h"
#include "materials/qlr_materialsystem.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bulletworld.h"
#include "world/qlr_entitymanager.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

// Records what Load hands to Create.
class SpyWorld : public World {
public:
    bool Create(CStr name, const AAB& bounds, const Vector3& block, uint flags,
                const Array<BSPCreateObstacleInfo>* obstacles, bool physics) override
    {
        ++creates;
        this->bounds = bounds;
        this->block = block;
        this->flags = flags;
        this->obstacles.clear();
        for (uint i = 0; obstacles && i < obstacles->Count(); ++i)
            this->obstacles.push_back((*obstacles)[i]);
        return World::Create(name, bounds, block, flags, obstacles, physics);
    }
    int creates = 0;
    AAB bounds = AAB(0, 0, 0, 0, 0, 0);
    Vector3 block = Vector3(0, 0, 0);
    uint flags = 0;
    std::vector<BSPCreateObstacleInfo> obstacles;
};

// A physics manager whose worlds refuse the world's collision model, as no
// Bullet world does: the world's answer to a refusal.
class RefusingPhysicsManager : public BulletManager {
public:
    PhysicsWorld* CreatePhysicsWorld(CStr) override
    {
        class Refusing : public BulletWorld {
        public:
            bool InitWorld(PhysicsWorldOwner*, bool, const AAB&) override { return false; }
        };
        return new Refusing();
    }
};

class WorldLoadTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        // The engine's physics manager makes the worlds' physics worlds;
        // terrain bodies take its base material.
        physicsManager.SetCurrent();
        physicsManager.GetBaseMaterials()[0] = physicsManager.CloneMaterial(CStr("material/default"), 0, nullptr);
        engine.physics = &physicsManager;
        world->Release();
        spy = new SpyWorld();
        world = spy;
        world->SetCurrent();
        // The terrain sources' script class.
        ASSERT_TRUE(Load("class _entity\n{\n}\nclass func_terrain extends _entity\n{\n}\n"
                         "class Prop extends _entity\n{\n}\n"))
            << LogText();
        ScriptContext::m_pCurrent = context;
        // The terrains' layers start with the default material.
        terrainMaterials = CreateMaterialSystem(nullptr, nullptr, true);
        terrainMaterials->GetMaterial(CStr(TerrainMaterial::DEFAULT_MATERIAL));
        manager = new EntityManager();
        ASSERT_TRUE(manager->LoadEntityDefinitions(CStr(EntityFixture("worldload.xml").c_str())));
    }
    void TearDown() override
    {
        for (EntityData* d : datas)
            d->Release();
        if (world) {
            world->Cleanup();
            world->Release();
            world = nullptr;
        }
        delete manager;
        terrainMaterials->Release();
        physicsManager.GetBaseMaterials()[0] = nullptr;
        BSPWorldTest::TearDown();
    }
    EntityData* Read(const std::string& text)
    {
        auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(text.size()) + 1));
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = 0;
        auto* data = static_cast<RTEntityData*>(manager->CreateEntityData(CStr("load.ent"), 0));
        EXPECT_TRUE(data->Parse(copy, static_cast<uint>(text.size()), nullptr));
        datas.push_back(data);
        return data;
    }
    static std::string WorldEntity(const std::string& keys) { return "$ent World\n{\n" + keys + "}\n"; }
    // A terrain entity; after Plain, its data file is written into the
    // folder of the world that Named names next.
    std::string TerrainEntity(const char* name, const std::string& keys)
    {
        if (pendingSize)
            pending.emplace_back(name, pendingSize);
        pendingSize = 0;
        return std::string("$ent func_terrain ") + name + "\n{\n" + keys + "}\n";
    }
    // The keys of a square terrain, flat at the height of the coordinates.
    std::string Plain(const char* coords, int size, float scale, int perTile = 1)
    {
        pendingSize = size > 0 && size <= static_cast<int>(Terrain::MAX_SIZE) ? size : 0;
        return std::string(" coords \"") + coords + "\"\n width \"" + std::to_string(size) + "\"\n height \"" +
               std::to_string(size) + "\"\n unitscale \"" + std::to_string(scale) + "\"\n blockspertile \"" +
               std::to_string(perTile) + "\"\n";
    }
    // The name of a world whose folder, in the test's folder, holds the data
    // files of the terrains made since the last world.
    CStr Named(const char* name)
    {
        const std::string directory = scratch / name;
        std::filesystem::create_directories(directory);
        for (const auto& [terrainName, size] : pending) {
            Terrain* t = Terrain::Create(nullptr, TERRAIN_MODE_GAME);
            t->SetName(terrainName.c_str());
            t->SetPath(CStr(directory.c_str()));
            EXPECT_TRUE(t->SetSize(static_cast<uint>(size), static_cast<uint>(size), 0));
            const std::vector<uint16_t> flat(static_cast<size_t>(size + 1) * (size + 1), Terrain::SAMPLE_ZERO);
            EXPECT_TRUE(t->SetHeights(flat.data()));
            EXPECT_TRUE(t->SaveTerrainData());
            Terrain::Release(&t);
        }
        pending.clear();
        names.push_back(directory + ".ent");
        return CStr(names.back().c_str());
    }
    uint TerrainLinks() const
    {
        uint n = 0;
        const BSPModel& m = world->GetModel();
        for (uint i = 0; i < m.GetNumLeafs(); ++i)
            for (uint k = 0; k < m.GetLeaf(i)->objects.Count(); ++k)
                n += m.GetLeaf(i)->objects[k].kind == LOBJ_TERRAIN;
        return n;
    }

    SpyWorld* spy = nullptr;
    BulletManager physicsManager;
    RefusingPhysicsManager refusingManager;

    BulletWorld* Physics() const { return static_cast<BulletWorld*>(world->GetPhysics()); }
    // The Bullet bodies of the world's terrains.
    uint TerrainBodies() const
    {
        uint n = 0;
        for (uint i = 0; i < world->GetTerrainsCount(); ++i) {
            Entity* e = Entity::From(world->GetTerrain(i)->GetEntity());
            PhysicsController* body = e ? e->GetPhysics() : nullptr;
            const btCollisionObjectArray& objects = Physics()->GetBulletWorld()->getCollisionObjectArray();
            for (int k = 0; body && k < objects.size(); ++k)
                n += objects[k] == static_cast<BulletController*>(body)->GetCollisionObject();
        }
        return n;
    }

    EntityManager* manager = nullptr;
    std::vector<EntityData*> datas;
    MaterialSystem* terrainMaterials = nullptr;
    TempFolder scratch;
    std::vector<std::pair<std::string, int>> pending;
    int pendingSize = 0;
    std::deque<std::string> names;
};

TEST_F(WorldLoadTest, WorldKeysAndTheirDefaults)
{
    struct Case {
        const char* what;
        std::string keys;
        AAB bounds;
        Vector3 block;
    };
    const float D = World::DEFAULT_EXTENT;
    const Case cases[] = {
        {"no bounds", "", AAB(-D, -D, -D, D, D, D), Vector3(204800, 204800, 819200)},
        {"small world", " _bounds \"0 0 0 100 100 100\"\n", AAB(0, 0, 0, 100, 100, 100), Vector3(64, 64, 64)},
        {"block size", " _bounds \"0 0 0 6400 6400 800\"\n blocksize \"128 256 100\"\n",
         AAB(0, 0, 0, 6400, 6400, 800), Vector3(128, 256, 100)},
        // Unusable values: default bounds; a block below 64 is raised.
        {"nan bounds", " _bounds \"0 0 nan 100 100 100\"\n", AAB(-D, -D, -D, D, D, D),
         Vector3(204800, 204800, 819200)},
        {"five values", " _bounds \"0 0 0 100 100\"\n", AAB(-D, -D, -D, D, D, D), Vector3(204800, 204800, 819200)},
        {"inverted", " _bounds \"0 0 0 -100 100 100\"\n", AAB(-D, -D, -D, D, D, D), Vector3(204800, 204800, 819200)},
        {"tiny block", " _bounds \"0 0 0 6400 6400 800\"\n blocksize \"0 -5 1\"\n", AAB(0, 0, 0, 6400, 6400, 800),
         Vector3(64, 64, 64)},
    };
    for (const Case& c : cases) {
        SpyWorld* w = new SpyWorld();
        LogCapture log;
        EXPECT_TRUE(w->Load(CStr("keys"), Read(WorldEntity(c.keys)), false)) << c.what;
        EXPECT_EQ(w->creates, 1) << c.what;
        EXPECT_EQ(w->bounds.min, c.bounds.min) << c.what;
        EXPECT_EQ(w->bounds.max, c.bounds.max) << c.what;
        EXPECT_EQ(w->block, c.block) << c.what;
        EXPECT_EQ(w->flags, (3u << 24) | 15u) << c.what;
        EXPECT_EQ(w->GetBoundBox().max, c.bounds.max) << c.what;
        const bool badBounds = std::string(c.what).find("bounds") != std::string::npos ||
                               std::string(c.what) == "five values" || std::string(c.what) == "inverted";
        bool logged = false;
        for (const std::string& line : log.lines)
            logged |= line.rfind("4 World 'keys': \"_bounds\"", 0) == 0;
        EXPECT_EQ(logged, badBounds && std::string(c.what) != "no bounds") << c.what;
        EXPECT_FALSE(w->IsLocked());
        EXPECT_FALSE(w->IsRenderDisabled());
        w->Cleanup();
        w->Release();
    }
    world->SetCurrent();
}

TEST_F(WorldLoadTest, TerrainObstaclesAndTheLastTerrainIsFound)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n blocksize \"100 100 100\"\n") +
                             TerrainEntity("t1", Plain("0 0 5", 256, 2)) +
                             TerrainEntity("t2", Plain("-3000 -3000 0", 64, 1));
    ASSERT_TRUE(world->Load(Named("land"), Read(text), false));
    // The terrain right at the end, after another, is found too.
    ASSERT_EQ(spy->obstacles.size(), 2u);
    const BSPCreateObstacleInfo& o = spy->obstacles[0];
    EXPECT_EQ(o.innerMin, Vector3(0, 0, -1000));
    EXPECT_EQ(o.innerMax, Vector3(512, 512, 1000));
    EXPECT_EQ(o.innerLimit, Vector3(64, 64, 65536));
    EXPECT_EQ(o.outerMin, Vector3(-32000, -32000, -1000));
    EXPECT_EQ(o.outerMax, Vector3(32512, 16512, 1000));
    EXPECT_EQ(o.outerLimit, Vector3(32000, 32000, 65536));
    // With terrains the block size is fixed and x-y widened, z kept.
    EXPECT_EQ(spy->block, Vector3(3276800, 3276800, 3276800));
    EXPECT_EQ(spy->bounds.min, Vector3(-3276800, -3276800, -1000));
    EXPECT_EQ(spy->bounds.max, Vector3(3276800, 3276800, 1000));
    EXPECT_EQ(spy->flags, (2u << 24) | 15u);

    ASSERT_EQ(world->GetTerrainsCount(), 2u);
    Terrain* t1 = world->GetTerrain(0);
    EXPECT_EQ(t1->GetBoundingBox().max, Vector3(512, 512, 5));
    EXPECT_EQ(t1->GetBlockCountX(), 8u);
    ASSERT_NE(t1->GetEntity(), nullptr);
    EXPECT_STREQ(Entity::From(t1->GetEntity())->GetClass()->GetName(), "func_terrain");
    EXPECT_GT(TerrainLinks(), 0u);
    // The terrain entities are made once, by the terrain load.
    EXPECT_EQ(world->GetNumEntities(), 2u);
}

// A loaded terrain is its entity's visual object: deleting the entity takes
// the terrain out of the world and destroys it; a world unloaded first
// destroys its terrains and leaves their entities an empty instance. The
// sanitizer sees a leak or a second free on either path.
TEST_F(WorldLoadTest, ATerrainGoesWithItsEntityOrWithTheWorld)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n") +
                             TerrainEntity("t1", Plain("0 0 5", 64, 2)) + TerrainEntity("t2", Plain("200 0 0", 32, 1));
    for (const bool entityFirst : {true, false}) {
        ASSERT_TRUE(world->Load(Named("own"), Read(text), true));
        ASSERT_EQ(world->GetTerrainsCount(), 2u);
        Terrain* t1 = world->GetTerrain(0);
        Terrain* t2 = world->GetTerrain(1);
        Entity* e1 = Entity::From(t1->GetEntity());
        Entity* e2 = Entity::From(t2->GetEntity());
        ASSERT_NE(e1, nullptr);
        ASSERT_NE(e2, nullptr);
        ASSERT_NE(e1->GetInstance(), nullptr);
        ASSERT_NE(identity::SerialOf(t1), 0u);
        EXPECT_EQ(identity::SerialOf(e1->GetInstance()->GetVObject()), identity::SerialOf(t1));
        // The list's reference and the instance's.
        EXPECT_EQ(t1->RefCount(), 2);
        EXPECT_EQ(TerrainBodies(), 2u);
        if (entityFirst) {
            e1->Delete();
            world->FreeDeletedEntities();
            ASSERT_EQ(world->GetTerrainsCount(), 1u);
            EXPECT_EQ(identity::SerialOf(world->GetTerrain(0)), identity::SerialOf(t2));
            EXPECT_EQ(TerrainBodies(), 1u);
            EXPECT_EQ(identity::SerialOf(e2->GetInstance()->GetVObject()), identity::SerialOf(t2));
        } else {
            world->Unload();
            EXPECT_EQ(world->GetTerrainsCount(), 0u);
            EXPECT_EQ(TerrainLinks(), 0u);
            // The entities stay, their instances without an object.
            ASSERT_NE(e2->GetInstance(), nullptr);
            EXPECT_EQ(e2->GetInstance()->GetVObject(), nullptr);
        }
        world->Cleanup();
        EXPECT_EQ(world->GetTerrainsCount(), 0u) << entityFirst;
        // A fresh world for the next round (a world loads terrains once).
        world->Release();
        spy = new SpyWorld();
        world = spy;
        world->SetCurrent();
    }
}

TEST_F(WorldLoadTest, BadTerrainSizesAreSkippedWithALine)
{
    const std::string text = WorldEntity("") + TerrainEntity("zero", Plain("0 0 0", 0, 2)) +
                             TerrainEntity("nanscale", " coords \"0 0 0\"\n width \"32\"\n height \"32\"\n"
                                                       " unitscale \"nan\"\n blockspertile \"1\"\n") +
                             TerrainEntity("huge", Plain("0 0 0", 1 << 30, 1)) +
                             TerrainEntity("good", Plain("100 100 0", 32, 1)) + "$ent Box crate\n{\n}\n";
    LogCapture log;
    ASSERT_TRUE(world->Load(Named("bad"), Read(text), false));
    EXPECT_EQ(spy->obstacles.size(), 1u);
    ASSERT_EQ(world->GetTerrainsCount(), 1u);
    EXPECT_STREQ(world->GetTerrain(0)->GetName().cstr(), "good");
    // Sizes the world's tree cannot take are passed over before loading.
    uint skipped = 0;
    for (const std::string& line : log.lines)
        skipped += line.rfind("4 Terrain '", 0) == 0 && line.find("skipped") != std::string::npos;
    EXPECT_EQ(skipped, 3u);
}

// Terrains read their description from their keys and their heights from
// the data file in the world's folder: blocks per tile and the height scale
// as given, the raw zero taken off the coordinates' z; the older XML file in
// the same folder stands in for keys that describe no terrain.
TEST_F(WorldLoadTest, TerrainsAreLoadedFromTheirKeysAndFiles)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n") +
                             TerrainEntity("tiled", Plain("10 20 30", 128, 1, 2) + " heightscale \"2\"\n") +
                             TerrainEntity("older", Plain("300 300 0", 64, 1, 0)) +
                             TerrainEntity("nofile", " width \"64\"\n height \"64\"\n unitscale \"1\"\n"
                                                     " blockspertile \"1\"\n");
    const CStr name = Named("keys");
    const std::string folder = scratch / "keys";
    std::ofstream(folder + "/older.xml")
        << "<Terrain><Info Width=\"64\" Height=\"64\" UnitScale=\"1\" Position=\"5 6 7\"/></Terrain>";
    LogCapture log;
    ASSERT_TRUE(world->Load(name, Read(text), false));
    ASSERT_EQ(world->GetTerrainsCount(), 2u);
    Terrain* t = world->GetTerrain(0);
    EXPECT_STREQ(t->GetName().cstr(), "tiled");
    EXPECT_STREQ(t->GetPath().cstr(), folder.c_str());
    EXPECT_EQ(t->GetBlocksPerTile(), 2u);
    EXPECT_EQ(t->GetTilesCount(), 4u);
    EXPECT_EQ(t->GetHeightScale(), 2.0f);
    EXPECT_TRUE(t->IsReady());
    EXPECT_FALSE(t->IsOldDesc());
    EXPECT_EQ(t->GetTranslation(), Vector3(10, 20, -32738));
    ASSERT_NE(t->GetEntity(), nullptr);
    Terrain* old = world->GetTerrain(1);
    EXPECT_TRUE(old->IsOldDesc());
    // The entity's coordinates win over the older file's position.
    EXPECT_EQ(old->GetTranslation(), Vector3(300, 300, -32768));
    uint fallbacks = 0;
    uint missing = 0;
    for (const std::string& line : log.lines) {
        fallbacks += line == "0 Terrain FATAL : description of older was not correctly loaded, using old one...";
        missing += line == "4 Terrain nofile FATAL - cannot load terrain data";
    }
    EXPECT_EQ(fallbacks, 1u);
    EXPECT_EQ(missing, 1u);
}

TEST_F(WorldLoadTest, FailuresUndoTheLocks)
{
    LogCapture log;
    // No world entity: the name and the level data change, nothing else.
    EXPECT_FALSE(world->Load(CStr("empty"), Read("$ent Box crate\n{\n}\n"), false));
    EXPECT_EQ(log.lines.back(), "4 Entity file of World 'empty' do not contain world entity!");
    EXPECT_EQ(std::string(world->GetName().cstr()), "empty");
    EXPECT_EQ(world->GetRootNode(), nullptr);
    EXPECT_FALSE(world->IsLocked());
    EXPECT_FALSE(world->IsRenderDisabled());

    // No entity file and no tree: the world entity is missing.
    EXPECT_FALSE(world->Load(CStr("none"), nullptr, false));
    EXPECT_EQ(log.lines.back(), "4 Can't found world entity");
    EXPECT_FALSE(world->IsLocked());
    EXPECT_FALSE(world->IsRenderDisabled());
}

// The entities of the file stand at their "coords"; without the key, or
// with a position that is not finite, at the origin.
TEST_F(WorldLoadTest, EntitiesStandAtTheirCoords)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n") +
                             "$ent Prop placed\n{\n coords \"300 -80 40\"\n}\n"
                             "$ent Prop plain\n{\n}\n"
                             "$ent Prop broken\n{\n coords \"nan 1 2\"\n}\n";
    ASSERT_TRUE(world->Load(CStr("coords"), Read(text), false)) << LogText();
    struct Case {
        const char* name;
        Vector3 origin;
    };
    const Case cases[] = {{"placed", Vector3(300, -80, 40)}, {"plain", Vector3(0, 0, 0)}, {"broken", Vector3(0, 0, 0)}};
    // The entities in the order the file gives them.
    Entity* e = world->GetNextEntity(nullptr, context->FindClass("Prop"));
    for (const Case& c : cases) {
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->GetOrigin(), c.origin) << c.name;
        e = world->GetNextEntity(e, context->FindClass("Prop"));
    }
    EXPECT_EQ(e, nullptr);
}

TEST_F(WorldLoadTest, ReloadKeepsTheTreeAndLoadsNoTerrain)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n") +
                             TerrainEntity("t1", Plain("0 0 0", 64, 1));
    ASSERT_TRUE(world->Load(Named("first"), Read(text), true));
    ASSERT_NE(world->GetPhysics(), nullptr);
    EXPECT_EQ(identity::SerialOf(Physics()->GetWorld()), identity::SerialOf(world));
    EXPECT_EQ(TerrainBodies(), 1u);
    EXPECT_EQ(Physics()->GetBulletWorld()->getNumCollisionObjects(), 1);
    const PhysicsWorld* physics = world->GetPhysics();
    const _WNode* root = world->GetRootNode();
    ASSERT_TRUE(world->Load(CStr("again"), Read(text), true));
    EXPECT_EQ(spy->creates, 1);
    EXPECT_TRUE(IsSameNode(world->GetRootNode(), root));
    // The physics world kept: a gravity set through the world's is read in it.
    ASSERT_NE(world->GetPhysics(), nullptr);
    auto* kept = const_cast<PhysicsWorld*>(physics);
    const Vector3 gravity = kept->GetGravity();
    world->GetPhysics()->SetGravity(gravity + Vector3(0, 0, 1));
    EXPECT_EQ(kept->GetGravity(), gravity + Vector3(0, 0, 1));
    kept->SetGravity(gravity);
    EXPECT_EQ(world->GetTerrainsCount(), 1u);
    EXPECT_EQ(TerrainBodies(), 1u);
    EXPECT_EQ(Physics()->GetBulletWorld()->getNumCollisionObjects(), 1);
    // Only the tree: no entity file on a built world succeeds.
    EXPECT_TRUE(world->Load(CStr("tree"), nullptr, false));
    EXPECT_EQ(spy->creates, 1);
}

TEST_F(WorldLoadTest, UnloadingTerrainsLeavesOtherLinks)
{
    const std::string text = WorldEntity("") + TerrainEntity("a", Plain("0 0 0", 64, 1)) +
                             TerrainEntity("b", Plain("200 0 0", 64, 1)) +
                             TerrainEntity("c", Plain("400 0 0", 64, 1));
    ASSERT_TRUE(world->Load(Named("links"), Read(text), false));
    Matrix43 m(true);
    m.m[3] = Vector3(32, 32, 0);
    WorldOccluder* occluder = world->AddOccluder(m, AAB(-8, -8, -8, 8, 8, 8));
    auto occluderLinks = [&] {
        uint n = 0;
        for (uint i = 0; i < world->GetModel().GetNumLeafs(); ++i)
            n += world->GetModel().GetLeaf(i)->FindObject(occluder) >= 0;
        return n;
    };
    ASSERT_GT(occluderLinks(), 0u);

    // UnloadTerrain moves the last entry into the hole and unlinks it.
    Terrain* a = world->GetTerrain(0);
    Terrain* c = world->GetTerrain(2);
    const uint before = TerrainLinks();
    world->UnloadTerrain(a);
    EXPECT_EQ(world->GetTerrainsCount(), 2u);
    ASSERT_NE(identity::SerialOf(c), 0u);
    EXPECT_EQ(identity::SerialOf(world->GetTerrain(0)), identity::SerialOf(c));
    EXPECT_LT(TerrainLinks(), before);
    // A terrain not in the list changes nothing.
    Terrain* stray = Terrain::Create(world, TERRAIN_MODE_GAME);
    world->UnloadTerrain(stray);
    Terrain::Release(&stray);
    EXPECT_EQ(world->GetTerrainsCount(), 2u);

    // Built again, the tree takes the terrains kept in the list.
    world->RemoveOccluder(occluder);
    world->Create(CStr("links"), AAB(-1024, -1024, -64, 1024, 1024, 64), Vector3(64, 64, 64), (2u << 24) | 15u,
                  nullptr, 0, false);
    EXPECT_GT(TerrainLinks(), 0u);
    occluder = world->AddOccluder(m, AAB(-8, -8, -8, 8, 8, 8));
    const uint occluders = occluderLinks();
    ASSERT_GT(occluders, 0u);

    world->UnloadTerrains();
    EXPECT_EQ(world->GetTerrainsCount(), 0u);
    EXPECT_EQ(TerrainLinks(), 0u);
    EXPECT_EQ(occluderLinks(), occluders);
    world->RemoveOccluder(occluder);
}

// The terrain's body belongs to its entity, which stays when the world
// unloads the terrain: the body no longer reads the terrain, so queries,
// rays and steps meet nothing there instead of freed memory.
TEST_F(WorldLoadTest, AnUnloadedTerrainIsNoLongerReadByItsBody)
{
    const std::string text = WorldEntity(" _bounds \"-4000 -4000 -1000 4000 4000 1000\"\n") +
                             TerrainEntity("t1", Plain("0 0 0", 64, 32));
    ASSERT_TRUE(world->Load(Named("ground"), Read(text), true));
    ASSERT_EQ(TerrainBodies(), 1u);
    Terrain* terrain = world->GetTerrain(0);
    Entity* ground = Entity::From(terrain->GetEntity());
    btCollisionObject* body = static_cast<BulletController*>(ground->GetPhysics())->GetCollisionObject();
    auto* shape = static_cast<BulletTerrainShape*>(body->getCollisionShape());
    struct Count : btTriangleCallback {
        int n = 0;
        void processTriangle(btVector3*, int, int) override { ++n; }
    };
    auto meets = [&] {
        Count triangles;
        shape->processAllTriangles(&triangles, btVector3(0, 0, -1), btVector3(2, 2, 1));
        btCollisionWorld::ClosestRayResultCallback ray(btVector3(1.5f, 1.5f, 1), btVector3(1.5f, 1.5f, -1));
        Physics()->GetBulletWorld()->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        btVector3 normal;
        int record = 0;
        const float fraction = shape->RayQuery(body, btVector3(1.5f, 1.5f, 1), btVector3(1.5f, 1.5f, -1), normal,
                                               record);
        return std::to_string(triangles.n) + " " + (ray.hasHit() ? "hit" : "miss") + " " +
               (fraction >= 0.0f ? "hit" : "miss");
    };
    EXPECT_EQ(meets(), "18 hit hit");

    world->UnloadTerrain(terrain);
    // The ground keeps its body: an index set in it is read through the
    // ground's.
    btCollisionObject* now =
        ground->GetPhysics() ? static_cast<BulletController*>(ground->GetPhysics())->GetCollisionObject() : nullptr;
    ASSERT_NE(now, nullptr);
    const int index = body->getUserIndex3();
    body->setUserIndex3(~now->getUserIndex3());
    const bool kept = now->getUserIndex3() == body->getUserIndex3();
    body->setUserIndex3(index);
    ASSERT_TRUE(kept);
    EXPECT_EQ(meets(), "0 miss miss");
    // A box falling onto where the ground was passes through.
    Entity* box = NewBox("box", 0);
    ASSERT_NE(box, nullptr);
    Matrix43 m(true);
    m.m[3] = Vector3(48, 48, 16);
    box->ISetMatrix(m);
    PhysicsGeomDef def;
    def.geometry = Physics()->CreateBoxGeom(Vector3(16, 16, 16));
    def.material = physicsManager.GetBaseMaterials()[0];
    ASSERT_NE(Physics()->CreateDynamicBody(box, Vector3(0, 0, 0), &def, 1, 1.0f, ~0u), nullptr);
    for (int i = 0; i < 60; ++i)
        Physics()->Advance(1.0f / 60.0f);
    EXPECT_LT(box->IGetMatrix().m[3].z, -64.0f);
    Physics()->DestroyBody(box);
}

TEST_F(WorldLoadTest, TerrainsInTraces)
{
    const std::string text = WorldEntity(" _bounds \"-1000 -1000 -1000 1000 1000 1000\"\n") +
                             TerrainEntity("ground", Plain("0 0 10", 64, 4));
    ASSERT_TRUE(world->Load(Named("ground"), Read(text), false));
    ASSERT_EQ(world->GetTerrainsCount(), 1u);
    Terrain* ground = world->GetTerrain(0);
    Entity::From(ground->GetEntity())->SetFlags(TFL_SOLID);

    // A line through the ground is blocked; one above it is clear.
    EXPECT_FALSE(world->TraceLine(nullptr, Vector3(100, 100, 50), Vector3(100, 100, -50), TRACE_WORLD | TRACE_ENTS,
                                  nullptr, nullptr, 0));
    EXPECT_TRUE(world->TraceLine(nullptr, Vector3(100, 100, 50), Vector3(200, 100, 50), TRACE_WORLD, nullptr,
                                 nullptr, 0));
    EXPECT_TRUE(world->TraceLine(nullptr, Vector3(100, 100, 50), Vector3(100, 100, -50), TRACE_ENTS, nullptr,
                                 nullptr, 0));

    // A moving point stops at the ground; the contact takes the terrain's
    // entity and keeps the bone.
    MTrace t;
    t.flags = TRACE_WORLD;
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(100, 100, 50), Vector3(100, 100, -30), &t));
    EXPECT_NEAR(t.fraction, 0.5f, 0.001f);
    EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(Entity::From(ground->GetEntity())));
    EXPECT_EQ(t.contents, C_SOLID);
    EXPECT_EQ(t.bone, -1);
    EXPECT_EQ(t.plane.normal, Vector3(0, 0, 1));

    // A box resting into the ground is not free; above it, it is.
    MTrace low, high;
    low.flags = high.flags = TRACE_ENTS;
    EXPECT_FALSE(world->TraceBox(nullptr, Vector3(100, 100, 12), AAB(-4, -4, -4, 4, 4, 4), &low));
    EXPECT_EQ(low.fraction, 0.0f);
    EXPECT_EQ(identity::SerialOf(low.hitEntity), identity::SerialOf(Entity::From(ground->GetEntity())));
    EXPECT_TRUE(world->TraceBox(nullptr, Vector3(100, 100, 30), AAB(-4, -4, -4, 4, 4, 4), &high));

    // A slanted move walks the ground's triangles and stops just in front of
    // it; a slanted line through it is blocked.
    MTrace slant;
    slant.flags = TRACE_WORLD;
    world->TraceMove(nullptr, Vector3(100, 100, 50), Vector3(140, 100, -30), &slant);
    EXPECT_GT(slant.fraction, 0.49f);
    EXPECT_LT(slant.fraction, 0.5f);
    EXPECT_NEAR(slant.plane.normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(identity::SerialOf(slant.hitEntity), identity::SerialOf(Entity::From(ground->GetEntity())));
    EXPECT_FALSE(world->TraceLine(nullptr, Vector3(100, 100, 50), Vector3(140, 120, -30), TRACE_WORLD, nullptr,
                                  nullptr, 0));
}

TEST_F(WorldLoadTest, UnloadFreesTheTreeAndTheWorldAnswersWithoutIt)
{
    const std::string text = WorldEntity("") + TerrainEntity("t", Plain("0 0 0", 64, 1)) + "$ent Box crate\n{\n}\n";
    ASSERT_TRUE(world->Load(Named("gone"), Read(text), true));
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), 16);
    // The terrain's body lives in the physics world and goes with it.
    ASSERT_EQ(world->GetTerrainsCount(), 1u);
    Entity* ground = Entity::From(world->GetTerrain(0)->GetEntity());
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->GetPhysics(), nullptr);
    world->Unload();
    EXPECT_EQ(ground->GetPhysics(), nullptr);
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_LEVELDATA), 0);
    EXPECT_EQ(world->GetRootNode(), nullptr);
    EXPECT_EQ(world->GetModel().GetNumModels(), 0u);
    EXPECT_EQ(world->GetTerrainsCount(), 0u);
    EXPECT_EQ(world->GetPhysics(), nullptr);
    MTrace t;
    t.flags = TRACE_ENTS | TRACE_WORLD;
    EXPECT_FALSE(world->TraceMove(nullptr, Vector3(0, 0, 0), Vector3(10, 10, 10), &t));
    world->UnloadTerrains();
    world->Unload();
}

TEST_F(WorldLoadTest, RefusedCollisionWorldIsFatal)
{
    engine.physics = &refusingManager;
    LogCapture log;
    world->Load(CStr("refused"), Read(WorldEntity("")), true);
    bool fatal = false;
    for (const std::string& line : log.lines)
        fatal |= line == "-1 Can't create world collision model";
    EXPECT_TRUE(fatal);
}

} // namespace
} // namespace qlr_test
