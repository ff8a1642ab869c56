#include "ZeveDed/Session/DebugSpawner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Parts/Animated.h"
#include "ZeveDed/Entities/Projectiles/ProjectileBullet.h"
#include "ZeveDed/Entities/Projectiles/ProjectileClass.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/EntityRecordCopy.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"

namespace {

const char* OwnerName(const game::InteractiveEntity& entity)
{
    const game::EntityBasic* record = entity.GetOwner();
    const auto* player = record ? dynamic_cast<const VHPlayer*>(record->GetPlayer()) : nullptr;
    return player ? player->GetName().c_str() : "none";
}

} // namespace

unsigned DebugSpawner::Fill(CGame& game, unsigned markers)
{
    const AIManager* ai = GetAIManager();
    std::vector<int> templates = ai ? ai->GetUnitTemplateIds() : std::vector<int>();
    const unsigned players = game.GetPlayerCount();
    const unsigned firstPlayer = players > 1 ? 1 : 0;
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    // A side has one carrier, which comes from its record: no carrier
    // template is spawned (it would take the side's carrier record).
    std::erase_if(templates, [&](int id) {
        const AIManager::UnitTemplate* unit = ai->GetUnitTemplate(id);
        const qlr::Class* cls = unit && module ? module->FindClass(unit->className.c_str()) : nullptr;
        return cls && cls->IsInherited("Carrier");
    });
    for (unsigned i = 0; module && i < players; ++i) {
        VHPlayer* player = game.GetPlayer(i);
        if (player->GetScriptObject())
            continue;
        if (qlr::Instance* object = module->New("VHPlayer", false, nullptr)) {
            player->SetScriptObject(object);
            m_playersGiven.push_back(player);
        }
    }
    std::vector<game::GameEntity*> units;
    qlr::Matrix43 at;
    at.SetIdentity();
    unsigned next = 0;
    while (game.CanSpawn() && !templates.empty() && players > 0) {
        const unsigned index = unsigned(units.size());
        const auto templateAt = templates.begin() + (next % templates.size());
        const int player = int(firstPlayer + index % (players - firstPlayer));
        const float half = GridColumns * GridSpacing * 0.5f;
        at.m[3] = qlr::Vector3(float(index % GridColumns) * GridSpacing - half, 0.0f,
                               float(index / GridColumns) * GridSpacing - half);
        game::GameEntity* unit = game.SpawnEntity(player, nullptr, at, *templateAt, false, 0, 0, 0);
        if (!unit) {
            // A template whose class makes no unit is not asked again.
            templates.erase(templateAt);
            continue;
        }
        units.push_back(unit);
        ++next;
    }
    // A marker is a plain game entity of the action world showing its unit.
    if (module && boundclass::GameEntity) {
        game.MakeActionWorldCurrent();
        for (game::GameEntity* unit : units) {
            if (m_markers.size() >= markers)
                break;
            auto* marker = dynamic_cast<game::GameEntity*>(module->New(boundclass::GameEntity, false, nullptr));
            if (!marker)
                break;
            marker->m_shownEntity = unit;
            m_markers.push_back(marker);
            game.RegisterEntity(marker, nullptr);
        }
    }
    return unsigned(units.size());
}

double DebugSpawner::TimeWeaponAim(CGame& game)
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    if (!module || !boundclass::Weapon)
        return -1.0;
    // A turret mount: a third of a turn of traverse, from 10 degrees up to
    // 30 down.
    CMountPointTemplate mount;
    mount.HAMin = -60.0f;
    mount.HAMax = 60.0f;
    mount.VAMin = -10.0f;
    mount.VAMax = 30.0f;
    mount.RangeMod = 1.0f;
    game.MakeActionWorldCurrent();
    std::vector<game::Weapon*> weapons;
    for (unsigned i = 0; i < AimedWeapons; ++i) {
        auto* weapon = dynamic_cast<game::Weapon*>(module->New(boundclass::Weapon, false, nullptr));
        if (!weapon)
            break;
        weapon->SetMount(nullptr, &mount);
        weapon->SetOrigin(qlr::Vector3(float(i % 10) * 64.0f, float(i / 10) * 64.0f, 0.0f));
        weapons.push_back(weapon);
    }
    double mean = -1.0;
    if (weapons.size() == AimedWeapons) {
        // Frames of a sixtieth of a second; the point goes round each weapon
        // 320 units away and 40 below in four seconds.
        const float dt = 1.0f / 60.0f;
        double total = 0.0;
        for (unsigned frame = 0; frame < AimedFrames; ++frame) {
            const float angle = float(frame) * dt * 2.0f * 3.14159265f / 4.0f;
            const qlr::Vector3 offset(std::cos(angle) * 320.0f, std::sin(angle) * 320.0f, -40.0f);
            const auto started = std::chrono::steady_clock::now();
            for (game::Weapon* weapon : weapons) {
                weapon->AimAt(weapon->GetOrigin() + offset, 0.0f, dt, false);
                weapon->UpdateMuzzle();
                weapon->UpdateAimPoint(false);
            }
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
        mean = total / AimedFrames;
        qlr::LogSeamF(0, "Weapon aim: %u weapons, %u frames, mean %.3f ms a frame", AimedWeapons, AimedFrames, mean);
    } else {
        qlr::LogSeamF(3, "!!! Weapon aim: only %zu of %u weapons were made", weapons.size(), AimedWeapons);
    }
    for (game::Weapon* weapon : weapons)
        weapon->Delete();
    return mean;
}

double DebugSpawner::TimeAnimatedParts(CGame& game)
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    if (!module || !boundclass::Animated)
        return -1.0;
    game.MakeActionWorldCurrent();
    std::vector<game::Animated*> parts;
    for (unsigned i = 0; i < AnimatedParts; ++i) {
        auto* part = dynamic_cast<game::Animated*>(module->New(boundclass::Animated, false, nullptr));
        if (!part)
            break;
        part->SetOrigin(qlr::Vector3(float(i % 20) * 64.0f, float(i / 20) * 64.0f, 0.0f));
        part->RotateToHAngle(float(i % 360), 60.0f);
        parts.push_back(part);
    }
    double mean = -1.0;
    if (parts.size() == AnimatedParts) {
        double total = 0.0;
        for (unsigned frame = 0; frame < AnimatedFrames; ++frame) {
            const auto started = std::chrono::steady_clock::now();
            for (game::Animated* part : parts) {
                part->EOnVisible(nullptr, 0);
                part->EOnFrame(nullptr, 0);
            }
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
        mean = total / AnimatedFrames;
        qlr::LogSeamF(0, "Animated parts: %u parts, %u frames, mean %.3f ms a frame", AnimatedParts, AnimatedFrames,
                      mean);
    } else {
        qlr::LogSeamF(3, "!!! Animated parts: only %zu of %u parts were made", parts.size(), AnimatedParts);
    }
    for (game::Animated* part : parts)
        part->Delete();
    return mean;
}

double DebugSpawner::TimeBulletStreaks(CGame& game)
{
    auto* spawner = dynamic_cast<game::ProjectileClass*>(boundclass::ProjectileBullet);
    if (!spawner)
        return -1.0;
    // Rounds of 100 m/s, 2 m long and 25 cm wide, shot 8000 units ahead:
    // every streak is still in flight after the timed frames.
    ProjectileImpactInfo info;
    info.speed = 3200.0f;
    info.length = 64.0f;
    info.width = 8.0f;
    game.MakeActionWorldCurrent();
    std::vector<game::ProjectileBullet*> bullets;
    for (unsigned i = 0; i < StreakWeapons; ++i) {
        game::LaunchRecord shot;
        shot.Origin = qlr::Vector3(float(i % 10) * 64.0f, float(i / 10) * 64.0f, 2000.0f);
        shot.EndPoint = shot.Origin + qlr::Vector3(8000.0f, 0.0f, 0.0f);
        auto* bullet = dynamic_cast<game::ProjectileBullet*>(spawner->Spawn(nullptr, nullptr, nullptr, shot, &info));
        if (!bullet)
            break;
        bullets.push_back(bullet);
        for (int n = 0; n < game::ProjectileBullet::SHOTS; ++n) {
            shot.EndPoint.y += 16.0f;
            bullet->AddShot(shot);
        }
    }
    double mean = -1.0;
    if (bullets.size() == StreakWeapons) {
        const qlr::BaseWorld* world = qlr::BaseWorld::Current();
        const qlr::Vector3 camera = world ? world->GetCamera(0).m_Camera.m[3] : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const float dt = 1.0f / 60.0f;
        double total = 0.0;
        for (unsigned frame = 0; frame < StreakFrames; ++frame) {
            const auto started = std::chrono::steady_clock::now();
            for (game::ProjectileBullet* bullet : bullets)
                bullet->Step(dt, camera);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
        mean = total / StreakFrames;
        qlr::LogSeamF(0, "Bullet streaks: %u weapons, %d streaks, %u frames, mean %.3f ms a frame", StreakWeapons,
                      game::ProjectileBullet::SHOTS, StreakFrames, mean);
    } else {
        qlr::LogSeamF(3, "!!! Bullet streaks: only %zu of %u bullets were made", bullets.size(), StreakWeapons);
    }
    for (game::ProjectileBullet* bullet : bullets)
        bullet->Delete();
    return mean;
}

void DebugSpawner::Clear(CGame& game)
{
    for (game::GameEntity* marker : m_markers)
        game.DeleteEntity(marker);
    m_markers.clear();
}

void DebugSpawner::ReleasePlayers(CGame& game)
{
    for (VHPlayer* player : m_playersGiven) {
        // The session may have let go of the player meanwhile.
        bool present = false;
        for (unsigned i = 0; i < game.GetPlayerCount(); ++i)
            present = present || game.GetPlayer(i) == player;
        if (!present)
            continue;
        if (qlr::Instance* object = player->GetScriptObject())
            object->Delete();
        player->SetScriptObject(nullptr);
    }
    m_playersGiven.clear();
}

std::vector<game::InteractiveEntity*> DebugSpawner::NamedInteractive(CGame& game)
{
    std::vector<game::InteractiveEntity*> named;
    qlr::BaseWorld* world = game.GetActionWorld();
    if (!world || !boundclass::InteractiveEntity)
        return named;
    for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::InteractiveEntity); it;
         it = world->GetNextEntity(it, boundclass::InteractiveEntity)) {
        auto* entity = dynamic_cast<game::InteractiveEntity*>(it);
        const char* name = entity ? entity->GetName() : nullptr;
        if (entity && name && *name && entity->GetStyleInfo())
            named.push_back(entity);
    }
    return named;
}

void DebugSpawner::BeginDrill(CGame& game)
{
    game.MakeActionWorldCurrent();
    m_wrecks.clear();
    m_drillTime = 0.0f;
    for (game::InteractiveEntity* entity : NamedInteractive(game)) {
        if (entity->GetTraits() & game::InteractiveEntity::Wreck) {
            m_wrecks.push_back({entity->GetName(), false});
            continue;
        }
        if (entity->IsCarrierUnit()) {
            const float before = entity->GetHealth();
            game::HitRecord hit;
            hit.point = entity->GetOrigin();
            hit.damage = StoredUnitHitShare * entity->GetAbsHealth();
            entity->TakeHit(hit, 1.0f);
            qlr::LogSeamF(0, "Hit %s: %s of player %s in storage slot %d, health %.2f to %.2f", entity->GetName(),
                          entity->GetClass()->GetName(), OwnerName(*entity), entity->GetCarrierIndex(),
                          double(before), double(entity->GetHealth()));
        }
        if (entity->IsBuilding() && entity->IsUseEnabled())
            entity->StartActivation(nullptr);
    }
}

void DebugSpawner::WatchDrill(CGame& game, float timeSlice)
{
    qlr::BaseWorld* world = game.GetActionWorld();
    if (!world || m_wrecks.empty())
        return;
    if (std::isfinite(timeSlice) && timeSlice > 0.0f)
        m_drillTime += timeSlice;
    for (WatchedWreck& wreck : m_wrecks) {
        if (wreck.reported)
            continue;
        auto* entity = dynamic_cast<game::GameEntity*>(world->FindNamedEntity(qlr::CStr(wreck.name.c_str())));
        if (entity && !entity->IsComplexlyDisabled())
            continue;
        wreck.reported = true;
        qlr::LogSeamF(0, "Wreck %s: %s %.1f s into the drill", wreck.name.c_str(),
                      entity ? "disabled" : "removed", double(m_drillTime));
    }
}

void DebugSpawner::WatchCarriers(CGame& game, float timeSlice)
{
    qlr::BaseWorld* world = game.GetActionWorld();
    if (!world || !std::isfinite(timeSlice) || !(timeSlice > 0.0f))
        return;
    // A carrier whose defence drones came or went is saved and read into a
    // copy again, which must bring the same drones back.
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    for (game::InteractiveEntity* entity : NamedInteractive(game)) {
        auto* carrier = dynamic_cast<game::Carrier*>(entity);
        if (!carrier || !module)
            continue;
        const unsigned drones = carrier->GetDefenceDroneCount();
        auto known = m_checkedDrones.find(carrier->GetID());
        if (known == m_checkedDrones.end()) {
            m_checkedDrones[carrier->GetID()] = drones;
            continue;
        }
        if (known->second == drones)
            continue;
        known->second = drones;
        CheckReload(game, *module, carrier, false);
    }
    // The first frame a named carrier's record cruises: the speed it
    // reports and its path follower's.
    for (game::InteractiveEntity* entity : NamedInteractive(game)) {
        auto* carrier = dynamic_cast<game::Carrier*>(entity);
        const game::EntityBasic* record = carrier ? carrier->GetOwner() : nullptr;
        const game::PathFollower* follower = record ? record->GetPathFollower() : nullptr;
        if (!follower || !record->IsCruising() || !m_toldCruises.insert(carrier->GetID()).second)
            continue;
        qlr::LogSeamF(0, "Carrier %s cruising: speed %.2f, its path follower's %.2f", carrier->GetName(),
                      double(carrier->GetSpeed()), double(follower->GetSpeed()));
    }
    m_carrierClock += timeSlice;
    if (m_carrierClock < 1.0f)
        return;
    m_carrierClock -= 1.0f;
    ++m_carrierSeconds;
    const game::GameEntity* controlled = game.GetLocalCurrentUnit();
    for (game::InteractiveEntity* entity : NamedInteractive(game)) {
        auto* carrier = dynamic_cast<game::Carrier*>(entity);
        if (!carrier)
            continue;
        const qlr::Vector3 at = carrier->GetOrigin();
        const auto* record = dynamic_cast<const game::CarrierBasic*>(carrier->GetOwner());
        const qlr::Vector3 engines = record ? record->GetEngineVector() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const double frameMs =
            carrier->GetFrameCount() ? carrier->GetFrameSeconds() * 1000.0 / carrier->GetFrameCount() : 0.0;
        qlr::LogSeamF(0,
                      "Carrier %s: %u s at (%.1f, %.1f, %.1f) heading %.1f, speed %.1f, throttles %.2f %.2f, %s, "
                      "%s, %s, trait word 0x%x",
                      carrier->GetName(), m_carrierSeconds, double(at.x), double(at.y), double(at.z),
                      double(carrier->GetHeading()), double(carrier->GetMeasuredSpeed()), double(engines.x),
                      double(engines.z), controlled == carrier ? "steered" : "not steered",
                      record && record->IsShown() ? "shown" : "not shown",
                      carrier->GetPhysics() ? (carrier->GetPhysics()->IsDynamic() ? "afloat" : "static hull")
                                            : "no hull",
                      record ? record->GetFlags2() : 0u);
        qlr::LogSeamF(0, "Carrier %s frame time: %.4f ms over %u frames", carrier->GetName(), frameMs,
                      carrier->GetFrameCount());
        qlr::LogSeamF(0, "Carrier %s wake: %u decals, strength %.2f, sails %s", carrier->GetName(),
                      carrier->GetWakeDecalCount(), double(carrier->GetWakeStrength()),
                      carrier->AreSailEffectsOn() ? "on" : "off");
        game::Item* flares = carrier->FindLauncher(game::Carrier::DecoyFlareItem);
        unsigned mounts = 0;
        for (unsigned mount = 0; mount < game::Carrier::MountCount; ++mount)
            mounts += carrier->GetMountComponent(mount) ? 1 : 0;
        qlr::LogSeamF(0, "Carrier %s launches: %s, %u defence drones, %u mount components", carrier->GetName(),
                      flares ? ("decoy launcher with " + std::to_string(flares->GetAmmo()) + " rounds").c_str()
                             : "no decoy launcher",
                      carrier->GetDefenceDroneCount(), mounts);
    }
}

unsigned DebugSpawner::CheckInteractive(CGame& game)
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    if (!game.GetActionWorld() || !module)
        return 0;
    const std::vector<game::InteractiveEntity*> checked = NamedInteractive(game);
    unsigned equal = 0;
    game.MakeActionWorldCurrent();
    for (game::InteractiveEntity* entity : checked)
        equal += CheckReload(game, *module, entity, true) ? 1 : 0;
    return equal;
}

bool DebugSpawner::CheckReload(CGame& game, qlr::ScriptModule& module, game::InteractiveEntity* entity,
                               bool wholeRecord)
{
    // Enabled and brought up to date as a frame would; the copy is
    // enabled and updated the same way before it is saved again.
    entity->EnableComplex();
    entity->Update();
    const bool enabled = !entity->IsComplexlyDisabled() && entity->GetAI();
    // A carrier's defence drones stay in the world: the copy's record is to
    // name them again.
    auto* launcher = dynamic_cast<game::Carrier*>(entity);
    std::vector<game::GameEntity*> drones;
    if (launcher)
        for (game::InteractiveEntity* drone : launcher->GetDefenceDrones())
            if (drone)
                drones.push_back(drone);
    const std::vector<unsigned char> saved = EntityRecordCopy::Save(*entity, drones);
    // A stored unit's record sits in its side's storage, and a reader
    // takes it only from a slot no other entity holds. A saved game is
    // read with the original gone, so the original lets go of the slot
    // here while its copy is read, and takes it back below.
    game::EntityBasic* stored = entity->IsCarrierUnit() ? entity->GetOwner() : nullptr;
    if (stored)
        stored->Unbind();
    auto* copy = dynamic_cast<game::InteractiveEntity*>(module.New(entity->GetClass(), false, nullptr));
    const bool loaded = copy && !saved.empty() && EntityRecordCopy::Load(*copy, saved, drones);
    bool same = loaded;
    if (loaded) {
        // The copy came with the AI object its record names, as an
        // entity of a loaded game does, and is enabled as the load
        // enables such an entity: the AI set-up then takes the AI's
        // enable from the entity's record.
        const bool loading = game.m_loadingGame;
        game.m_loadingGame = true;
        copy->EnableComplex();
        game.m_loadingGame = loading;
        copy->Update();
        same = EntityRecordCopy::Save(*copy, drones) == saved && copy->GetStyleInfo() == entity->GetStyleInfo();
    }
    // A carrier's copy stands where it stood, turned the same way, with
    // its drones, deploy orders and its side's record.
    if (auto* carrier = dynamic_cast<game::Carrier*>(entity)) {
        auto* reloaded = loaded ? dynamic_cast<game::Carrier*>(copy) : nullptr;
        const qlr::Vector3 at = carrier->GetOrigin();
        const bool placed = reloaded && reloaded->GetOrigin() == at && reloaded->GetHeading() == carrier->GetHeading();
        bool crew = reloaded && reloaded->GetDefenceDroneCount() == carrier->GetDefenceDroneCount() &&
                    reloaded->GetPendingDeploys() == carrier->GetPendingDeploys();
        // Each drone the copy lists is the one the carrier lists there.
        for (unsigned i = 0; crew && i < carrier->GetDefenceDroneCount(); ++i) {
            const game::InteractiveEntity* drone = carrier->GetDefenceDrone(i);
            const game::InteractiveEntity* back = reloaded->GetDefenceDrone(i);
            crew = drone && back && drone->GetID() == back->GetID();
        }
        const bool recorded = reloaded && stored && reloaded->GetOwner() == stored;
        const bool equalCarrier = placed && crew && recorded;
        qlr::LogSeamF(equalCarrier ? 0 : 3,
                      "Carrier %s reloaded at (%.1f, %.1f, %.1f) heading %.1f with %u defence drones, %zu deploy "
                      "orders and %s record: %s",
                      carrier->GetName(), double(at.x), double(at.y), double(at.z), double(carrier->GetHeading()),
                      carrier->GetDefenceDroneCount(), carrier->GetPendingDeploys().size(),
                      recorded ? "its side's" : "no", equalCarrier ? "equal" : "different");
    }
    if (wholeRecord)
        qlr::LogSeamF(same ? 0 : 3, "Interactive %s: %s style %d of player %s, %s, %zu bytes saved in memory, reloaded %s",
                  entity->GetName(), entity->GetClass()->GetName(), entity->GetStyleInfo()->id, OwnerName(*entity),
                  enabled ? "enabled" : "not enabled", saved.size(), same ? "equal" : "different");
    // The slot goes back to the entity, and a copy that took it lets go
    // of it before it goes.
    if (stored) {
        if (copy && copy->GetOwner() == stored)
            copy->SetOwner(nullptr);
        stored->Adopt(entity);
    }
    if (copy)
        copy->Delete();
    return same;
}
