// The game object's memory of the islands that are not loaded: per island,
// the damaged and destroyed entities with the repair or build time they
// still need, the force groups that lost strength, the named objects that
// recover, and the scripts' own values. Leaving an island records it,
// every frame the records of the other islands recover, entering an island
// puts its entities back and hands the values back to the scripts. The
// game reaches in through IslandMemoryWorld.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class GameEntity;
class IslandMemoryWorld;
struct MemoryEntityView;

struct RememberedEntity {
    // 0xFFFFFFFF for an entity still to be built.
    std::uint32_t entity = 0xFFFFFFFFu;
    // -1 for entities that are not buildings; 1 the command centre.
    int buildingType = -1;
    // The owner player's identifier; 255 for none.
    std::uint8_t owner = 255;
    int templateId = -1;
    // Seconds of repair or building time still needed.
    float remaining = 0.0f;
    // The remaining time counts down while the island is not loaded.
    bool regenerating = false;
    // Destroyed: rebuilt when the time runs out.
    bool destroyed = false;

    // The entity's 26 bytes in a save: the island memory's records and an
    // island's rebuilt buildings store it alike.
    void Write(qlr::SerializeOutputAdapter& out) const;
    void Read(qlr::SerializeInputAdapter& in);
};

struct ForceGroupRecord {
    std::string name;
    float expected = 0.0f;
    float current = 0.0f;
};

struct NamedRecovery {
    std::string name;
    float first = 1.0f;
    float second = 1.0f;
};

struct IslandMemoryRecord {
    int island = -1;
    std::vector<RememberedEntity> entities;
    std::vector<ForceGroupRecord> groups;
    std::vector<NamedRecovery> recoveries;
    // Ints, or the bits of floats.
    std::vector<std::uint32_t> values;
};

class IslandMemory {
public:
    // The group share below which a depleted force group is remembered.
    static constexpr float kDepletedShare = 0.95f;
    // The game parameter rows of the recovery rates: force groups, and the
    // two levels of the named recoveries.
    static constexpr int kGroupRecoveryRow = 13820;
    static constexpr int kFirstLevelRow = 13815;
    static constexpr int kSecondLevelRow = 13817;

    // Without a world the recording, restoring and recovery do nothing.
    void SetWorld(IslandMemoryWorld* world) { m_world = world; }

    // The current island is left: its damaged entities and depleted
    // groups are recorded, then the scripts' "SaveCustomData" runs.
    void RecordOnLeave();
    // The current island's world has started: the buildings the island
    // built again while away stand again, its remembered entities come
    // back, its named objects recover, and the scripts read their values
    // back in "LoadCustomData"; the values go afterwards.
    void RestoreOnEnter();
    // One frame of recovery (seconds) of the islands that are not loaded.
    void Recover(float step);
    // Appends the entity's record to the current island's.
    void RememberEntity(GameEntity* entity);

    // A command centre ordered for an island that is not loaded: its build
    // time is counted down, and the island builds it at the end.
    void StartCommandCenterBuild(int island, std::uint8_t player, int templateId);
    // The island's pending command centre, or null (the current island's
    // record is not searched).
    const RememberedEntity* FindCommandCenterBuild(int island) const;
    // The part of a pending build done, 0 to 1; 0 without a command-centre
    // template.
    float GetBuildProgress(const RememberedEntity& build) const;
    // The current island's named group: its current share of the expected
    // strength; 1 without a record.
    float GetGroupStrength(const char* name) const;

    // The scripts' values of an island, read back in the order stored.
    void SaveInt(int island, std::int32_t value);
    void SaveFloat(int island, float value);
    // The value at the cursor, which moves on; 0 without a record and past
    // the record's values (logged once a reading).
    std::int32_t LoadInt(int island);
    float LoadFloat(int island);
    void RewindValues();

    const std::vector<IslandMemoryRecord>& GetRecords() const { return m_records; }
    const IslandMemoryRecord* FindRecord(int island) const;
    size_t GetValueCount(int island) const;
    size_t GetRecordCount() const { return m_records.size(); }
    void Clear();

    // The saved form: the records in order, each with its values,
    // entities, groups and named recoveries. A read empties the memory and
    // keeps the records only when all of them read.
    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in);

private:
    IslandMemoryRecord* Find(int island);
    IslandMemoryRecord& FindOrCreate(int island);
    bool MakeRecord(GameEntity* entity, RememberedEntity& record) const;
    // The loaded world's entity a record stands for (the session's command
    // centre for one still to be built); null when it is missing or not
    // interactive.
    GameEntity* FindRemembered(const RememberedEntity& remembered, MemoryEntityView& view) const;
    bool Next(int island, std::uint32_t& bits);

    IslandMemoryWorld* m_world = nullptr;
    std::vector<IslandMemoryRecord> m_records;
    std::uint32_t m_cursor = 0;
    bool m_pastEndLogged = false;
};

} // namespace game
