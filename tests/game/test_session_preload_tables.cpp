// The session's preload tables over a recording resource manager: the
// particle and exquisite-object preloads, the damage effects with their
// sound sets, the sprites, the impact particles and the bone indices, in
// the order the session's start asks for them and its end lets them go.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "models/qlr_animationsystem.h"
#include "resources/qlr_vobjectresource.h"
#include "sound/qlr_xsoundset.h"
#include "support/resource_fixture.h"
#include "template_cache.h"

namespace {

constexpr const char* kPreloadCacheId = "session-preloads";

// What the doubles below were asked, in order: "disable", "enable",
// "get <name> <flags>", "release <name>", "release set <name>".
using PreloadCallLog = std::vector<std::string>;

// An object handed out by the recording manager: not the manager's, so its
// last reference destroys it.
class RecordedPreloadObject : public qlr::VObjectResource {
public:
    RecordedPreloadObject(std::string name, PreloadCallLog& log, int& live)
        : m_name(std::move(name)), m_log(log), m_live(live)
    {
        ++m_live;
    }
    ~RecordedPreloadObject() override
    {
        --m_live;
        m_log.push_back("release " + m_name);
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    PreloadCallLog& m_log;
    int& m_live;
};

class RecordedPreloadSoundset : public qlr::XSoundset {
public:
    RecordedPreloadSoundset(std::string name, PreloadCallLog& log, int& live)
        : qlr::XSoundset(nullptr, nullptr), m_name(std::move(name)), m_log(log), m_live(live)
    {
        ++m_live;
    }
    ~RecordedPreloadSoundset() override
    {
        --m_live;
        m_log.push_back("release set " + m_name);
    }

private:
    std::string m_name;
    PreloadCallLog& m_log;
    int& m_live;
};

// Records the loads and hands out a new object for every name but the
// missing ones.
class RecordingPreloadResources : public qlr::IResourceManager {
public:
    qlr::VObjectResource* GetVObject(qlr::CStr name, qlr::uint flags) override
    {
        const std::string text = name.cstr() ? name.cstr() : "";
        log.push_back("get " + text + " " + std::to_string(flags));
        return missing.count(text) ? nullptr : new RecordedPreloadObject(text, log, live);
    }
    void DisableLoad() override
    {
        log.push_back("disable");
        qlr::IResourceManager::DisableLoad();
    }
    void EnableLoad() override
    {
        log.push_back("enable");
        qlr::IResourceManager::EnableLoad();
    }

    PreloadCallLog log;
    std::set<std::string> missing;
    int live = 0;
};

// The sprites of the session, in the order they are asked for.
const std::vector<std::string> kSessionSpriteNames = {
    "sprites/raindrops/drop1.spr",
    "sprites/raindrops/drop2.spr",
    "sprites/raindrops/drop3.spr",
    "sprites/raindrops/drop4.spr",
    "sprites/raindrops/drop5.spr",
    "sprites/raindrops/frost1.spr",
    "sprites/raindrops/frost2.spr",
    "sprites/raindrops/frost3.spr",
    "sprites/raindrops/frost4.spr",
    "sprites/raindrops/frost5.spr",
    "sprites/raindrops/dust1.spr",
    "sprites/raindrops/dust2.spr",
    "sprites/raindrops/dust3.spr",
    "sprites/raindrops/dust4.spr",
    "sprites/raindrops/dust5.spr",
    "sprites/raindrops/frostedgeLB_up.spr",
    "sprites/raindrops/frostedgeLB_center.spr",
    "sprites/raindrops/frostedgeLB_right.spr",
    "sprites/raindrops/frostedgeRB_up.spr",
    "sprites/raindrops/frostedgeRB_center.spr",
    "sprites/raindrops/frostedgeRB_right.spr",
    "sprites/raindrops/frostedgeRU_up.spr",
    "sprites/raindrops/frostedgeRU_center.spr",
    "sprites/raindrops/frostedgeRU_right.spr",
    "sprites/raindrops/frostedgeLU_up.spr",
    "sprites/raindrops/frostedgeLU_center.spr",
    "sprites/raindrops/frostedgeLU_right.spr",
    "sprites/raindrops/dustedgeLB_up.spr",
    "sprites/raindrops/dustedgeLB_center.spr",
    "sprites/raindrops/dustedgeLB_right.spr",
    "sprites/raindrops/dustedgeRB_up.spr",
    "sprites/raindrops/dustedgeRB_center.spr",
    "sprites/raindrops/dustedgeRB_right.spr",
    "sprites/raindrops/dustedgeRU_up.spr",
    "sprites/raindrops/dustedgeRU_center.spr",
    "sprites/raindrops/dustedgeRU_right.spr",
    "sprites/raindrops/dustedgeLU_up.spr",
    "sprites/raindrops/dustedgeLU_center.spr",
    "sprites/raindrops/dustedgeLU_right.spr",
    "sprites/raindrops/broken_window_ca.spr",
    "sprites/raindrops/broken_window_rf.spr",
};

// The store of the tests: particles 31 (preloaded) and 32, exquisite
// objects 51 and 52 (preloaded), entity 617 with two damage rows (the first
// with a sound set and out-of-range levels, the second with a hit zone and
// the dummy sound set), entities 618 and 619 without damage rows, and
// impact surfaces naming particle 31 twice, 32 once and the dummy row.
class PreloadTablesTest : public resource_fixture::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        resources = new RecordingPreloadResources();
        resources->SetCurrent();
        cache = TemplateCache(
            {{"Particles", {{31, {{"Preload", 1.0f}}}, {32, {}}}},
             {"ExquisiteObject", {{51, {}}, {52, {{"Preload", 1.0f}}}}},
             {"Entity", {{617, {}}, {618, {}}, {619, {}}}},
             {"SoundSet", {{40, {}}}},
             {"Damage",
              {{1, {{"EntityType", 617}, {"SoundSet", 40}, {"DmgFire", 150.0f}, {"DmgSmoke", -5.0f}}},
               {2, {{"EntityType", 617}, {"DmgFire", 25.0f}, {"DmgSmoke", 60.0f}}}}},
             {"HitZone", {{7, {{"Damage", 2}}}, {8, {{"Damage", 2}}}}},
             {"ImpactSurface",
              {{1, {{"Particle", 31}}}, {2, {{"Particle", 31}}}, {3, {{"Particle", 32}}}, {4, {}}}}},
            kPreloadCacheId,
            {{"Particles", {{31, {{"Object", "particles/fire.ptc"}}}, {32, {{"Object", "particles/smoke.ptc"}}}}},
             {"ExquisiteObject", {{51, {{"Object", "models/island.xob"}}}, {52, {{"Object", "models/base.xob"}}}}},
             {"SoundSet", {{40, {{"SetName", "sounds/fire.sset"}}}}}});
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kPreloadCacheId);
        ASSERT_EQ(store->Result, 0);
    }
    void TearDown() override
    {
        tables.reset();
        delete resources;
        ResourceTest::TearDown();
    }
    SessionTables::SoundSetLoader Loader()
    {
        return [this](const char* name) -> qlr::XSoundset* {
            resources->log.push_back(std::string("load set ") + name);
            return new RecordedPreloadSoundset(name, resources->log, liveSets);
        };
    }
    // The log from its first line that starts with the text on.
    PreloadCallLog From(const std::string& first) const
    {
        const PreloadCallLog& log = resources->log;
        auto it = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
        return PreloadCallLog(it, log.end());
    }
    size_t Position(const std::string& line) const
    {
        const PreloadCallLog& log = resources->log;
        return size_t(std::find(log.begin(), log.end(), line) - log.begin());
    }

    RecordingPreloadResources* resources = nullptr;
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    std::unique_ptr<SessionTables> tables = std::make_unique<SessionTables>();
    int liveSets = 0;
};

TEST_F(PreloadTablesTest, TheSessionsStartAsksForEveryTablesObjectsInOrderWithLoadingHeld)
{
    tables->PreloadSession(store.get(), Loader());
    const PreloadCallLog& log = resources->log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "disable");
    EXPECT_EQ(log.back(), "enable");
    EXPECT_EQ(std::count(log.begin(), log.end(), "disable"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enable"), 1);

    // Preloaded rows at once and in the background; then the damage rows'
    // sound set, the sprites, and the impact particles (each once).
    const size_t particle = Position("get particles/fire.ptc 1");
    const size_t exquisite = Position("get models/base.xob 1");
    const size_t soundSet = Position("load set sounds/fire.sset");
    const size_t sprites = Position("get " + kSessionSpriteNames.front() + " 3");
    EXPECT_LT(particle, exquisite);
    EXPECT_LT(exquisite, soundSet);
    EXPECT_LT(soundSet, sprites);
    ASSERT_LE(sprites + kSessionSpriteNames.size(), log.size());
    PreloadCallLog spriteGets(log.begin() + std::ptrdiff_t(sprites),
                              log.begin() + std::ptrdiff_t(sprites + kSessionSpriteNames.size()));
    PreloadCallLog expected;
    for (const std::string& name : kSessionSpriteNames)
        expected.push_back("get " + name + " 3"); // in the background, quietly
    EXPECT_EQ(spriteGets, expected);
    EXPECT_EQ(PreloadCallLog(log.begin() + std::ptrdiff_t(sprites + kSessionSpriteNames.size()), log.end()),
              (PreloadCallLog{"get particles/fire.ptc 1", "get particles/smoke.ptc 1", "enable"}));
    EXPECT_EQ(Position("get models/island.xob 1"), log.size()) << "a row not marked Preload is not loaded";
    EXPECT_EQ(Position("get particles/smoke.ptc 0"), log.size());
}

TEST_F(PreloadTablesTest, AnEntryNotPreloadedStillHandsOutItsObjectWithoutKeepingIt)
{
    tables->PreloadSession(store.get(), Loader());
    ASSERT_EQ(tables->GetParticlePreloadCount(), 2u);
    ASSERT_EQ(tables->GetExquisitePreloadCount(), 2u);
    EXPECT_TRUE(tables->FindParticlePreload(31)->IsLoaded());
    EXPECT_TRUE(tables->FindPreloadComponent(52)->IsLoaded());
    for (PreloadInfo* entry : {tables->FindParticlePreload(32), tables->FindPreloadComponent(51)}) {
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->IsLoaded()) << entry->GetName();
        const int live = resources->live;
        qlr::VObjectResource* object = entry->GetObject();
        ASSERT_NE(object, nullptr) << entry->GetName();
        EXPECT_EQ(resources->log.back(), "get " + entry->GetName() + " 0");
        EXPECT_FALSE(entry->IsLoaded());
        object->Release();
        EXPECT_EQ(resources->live, live) << "the entry kept nothing";
    }
    EXPECT_STREQ(tables->FindPreloadComponent(51)->GetName().c_str(), "models/island.xob");
    for (int absent : {33, -1, 51})
        EXPECT_EQ(tables->FindParticlePreload(absent), nullptr) << absent;
    EXPECT_EQ(tables->FindPreloadComponent(31), nullptr) << "the exquisite objects are a table of their own";
}

TEST_F(PreloadTablesTest, DamageEffectsFollowTheirRowsAndOnlyTemplatesWithRowsHaveThem)
{
    tables->PreloadSession(store.get(), Loader());
    EXPECT_EQ(tables->GetDamageEffectsCount(), 1u);
    EXPECT_EQ(tables->FindDamageEffects(618), nullptr);
    EXPECT_EQ(tables->FindDamageEffects(619), nullptr);
    EXPECT_EQ(tables->FindDamageEffects(-1), nullptr);
    const DamageEffects* effects = tables->FindDamageEffects(617);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->entityId, 617);
    ASSERT_EQ(effects->effects.size(), 2u);
    struct Expected {
        int rowId;
        bool sounds;
        int firstLinkedId;
        float fire, smoke;
    };
    const Expected expected[] = {{1, true, -1, 1.0f, 0.0f}, {2, false, 7, 0.25f, 0.6f}};
    for (int i = 0; i < 2; ++i) {
        const DamageEffect& effect = *effects->effects[size_t(i)];
        ASSERT_NE(effect.owner, nullptr);
        EXPECT_EQ(effect.owner->entityId, effects->entityId);
        EXPECT_EQ(effect.index, i);
        ASSERT_NE(effect.row, nullptr);
        EXPECT_EQ(effect.row->ID, expected[i].rowId);
        EXPECT_EQ(effect.soundSet != nullptr, expected[i].sounds) << i;
        EXPECT_EQ(effect.firstLinkedId, expected[i].firstLinkedId) << i;
        EXPECT_FLOAT_EQ(effect.fireFraction, expected[i].fire) << i;
        EXPECT_FLOAT_EQ(effect.smokeFraction, expected[i].smoke) << i;
    }
    // The dummy sound set of the second row is never asked for.
    EXPECT_EQ(std::count_if(resources->log.begin(), resources->log.end(),
                            [](const std::string& l) { return l.rfind("load set", 0) == 0; }),
              1);
    EXPECT_EQ(liveSets, 1);

    // Without a sound-set loader the effects have none.
    tables->PreloadSession(store.get());
    EXPECT_EQ(liveSets, 0) << "the first session's set was let go of";
    ASSERT_NE(tables->FindDamageEffects(617), nullptr);
    EXPECT_EQ(tables->FindDamageEffects(617)->effects[0]->soundSet, nullptr);
}

TEST_F(PreloadTablesTest, TheFirstRowOfAnEntityIdKeepsItsDamageEffects)
{
    // A second Entity row of the same ID, listing only the second damage
    // row, read after the first.
    CEntityTemplateList* entities = store->GetEntityList();
    CEntityTemplate twin;
    twin.ID = 617;
    twin.DamageByEntityType.push_back(store->GetDamageList()->Get(2));
    entities->Records.push_back(&twin);
    tables->PreloadSession(store.get(), Loader());
    entities->Records.pop_back();
    const DamageEffects* effects = tables->FindDamageEffects(617);
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->effects.size(), 2u);
    EXPECT_EQ(effects->effects[0]->row->ID, 1);
    EXPECT_EQ(liveSets, 1) << "nothing was loaded for the row left out";
}

TEST_F(PreloadTablesTest, ASecondSessionKeepsOneEntryARowAndTheEndLetsGoOfEverythingInOrder)
{
    resources->missing = {"sprites/raindrops/frost3.spr"};
    resource_fixture::TakeLog();
    tables->PreloadSession(store.get(), Loader());
    tables->PreloadSession(store.get(), Loader());
    EXPECT_EQ(resource_fixture::TakeLog(),
              (std::vector<std::string>(2, "3 !!! 1 of the session's sprites could not be loaded, the first "
                                           "\"sprites/raindrops/frost3.spr\"")));
    EXPECT_EQ(tables->GetParticlePreloadCount(), 2u);
    EXPECT_EQ(tables->GetExquisitePreloadCount(), 2u);
    EXPECT_EQ(tables->GetDamageEffectsCount(), 1u);
    EXPECT_EQ(tables->GetImpactParticleCount(), 2u);
    EXPECT_NE(tables->FindImpactParticle(31), nullptr);
    EXPECT_NE(tables->FindImpactParticle(32), nullptr);
    EXPECT_EQ(tables->FindImpactParticle(-1), nullptr);
    const unsigned sizes[SessionTables::SpriteArrays] = {5, 5, 5, 12, 12};
    for (unsigned array = 0; array < SessionTables::SpriteArrays; ++array)
        EXPECT_EQ(tables->GetSprites(SessionTables::SpriteArray(array)).size(), sizes[array]) << array;
    EXPECT_EQ(tables->GetSprites(SessionTables::SpriteFrost)[2], nullptr) << "a missing sprite keeps its place";
    auto name = [](const qlr::VObjectResource* object) {
        return static_cast<const RecordedPreloadObject*>(object)->Name();
    };
    EXPECT_EQ(name(tables->GetSprites(SessionTables::SpriteDustEdges)[11]),
              "sprites/raindrops/dustedgeLU_right.spr");
    EXPECT_EQ(name(tables->GetSprite(SessionTables::SpriteBrokenWindowRf)),
              "sprites/raindrops/broken_window_rf.spr");
    // Held now: two preloaded objects, 40 sprites, two impact particles and
    // one sound set; nothing of the first session.
    EXPECT_EQ(resources->live, 44);
    EXPECT_EQ(liveSets, 1);

    resources->log.clear();
    tables->FreeSessionPreloads();
    PreloadCallLog expected = {"release set sounds/fire.sset", "release particles/fire.ptc",
                               "release models/base.xob"};
    // Each sprite array from its last to its first, then the two singles.
    const size_t starts[] = {0, 5, 10, 15, 27, 39};
    for (int array = 0; array < 5; ++array)
        for (size_t i = starts[array + 1]; i-- > starts[array];)
            if (kSessionSpriteNames[i] != "sprites/raindrops/frost3.spr")
                expected.push_back("release " + kSessionSpriteNames[i]);
    expected.push_back("release sprites/raindrops/broken_window_ca.spr");
    expected.push_back("release sprites/raindrops/broken_window_rf.spr");
    expected.push_back("release particles/fire.ptc");
    expected.push_back("release particles/smoke.ptc");
    EXPECT_EQ(resources->log, expected);
    EXPECT_EQ(resources->live, 0);
    EXPECT_EQ(liveSets, 0);
    EXPECT_EQ(tables->GetParticlePreloadCount(), 0u);
    EXPECT_EQ(tables->GetExquisitePreloadCount(), 0u);
    EXPECT_EQ(tables->GetDamageEffectsCount(), 0u);
    EXPECT_EQ(tables->GetImpactParticleCount(), 0u);
    for (unsigned array = 0; array < SessionTables::SpriteArrays; ++array)
        EXPECT_TRUE(tables->GetSprites(SessionTables::SpriteArray(array)).empty()) << array;
    EXPECT_EQ(tables->GetSprite(SessionTables::SpriteBrokenWindowCa), nullptr);
    EXPECT_EQ(tables->FindDamageEffects(617), nullptr);
    EXPECT_EQ(tables->FindParticlePreload(31), nullptr);
    EXPECT_EQ(tables->FindPreloadComponent(52), nullptr);
    EXPECT_EQ(tables->FindImpactParticle(31), nullptr);
}

TEST_F(PreloadTablesTest, BoneIndicesFollowTheFixedNamesInOrder)
{
    const std::vector<std::string> bones = {
        "riz_fix_R",     "riz_ring_R",       "riz_thurster_0_R", "riz_scale_R",         "riz_fix_L",
        "riz_ring_L",    "riz_thurster_0_L", "riz_scale_L",      "riz_thurster",        "riz_leg1d_l",
        "riz_leg1d_r",   "riz_leg2g_r",      "riz_leg2g_l",      "mhk_roridu_position", "mhk_fr_l_rope",
        "mhk_fr_r_rope", "mhk_bck_l_rope",   "mhk_bck_r_rope",   "hack_rotate",         "hack_arm",
        "hack_beam"};
    tables->PreloadSession(nullptr);
    for (unsigned i = 0; i < 22; ++i)
        EXPECT_EQ(tables->GetBoneNameId(i), 0xFFFFFFFFu) << "no animation system: " << i;

    // A skeleton of every bone but the last, listed backwards.
    std::string skeleton = "<skeletons><skeleton name='units'>";
    for (size_t i = bones.size() - 1; i-- > 0;)
        skeleton += "<bone name='" + bones[i] + "'/>";
    WriteData("anm/skeletons.xml", skeleton + "</skeleton></skeletons>");
    // The bone names live in the engine's string pool.
    qlr::StaticBuffer* const savedPool = qlr::g_pStatic;
    const std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::g_pStatic = pool.get();
    struct RestorePool {
        qlr::StaticBuffer* saved;
        ~RestorePool() { qlr::g_pStatic = saved; }
    } restorePool{savedPool};
    qlr::AnimationSystem animation;
    animation.SetCurrent();
    ASSERT_TRUE(animation.LoadSkeletons("anm/skeletons.xml"));
    tables->PreloadSession(nullptr);
    std::set<std::uint32_t> distinct;
    for (unsigned i = 0; i < 20; ++i) {
        const std::uint32_t id = tables->GetBoneNameId(i);
        EXPECT_EQ(id, animation.GetBoneExternIndex(qlr::CStr(bones[i].c_str()))) << bones[i];
        EXPECT_NE(id, 0xFFFFFFFFu) << bones[i];
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), 20u);
    EXPECT_EQ(tables->GetBoneNameId(20), 0xFFFFFFFFu) << "the skeleton lacks hack_beam";
    EXPECT_EQ(tables->GetBoneNameId(21), 0xFFFFFFFFu) << "beyond the table";
    tables->FreeSessionPreloads();
    EXPECT_EQ(tables->GetBoneNameId(3), animation.GetBoneExternIndex(qlr::CStr("riz_scale_R"))) << "kept";
}

TEST_F(PreloadTablesTest, TheGameLoadsASoundSetFromTheSoundSystemOrSaysItCannot)
{
    resource_fixture::TakeLog();
    EXPECT_EQ(CGame::LoadSoundSet("sounds/none.sset"), nullptr);
    EXPECT_EQ(resource_fixture::TakeLog(),
              (std::vector<std::string>{"4 SoundSet Load Failed!  \"sounds/none.sset\""}));
}

} // namespace

TEST_F(PreloadTablesTest, AnEntryLetsGoOfItsObjectOnceAndMayLoadItAgain)
{
    PreloadInfo nameless(1, "");
    EXPECT_EQ(nameless.GetFileNameOrNull(), nullptr);
    nameless.ReleaseObject();

    PreloadInfo entry(2, "models/crate.xob");
    ASSERT_NE(entry.GetFileNameOrNull(), nullptr);
    EXPECT_STREQ(entry.GetFileNameOrNull(), "models/crate.xob");
    entry.Load(true);
    ASSERT_TRUE(entry.IsLoaded());
    ASSERT_EQ(resources->live, 1);

    entry.ReleaseObject();
    EXPECT_FALSE(entry.IsLoaded());
    EXPECT_EQ(resources->live, 0);
    entry.ReleaseObject();
    EXPECT_EQ(std::count(resources->log.begin(), resources->log.end(), "release models/crate.xob"), 1);

    // Released, the entry loads afresh; its end lets go of the new object.
    entry.Load(true);
    EXPECT_TRUE(entry.IsLoaded());
    EXPECT_EQ(resources->live, 1);
}
