// The unit randomizer: turns a force worth a number of force points into
// concrete units. For each unit it picks the spawn group that builds it
// (one of up to three spawners), the unit type (one of three tiers), the
// weapons of the equip table it carries and its skill, and charges each
// choice against the force until it is spent. A force is spawned at once
// (SpawnForceNow) or queued at spawning buildings (QueueSpawn), which build
// the units over time and report each one (OnUnitBuilt); the queued forces
// form one process-wide list that is saved with the game.
//
// The script object "UnitRandomizerInstance" carries one force description
// (the island defence fills it); its native Spawn queues part of it. Every
// random number is drawn from the game's generator, in a fixed order: the
// order of the draws is part of what the randomizer does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "script/qlr_instance.h"
#include "world/qlr_entityref.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class GameEntity;

class UnitRandomizerInstance : public qlr::Instance {
public:
    // The spawn groups by category, and none.
    static constexpr int CategoryA = 0;
    static constexpr int CategoryB = 1;
    static constexpr int CategoryC = 2;
    static constexpr int CategoryNone = 3;
    // The unit types handed to the spawner, by category and tier.
    static constexpr int UnitTypes[3][3] = {{9815, 9816, 9817}, {9818, 9819, 9820}, {8962, 8964, 8963}};
    // The armour a queued unit of tier 1 or 2 is given.
    static constexpr int RizirArmour[2] = {9737, 9738};
    static constexpr int RoriduArmour[2] = {9739, 9740};
    // The weapon focus: the ItemData attack column that picks weapons.
    static constexpr int FocusAA = 0;
    static constexpr int FocusAT = 1;
    static constexpr int FocusAL = 2;
    // A force spawned at once stops after this many units, whatever is
    // left of it.
    static constexpr int MaxUnitsAtOnce = 64;
    // The least bytes one saved pending record takes: three references of
    // six bytes, four int32 and three floats of five.
    static constexpr std::uint32_t LeastPendingRecordSize = 3 * 6 + 4 * 5 + 3 * 5;

    // The values of a force besides its spawn groups.
    struct Force {
        std::int32_t force = 0;
        std::int32_t mask = 0;
        std::int32_t focus = 0;
        std::int32_t tech = 0;
        float fraction = 0.0f;
        float weight0 = 0.0f;
        float weight2 = 0.0f;
        bool operator==(const Force&) const = default;
    };
    // The three spawn groups (null: none).
    struct Groups {
        GameEntity* a = nullptr;
        GameEntity* b = nullptr;
        GameEntity* c = nullptr;
    };

    // A queued force: its spawners, held as long as they live, and its
    // values (force is what is left to build).
    struct Pending {
        qlr::EntityRef a, b, c;
        Force force;
    };
    // A pending record as a save holds it: the references' keys, resolved
    // once the save's objects exist.
    struct SavedPending {
        std::uint32_t a = 0, b = 0, c = 0;
        Force force;
    };

    UnitRandomizerInstance() = default;
    explicit UnitRandomizerInstance(const qlr::Class* cls) : qlr::Instance(cls) {}

    // ---- the force description
    void SetGroups(const Groups& groups);
    Groups GetGroups() const;
    Force& GetForce() { return m_force; }
    const Force& GetForce() const { return m_force; }

    // ---- the scripts' natives
    // Queues the amount at the spawners (QueueSpawn) and takes it off the
    // force whether or not it was queued; answers the force left.
    int Spawn(int amount);
    int GetRemainingForce() const { return m_force.force; }

    // Its own record: the three references, force, mask, focus, tech
    // level, fraction and the two tier weights. Reading takes the record
    // whole or leaves the object as it was.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- the choices (each draws from the game's generator)
    // The spawn group of the next unit: group B when its draw is above 0
    // and above both others, else A likewise, else C when its draw is above
    // 0, else none. C's weight shrinks with remaining / total.
    static int ChooseCategory(int mask, int remaining, int total, float weightA, float weightB, float weightC);
    // The tier of a unit worth n points at a tech level.
    static int ChooseTier(int n, int tech, float weight0, float weight2);

    // Picks the group that builds the next unit of the force (never group
    // C), has its spawner prepare the unit and queues the force; false when
    // nothing was queued.
    static bool QueueSpawn(const Groups& groups, const Force& force);
    // A spawner built a queued unit: the first pending force it serves is
    // taken off the list, the unit is armoured, equipped and skilled, and
    // the rest of the force is queued again.
    static void OnUnitBuilt(GameEntity* spawner, GameEntity* unit);
    // Builds a whole force at once; every unit joins the squad (and, when
    // asked, the list of the units spawned). False when no unit was
    // spawned.
    static bool SpawnForceNow(const Groups& groups, qlr::Instance* squad, const Force& force,
                              std::vector<GameEntity*>* spawnedUnits = nullptr);
    // Equips the unit from the equip table within its share of the force;
    // the cost of what it takes comes off force.
    static void EquipRandom(GameEntity* unit, int& force, int focus, float fraction, int tech);

    // ---- the pending list
    static const std::vector<Pending>& GetPendingList();
    static void ClearPendingList();
    // uint32 count, then per record: references to groups A, B and C
    // ("INST"), int32 force, mask, focus and tech level, float fraction and
    // the two tier weights.
    static void WritePendingList(qlr::SerializeOutputAdapter& out);
    // Reads a saved list whole, keys unresolved; false (and the read-error
    // flag set) for a count the bytes left cannot hold or a short read.
    static bool ReadPendingList(qlr::SerializeInputAdapter& in, std::vector<SavedPending>& read);
    // The list becomes the records read, their spawners found by key (null
    // for none).
    using KeyResolver = std::function<GameEntity*(std::uint32_t key)>;
    static void TakePendingList(const std::vector<SavedPending>& read, const KeyResolver& resolve);

private:
    qlr::EntityRef m_a, m_b, m_c;
    Force m_force;
};

} // namespace game
