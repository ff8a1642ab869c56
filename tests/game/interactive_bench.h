// Set-up of the interactive entity tests: the bridge fixture with an entity
// definition that carries the interactive keys, a headless world, a game
// that answers the interactive entity's questions with fake players (each
// with storage records by slot and a carrier record) and the owner
// registry's stand-in, and a store from a template cache the test writes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "bridge_fixture.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "ZeveDed/Entities/StandIns/StandInOwnerRegistry.h"
#include "support/bench_game.h"
#include "support/bench_world.h"
#include "template_cache.h"
#include "world/qlr_entitydata.h"

namespace interactive_test {

// A side: its identifier, the script object it is known by, its storage
// records and its carrier record.
class FakePlayer : public game::UnitOwner {
public:
    explicit FakePlayer(unsigned id) : m_id(id) {}
    game::EntityBasic* GetCarrierBasic() override { return carrier.get(); }
    unsigned GetOwnerId() const override { return m_id; }
    qlr::Instance* GetOwnerObject() const override { return object; }
    game::EntityBasic* GetStorageRecord(unsigned slot) const override
    {
        const auto it = storage.find(slot);
        return it == storage.end() ? nullptr : it->second.get();
    }
    float GetSkillFactor() const override { return skillFactor; }
    bool IsLocalOwner() const override { return local; }
    bool IsActiveSide() const override { return activeSide; }
    void OnUnitActive(game::GameEntity*, bool on) override { notices.push_back(on); }
    qlr::Entity* GetActor() const override { return actor; }
    game::GameEntity* GetActorVehicle() const override { return actorVehicle; }
    bool LoadActorInto(game::GameEntity* vehicle) override
    {
        if (!acceptsVehicles)
            return false;
        actorVehicle = vehicle;
        return true;
    }
    void DropActorAt(qlr::Entity* dropped, const qlr::Vector3& point) override { drops.push_back({dropped, point}); }
    void SelectCurrentObject(game::GameEntity* entity) override { currentObject = entity; }
    void SetActor(qlr::Entity* entity) override { actor = entity; }
    bool IsDamageImmune() const override { return immune; }
    float GetCarrierTelemetryRange() const override { return telemetryRange; }
    qlr::Entity* GetCarrierEntity() const override { return carrier ? carrier->GetEntity() : nullptr; }
    qlr::Entity* GetHammerhead() const override { return hammerhead; }
    qlr::Entity* hammerhead = nullptr;
    void CreditKill(game::UnitOwner* victimOwner, game::GameEntity* victim) override
    {
        kills.push_back({victimOwner, victim});
    }
    void NoteEntityLost(game::GameEntity* entity) override { losses.push_back(entity); }
    void RequestDock(game::GameEntity* unit) override { docks.push_back(unit); }
    void RequestUndock(game::GameEntity* unit, unsigned) override { undocks.push_back(unit); }
    // What the unit records ask of their side.
    bool IsMaintenanceEnabled() const override { return maintenance; }
    bool AllowsCarrierUnits() const override { return carrierUnits; }
    game::EquipmentStorage* GetEquipmentStorage() const override { return equipmentStorage; }
    void SetDummyFlag(bool on) override { dummyFlag = on; }
    bool maintenance = false;
    bool carrierUnits = false;
    bool dummyFlag = false;
    game::EquipmentStorage* equipmentStorage = nullptr;

    std::unique_ptr<game::EntityBasic> carrier;
    std::map<unsigned, std::unique_ptr<game::EntityBasic>> storage;
    qlr::Instance* object = nullptr;
    float skillFactor = 1.0f;
    bool local = false;
    bool activeSide = false;
    bool immune = false;
    float telemetryRange = 0.0f;
    qlr::Entity* actor = nullptr;
    game::GameEntity* actorVehicle = nullptr;
    bool acceptsVehicles = false;
    std::vector<std::pair<qlr::Entity*, qlr::Vector3>> drops;
    game::GameEntity* currentObject = nullptr;
    std::vector<bool> notices;
    std::vector<std::pair<game::UnitOwner*, game::GameEntity*>> kills;
    std::vector<game::GameEntity*> losses;
    std::vector<game::GameEntity*> docks, undocks;

private:
    unsigned m_id;
};

class InteractiveGame : public BenchGame, public game::InteractiveSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override
    {
        return number >= 0 && std::size_t(number) < players.size() ? players[std::size_t(number)].get() : nullptr;
    }
    game::UnitOwner* FindPlayerById(unsigned id) override
    {
        for (auto& p : players)
            if (p->GetOwnerId() == id)
                return p.get();
        return nullptr;
    }
    game::UnitOwner* FindPlayerByObject(const void* object) override
    {
        for (auto& p : players)
            if (object && p->object == object)
                return p.get();
        return nullptr;
    }
    qlr::NetHost* GetNetHost() const override { return netHost; }
    qlr::Entity* GetControlledUnit() const override { return controlledUnit; }
    game::UnitOwner* GetEnemyOwner() override { return enemy; }
    // A unit asked of the session: noted (template, trait bits), none made.
    struct UnitSpawn {
        int style;
        unsigned traits;
    };
    game::GameEntity* SpawnUnitFor(qlr::Instance*, int style, const qlr::Matrix43&, unsigned traits) override
    {
        unitSpawns.push_back({style, traits});
        return nullptr;
    }
    std::vector<UnitSpawn> unitSpawns;
    game::UnitOwner* GetControlledOwner() override { return controlled; }
    bool GetCurrentIslandOwner(game::UnitOwner*& owner) override
    {
        owner = islandOwner;
        return hasIsland;
    }
    bool IsCampaignRunning() override { return campaign; }
    bool IsWorldTearingDown() override { return tearingDown; }
    bool IsMenuBackground() override { return false; }
    bool IsSkyDark() override { return dark; }
    bool HasNetworkHost() override { return networkHost; }
    void RegisterEntity(game::GameEntity* entity, std::uint32_t) override { registered.push_back(entity); }
    void ForgetEntity(game::GameEntity* entity) override { forgotten.push_back(entity); }
    void RememberRemovedEntity(game::GameEntity* entity) override { remembered.push_back(entity); }
    void AddAfterLoadEntity(game::GameEntity* entity) override { afterLoad.push_back(entity); }
    std::vector<game::GameEntity*> afterLoad;
    std::vector<game::GameEntity*> remembered;
    OwnerRegistry* GetOwnerRegistry() override { return &registry; }
    void PlayGameSoundAt(game::GameEntity*, const char* name) override { sounds.push_back(name); }
    void RaiseCarrierUnitEvent(game::GameEntity*, const char* name) override { carrierEvents.push_back(name); }
    game::GameEntity* GetLocalCurrentUnit() override { return localUnit; }
    game::GameEntity* GetCurrentCommandCenter() override { return commandCenter; }
    bool IsLoadingGame() const override { return loading; }
    void ShowDamageDirection(float angle, float intensity) override { directions.push_back({angle, intensity}); }
    game::GameEntity* GetControlledEntity() override { return controlledEntity; }
    // Each request for a preloaded model is noted (row, alternative); the
    // model is handed out with a reference for the caller.
    qlr::VObject* GetPreloadedModel(const CComponentTemplate* row, bool alternative) override
    {
        modelRequests.push_back({row ? row->ID : -1, alternative});
        if (preloadedModel)
            preloadedModel->AddRef();
        return preloadedModel;
    }
    std::vector<std::pair<int, bool>> modelRequests;
    qlr::VObject* preloadedModel = nullptr;
    // The command centre of the current capture (none unless set).
    game::GameEntity* commandCenter = nullptr;
    void ReportWreckHit(game::GameEntity* victim, game::GameEntity* attacker, bool bit) override
    {
        wreckHits.push_back({victim, attacker});
        wreckHitBits.push_back(bit);
    }
    void OnCurrentUnitDestroyed(game::GameEntity* entity) override { currentUnitsDestroyed.push_back(entity); }
    // The aim's traces answer from the list the test fills, in order
    // (nothing hit once it is spent); the heads-up displays and the camera
    // are noted.
    bool TraceAim(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity*, game::GameEntity*,
                  AimHit& hit) override
    {
        traceLines.push_back({from, to});
        if (traces.empty())
            return false;
        const std::pair<bool, AimHit> next = traces.front();
        traces.erase(traces.begin());
        hit = next.second;
        return next.first;
    }
    void ShowHUDLock(game::GameEntity* target, float lock, float, const qlr::Vector3&, game::GameEntity*) override
    {
        hudLocks.push_back({target, lock});
    }
    void ShowHUDRange(float range) override { hudRanges.push_back(range); }
    game::GameEntity* GetLockTarget(game::UnitOwner*) override { return lockTarget; }
    void FollowWithCamera(game::GameEntity* entity) override { followed.push_back(entity); }
    bool GetCameraZoom(float& zoom) override
    {
        zoom = cameraZoom;
        return hasCamera;
    }
    void SetCameraZoom(float zoom, float) override { cameraZoom = zoom; }
    // The ground answers by a function of the line the test sets
    // (nothing hit without one).
    bool TraceGround(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity*, bool partsOff,
                     GroundHit& hit) override
    {
        return ground && ground(from, to, partsOff, hit);
    }
    bool GetWaterLevel(float& level) override
    {
        level = waterLevel;
        return hasWater;
    }
    qlr::PhysicsController* GetWaterBody() override { return waterBody; }
    int GetCurrentIslandNumber() override { return currentIsland; }
    float GetStrategicTimeStep() override { return strategicStep; }
    int currentIsland = -1;
    float strategicStep = 0.0f;
    qlr::Vector3 GetMapOrigin() override { return mapOrigin; }
    float GetMapToWorldScale() override { return mapToWorld; }
    qlr::Vector3 mapOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float mapToWorld = 1.0f;
    void ResetActivationDisplay() override { ++activationDisplayResets; }
    void ShowActivationProgress(float progress) override { activationProgress.push_back(progress); }
    void ShowTeleMessage(int id) override { teleMessages.push_back(id); }

    std::vector<std::unique_ptr<FakePlayer>> players;
    FakePlayer* enemy = nullptr;
    FakePlayer* controlled = nullptr;
    FakePlayer* islandOwner = nullptr;
    bool hasIsland = false;
    bool campaign = false;
    bool tearingDown = false;
    bool dark = false;
    bool networkHost = false;
    qlr::NetHost* netHost = nullptr;
    qlr::Entity* controlledUnit = nullptr;
    bool loading = false;
    game::GameEntity* localUnit = nullptr;
    game::GameEntity* controlledEntity = nullptr;
    std::vector<std::pair<float, float>> directions;
    std::vector<std::pair<game::GameEntity*, game::GameEntity*>> wreckHits;
    std::vector<bool> wreckHitBits;
    std::vector<game::GameEntity*> currentUnitsDestroyed;
    std::vector<std::pair<bool, AimHit>> traces;
    std::vector<std::pair<qlr::Vector3, qlr::Vector3>> traceLines;
    std::vector<std::pair<game::GameEntity*, float>> hudLocks;
    std::vector<float> hudRanges;
    game::GameEntity* lockTarget = nullptr;
    std::vector<game::GameEntity*> followed;
    bool hasCamera = false;
    float cameraZoom = 0.0f;
    std::function<bool(const qlr::Vector3&, const qlr::Vector3&, bool, GroundHit&)> ground;
    bool hasWater = false;
    float waterLevel = 0.0f;
    qlr::PhysicsController* waterBody = nullptr;
    unsigned activationDisplayResets = 0;
    std::vector<float> activationProgress;
    std::vector<int> teleMessages;
    std::vector<game::GameEntity*> registered;
    std::vector<game::GameEntity*> forgotten;
    std::vector<std::string> sounds;
    std::vector<std::string> carrierEvents;
    gamestandins::StandInOwnerRegistry registry;
};

// A physics body that only keeps what it is told.
class FakeBody : public qlr::PhysicsController {
public:
    qlr::PhysicsBodyOwner* GetOwner() override { return nullptr; }
    qlr::Matrix43 GetWorldTransform() override { return qlr::Matrix43(true); }
    qlr::Vector3 GetVelocity() override { return velocity; }
    void SetVelocity(const qlr::Vector3& v) override { velocity = v; }
    qlr::Vector3 GetAngularVelocity() override { return spin; }
    void SetAngularVelocity(const qlr::Vector3& v) override { spin = v; }
    bool IsActive() override { return active; }
    bool SetActive(int state) override
    {
        active = state != qlr::AS_DEACTIVATE;
        return true;
    }
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool active = false;
};

// An interactive entity of template list 617 (a unit, or a building when
// asked), whose physics is a fake body.
class BenchInteractive : public game::InteractiveEntity {
public:
    explicit BenchInteractive(int list = 617, bool building = false)
        : InteractiveEntity(nullptr, nullptr), m_list(list), m_building(building)
    {
    }
    ~BenchInteractive() override { DestroyPhysics(); }
    int GetTemplateListId() override { return m_list; }
    bool IsUnit() override { return !m_building; }
    bool IsBuilding() override { return m_building; }
    void CreatePhysics(int layer) override
    {
        if (GetPhysics())
            return;
        auto* body = new FakeBody();
        body->active = activeBodies;
        SetPhysicsPointer(body);
        createdLayer = layer;
        m_physicsLayer = qlr::uint(layer);
    }
    void DestroyPhysics() override
    {
        delete GetPhysics();
        SetPhysicsPointer(nullptr);
    }
    int createdLayer = -1;
    bool activeBodies = false;

private:
    int m_list;
    bool m_building;
};

constexpr const char* kCacheId = "interactive";

class InteractiveTest : public bridge_test::BridgeTest {
protected:
    // Keys a test's entity class reads beside the interactive entity's.
    virtual std::string ExtraKeys() const { return ""; }
    void SetUp() override
    {
        BridgeTest::SetUp();
        const std::string keys =
            "<key name=\"coords\" type=\"vector\"/><key name=\"angle\" type=\"float\"/>"
            "<key name=\"player\" type=\"int\"/><key name=\"style\" type=\"int\"/><key name=\"spawn\" type=\"int\"/>"
            "<key name=\"spawnlayer\" type=\"int\"/><key name=\"Skill\" type=\"float\"/>"
            "<key name=\"MatRemap\" type=\"string\"/><key name=\"useangle\" type=\"float\"/>"
            "<key name=\"usedistance\" type=\"float\"/><key name=\"usetime\" type=\"float\"/>"
            "<key name=\"AILock\" type=\"int\"/><key name=\"DoNotAlign\" type=\"int\"/>" +
            ExtraKeys();
        // The classes an entity world's parts are made of, and a unit class
        // (keys pass to the classes that extend a definition).
        const std::string parts =
            "<entdef class=\"NonInteractiveEntity\" extends=\"GameEntity\"><key name=\"flags\" type=\"int\"/></entdef>\n"
            "<entdef class=\"CPart\" extends=\"NonInteractiveEntity\"/>\n"
            "<entdef class=\"Component\" extends=\"CPart\"/>\n"
            "<entdef class=\"SModel\" extends=\"NonInteractiveEntity\"/>\n"
            "<entdef class=\"SuperEntity\" extends=\"SModel\"/>\n"
            "<entdef class=\"WorldLight\" extends=\"GameEntity\"/>\n"
            "<entdef class=\"SoundAncestor\" extends=\"GameEntity\"/>\n"
            "<entdef class=\"SoundPoint\" extends=\"SoundAncestor\"/>\n"
            "<entdef class=\"Character\" extends=\"InteractiveEntity\"/>\n";
        Definitions("<entdef class=\"GameEntity\">" + keys + "</entdef>\n<entdef class=\"InteractiveEntity\">" + keys +
                    "</entdef>\n" + parts);
        ASSERT_TRUE(LoadAndBind(Script())) << LogText();
        world = new BenchWorld();
        game.world = world;
        for (unsigned id = 0; id < 3; ++id)
            game.players.push_back(std::make_unique<FakePlayer>(id * 10));
        game.enemy = game.players[2].get();
        game.controlled = game.players[1].get();
        game::EntityAI::Log().clear();
        // The store: list 617 with styles 11 (default, of model 95) and 12,
        // two slots on mount points 70 and 71 (71 turns 30 degrees either
        // way, 10 down and 20 up, and doubles a weapon's range), items 501
        // to 505, the weapon 506 (Weapon row 40, weapon data 41, tracer
        // projectile 30), the weapons 801 and 802 (as 506, with the Data rows
        // 71 and 72), the gear 803 (Data 73) and the armour 901 (Data 74).
        Store({{"Constant",
                {{4369, {{"FloatValue", 2.0f}}},
                 {4368, {{"FloatValue", 3.0f}}},
                 {4370, {{"FloatValue", 1.0f}}},
                 {4371, {{"FloatValue", 1.0f}}}}},
               {"Entity", {{617, {{"DefaultStyle", 11}}}}},
               {"EntityStyle",
                {{11, {{"Entity", 617}, {"BaseHP", 50.0f}, {"PlayerHP", 10.0f}, {"Controllable", 1.0f}, {"Model", 95}}},
                 {12, {{"Entity", 617}, {"BaseHP", 80.0f}, {"Weight", 5.0f}}}}},
               {"Component", {{95, {}}}},
               {"MountPoint",
                {{70, {{"Bone", 2.0f}}},
                 {71,
                  {{"Bone", -1.0f}, {"HAMin", -30.0f}, {"HAMax", 30.0f}, {"VAMin", -10.0f}, {"VAMax", 20.0f},
                   {"RangeMod", 2.0f}}}}},
               {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 70}}}, {2, {{"Entity", 617}, {"MountPoint", 71}}}}},
               {"Item",
                {{501, {{"Selectable", 1.0f}, {"Order", 0.0f}}},
                 {502, {{"Selectable", 1.0f}, {"Order", 2.0f}}},
                 {503, {{"Selectable", 1.0f}, {"CanDuplicate", 0.0f}}},
                 {504, {{"Selectable", 1.0f}, {"CanDuplicate", 1.0f}}},
                 {505, {{"Selectable", 0.0f}}},
                 {506, {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30}}},
                 {801, {{"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30}, {"Data", 71}}},
                 {802, {{"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30}, {"Data", 72}}},
                 {803, {{"Data", 73}}},
                 {901, {{"Category", 3.0f}, {"Data", 74}}}}},
               {"ItemData",
                {{71, {{"FAttackAA", 30.0f}}},
                 {72, {{"FAttackAL", 11.0f}}},
                 {73, {{"FSupport", 4.0f}}},
                 {74, {{"FDefense", 7.5f}}}}},
               {"Weapon", {{40, {}}}},
               {"WeaponData", {{41, {{"Ammo", 20}, {"Range", 100.0f}, {"FireRate", 2.0f}}}}},
               {"ProjectileType", {{1, {}}}},
               {"Projectile", {{30, {{"Type", 1}, {"Speed", 50.0f}}}}},
               {"ItemMountPoint",
                {{1, {{"Item", 501}, {"MountPoint", 70}}}, {2, {{"Item", 502}, {"MountPoint", 71}}},
                 {3, {{"Item", 503}, {"MountPoint", 70}}}, {4, {{"Item", 503}, {"MountPoint", 71}}},
                 {5, {{"Item", 506}, {"MountPoint", 70}}}, {6, {{"Item", 506}, {"MountPoint", 71}}}}}});
    }
    // The test's own script, loaded with the game's declarations.
    virtual std::string Script() const { return ""; }
    void TearDown() override
    {
        for (qlr::EntityData* data : kept)
            data->Release();
        kept.clear();
        game::EntityTemplateDescriptor::ForgetAll();
        store.reset();
        GetGameConstants() = GameConstants();
        delete world;
        world = nullptr;
        BridgeTest::TearDown();
    }

    void Store(const std::map<std::string, Rows>& tables, const Texts& texts = {})
    {
        game::EntityTemplateDescriptor::ForgetAll();
        store.reset();
        cache = TemplateCache(tables, kCacheId, texts);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kCacheId);
        ASSERT_EQ(store->Result, 0);
        GetGameConstants().Load(store.get());
    }

    // The sources of an entity file of InteractiveEntity entries.
    qlr::EntityData* LoadEntities(const std::string& text)
    {
        fsfix::Write(folder.File("data/worlds/bench.ent"), text);
        qlr::EntityData* data =
            manager->LoadEntityData(qlr::CStr("worlds/bench.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
        if (data)
            kept.push_back(data);
        return data;
    }
    // An entity of a script class, deleted through its class like the
    // world's own entities.
    struct Deleter {
        void operator()(game::InteractiveEntity* entity) const { entity->Delete(); }
    };
    using Made = std::unique_ptr<game::InteractiveEntity, Deleter>;
    // A character of the scripts' class in the test's world.
    Made Character()
    {
        world->SetCurrent();
        Made made(New<game::Character>("Character"));
        if (made)
            made->InitFromSource(nullptr);
        return made;
    }
    // A gear of the scripts' class (unless named, the plain launcher) set
    // to the Item row, out of every world; a rack it joins deletes it,
    // else the test.
    game::GearAncestor* MakeItem(int templateId, const char* cls = "Gear")
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto* item = New<game::GearAncestor>(cls);
        world->SetCurrent();
        if (item)
            item->SetItem(templateId, true);
        return item;
    }
    // A weapon of the scripts' class set to the Item row, out of every
    // world, as MakeItem.
    game::Weapon* MakeWeapon(int templateId)
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto* weapon = New<game::Weapon>("Weapon");
        world->SetCurrent();
        if (weapon)
            weapon->SetItem(templateId, true);
        return weapon;
    }
    // Calls a script function of the test's script with the entity.
    bool Call(const char* function, game::InteractiveEntity& entity)
    {
        return context->CallFunction(function, static_cast<qlr::Instance*>(&entity)) != nullptr;
    }
    // An entity made in code outside any world (the test owns it).
    std::unique_ptr<BenchInteractive> Make(int list = 617, bool building = false)
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto entity = std::make_unique<BenchInteractive>(list, building);
        world->SetCurrent();
        return entity;
    }
    // An entity made in code and initialised from one entry of keys.
    std::unique_ptr<BenchInteractive> FromKeys(const std::string& keys, int list = 617, bool building = false)
    {
        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        auto entity = Make(list, building);
        entity->InitFromSource(data ? data->GetEntity(0) : nullptr);
        return entity;
    }

    InteractiveGame game;
    BenchWorld* world = nullptr;
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    std::vector<qlr::EntityData*> kept;
};

// The bench with each player's script object set to a side of its own
// (the sides are only compared). Each side holds its player's index under
// a mark, which is what a side handed back is told by.
class SidedInteractiveTest : public InteractiveTest {
protected:
    static constexpr int kSideMark = 0x51DE0000;

    void SetUp() override
    {
        InteractiveTest::SetUp();
        for (std::size_t i = 0; i < game.players.size(); ++i) {
            sides[i] = kSideMark + int(i);
            game.players[i]->object = reinterpret_cast<qlr::Instance*>(&sides[i]);
        }
    }
    // Which side a script object is: the index of the player whose side it
    // holds; -1 for null, -2 for an object that is no side's.
    int SideOf(const qlr::Instance* object) const
    {
        if (!object)
            return -1;
        const int held = *reinterpret_cast<const int*>(object);
        const int index = held - kSideMark;
        return index >= 0 && index < int(game.players.size()) ? index : -2;
    }
    int sides[3] = {};
};

} // namespace interactive_test
