// What the projectile tests share: a projectile whose operations log what
// they were handed and what the projectile held at that moment; entities
// that fire it (a unit or not, with a side and a hit flag) and a weapon that
// answers the launcher's questions; the class object of the recording
// projectile, entered in a script context under the rocket's name so that
// the impact records of rocket rows spawn it; and the impact tables of a few
// Projectile rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"
#include "support/impact_rows.h"
#include "template_cache.h"

namespace projectile_test {

// The serial of the entity, 0 for none.
inline unsigned SerialOf(const qlr::Entity* entity)
{
    return identity::SerialOf(entity);
}

// An entity that fires or is aimed at: a unit or not, its side (the script
// instance of its player), its hit flag. It counts as a live instance for
// its life.
class Shooter : public game::GameEntity {
public:
    explicit Shooter(qlr::Instance* side = nullptr, bool unit = true) : GameEntity(nullptr, nullptr), side(side), unit(unit)
    {
        qlr::ScriptContext::RegisterInstance(this);
    }
    ~Shooter() override { qlr::ScriptContext::UnregisterInstance(this); }
    bool IsUnit() override { return unit; }
    bool IsHitFlagSet() override { return hitFlag; }
    qlr::Instance* GetPlayer() override { return side; }

    qlr::Instance* side;
    bool unit;
    bool hitFlag = false;
    int mark = 0; // what a test tells two sides apart by
};

// Whether the player instance handed back is the side expected: a side
// carries no serial, so a mark written into the expected one is read
// through the found one.
template <class Side> bool IsSide(const qlr::Instance* found, Side& expected)
{
    return identity::IsSameByMember(dynamic_cast<const Side*>(found), &expected, &Side::mark);
}

// A weapon that answers the launcher's questions: a fixed time to hit,
// spread and range, with the targets and points it was asked about.
class Launcher : public Shooter, public game::ProjectileLauncher {
public:
    Launcher() : Shooter(nullptr, false) {}
    float GetSpreadFor(game::GameEntity* target) override
    {
        spreadTargets.push_back(SerialOf(target));
        return spread;
    }
    float GetTimeToHit(const qlr::Vector3& position) override
    {
        hitPoints.push_back(position);
        return timeToHit;
    }

    float GetRange() const override { return range; }

    float spread = 0.125f;
    float timeToHit = 3.0f;
    float range = 3200.0f;
    std::vector<unsigned> spreadTargets;
    std::vector<qlr::Vector3> hitPoints;
};

// A projectile that logs its operations. Launch takes the record and the
// impact record as a kind does (the torpedo speed stays its own); the hook,
// while a test sets one, runs inside Launch.
class RecordingProjectile : public game::Projectile {
public:
    RecordingProjectile(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source) {}

    // The projectile's state at one operation.
    struct Step {
        std::string operation;
        unsigned owner;
        unsigned weapon;
        unsigned target;
        bool ownerFlag;
        const ProjectileImpactInfo* info;
    };
    struct Impacted {
        unsigned entity;
        qlr::Vector3 position;
        qlr::Vector3 direction;
        qlr::Vector3 normal;
        int surface;
    };

    void Launch(const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        m_launchData.AssignLaunch(launch);
        m_info = info;
        m_kind = info ? static_cast<std::uint8_t>(info->kind) : 0;
        Note("Launch");
        if (s_duringLaunch)
            s_duringLaunch();
    }
    void OnLaunched() override { Note("OnLaunched"); }
    void Impact(game::GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                int surface) override
    {
        impacts.push_back({SerialOf(hit), position, direction, normal, surface});
    }
    void SetTargetRepairZone(int zone) override { zones.push_back(zone); }
    // The flags the save block keeps.
    void SetPending(bool detonate, bool waterEntry)
    {
        m_flags = static_cast<std::uint8_t>((m_flags & OWNER_FLAG) | (detonate ? DETONATE_PENDING : 0) |
                                            (waterEntry ? WATER_ENTRY_PENDING : 0));
    }
    void SetTorpedoSpeed(float speed) { m_launchData.TorpedoSpeed = speed; }

    std::vector<Step> steps;
    std::vector<Impacted> impacts;
    std::vector<int> zones;
    static inline std::function<void()> s_duringLaunch;

private:
    void Note(const char* operation)
    {
        steps.push_back({operation, SerialOf(GetOwner()), SerialOf(GetWeapon()), SerialOf(GetTarget()),
                         HasOwnerFlag(), GetInfo()});
    }
};

// The class object of the recording projectile.
using RecordingClass = ProjectileClassOf<RecordingProjectile, GameEntityClass>;

// Enters the recording class in the module under the name: the impact
// records of rows whose Type names that class spawn recording projectiles.
// The module owns it.
inline RecordingClass* EnterRecordingClass(qlr::ScriptModule* module, const char* name)
{
    auto* cls = new RecordingClass(module, name, RecordingClass::NATIVE_SIZE, nullptr);
    if (!module->AddClass(cls, 0)) {
        delete cls;
        return nullptr;
    }
    return cls;
}

// Rows: 301 a guided rocket (Type 3), 303 of a Type no class stands for
// (16), 10319 and 11725 the rows timed by their weapon, all three rockets of
// Speed 20 (640 units a second) and TimeLimit 6; 304 a rocket whose Object
// (Component 901) names the Perish row 951.
inline impact_rows::ImpactTables ProjectileRows()
{
    impact_rows::ImpactTables set;
    impact_rows::EmptyDummyTexts(set);
    set["ProjectileType"][3] = {};
    set["ProjectileType"][16] = {};
    set["Projectile"][301] = impact_rows::Projectile({{"Type", 3}, {"Speed", 20}, {"TimeLimit", 6}});
    set["Projectile"][303] = impact_rows::Projectile({{"Type", 16}});
    set["Projectile"][10319] = impact_rows::Projectile({{"Type", 3}, {"Speed", 20}, {"TimeLimit", 6}});
    set["Projectile"][11725] = impact_rows::Projectile({{"Type", 3}, {"Speed", 20}, {"TimeLimit", 6}});
    set["Perish"][951] = impact_rows::Perish();
    set["Component"][901] = {{"Perish", 951}, {"Impact", -1}, {"SoundSet", -1}, {"Cargo", -1}};
    set["Projectile"][304] = impact_rows::Projectile({{"Type", 3}, {"Object", 901}});
    return set;
}

inline std::unique_ptr<DataTemplateStore> StoreOf(const impact_rows::ImpactTables& set, const char* identifier)
{
    const std::vector<uint8_t> cache = TemplateCache(set.tables, identifier, set.texts);
    return std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), identifier);
}

} // namespace projectile_test
