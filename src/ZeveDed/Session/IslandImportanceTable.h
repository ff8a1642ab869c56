// The importance of each island for the strategic AI and the scripts: one
// record per island (by island index) with its importance, preferred type,
// details, change priority, stockpile candidacy and one entry per player
// after the neutral one. The strategic evaluation fills it; the game saves
// it and the scripts read it through the game object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class IslandModel;
class VHPlayer;

class IslandImportanceTable {
public:
    struct PlayerEntry {
        VHPlayer* player = nullptr;
        float a = 0.0f, b = 0.0f;
        std::uint32_t capImportance = 0;
    };
    struct Record {
        std::uint32_t island = 0;
        std::uint32_t importance = 0;
        std::int32_t bestType = -1;
        float detailA = 0.0f, detailB = 0.0f;
        float valueC = 0.0f;
        float changePriority = 0.0f;
        bool stockpileCandidate = false;
        // Sorted by player number.
        std::vector<PlayerEntry> players;
    };

    // One fresh record per island, each with an entry for every player
    // after the neutral one (players[0]).
    void Build(size_t islands, const std::vector<VHPlayer*>& players);
    void Clear() { m_records.clear(); }
    size_t GetCount() const { return m_records.size(); }
    Record* GetRecord(int island);

    // The scripts' reads. An index outside the table answers 0 (the best
    // type too); GetIslandImportanceEx then also sets both details to 0.
    std::uint32_t GetIslandImportance(int island) const;
    std::uint32_t GetIslandImportanceEx(int island, float& a, float& b) const;
    std::int32_t GetBestIslandType(int island) const;
    // 0 outside the table or when the player has no entry.
    std::uint32_t GetIslandCapImportance(int island, const VHPlayer* player) const;
    // The lowest index of an island enabled in the game, owned by the
    // player and a stockpile candidate; -1 when none.
    int GetBestStockpile(const VHPlayer* player, const std::vector<IslandModel*>& islands) const;
    // Of the islands enabled in the game and owned by the player, the one
    // with the largest change priority above 0 (the first of equals); -1
    // when none.
    int GetMostImportantIslandToChange(const VHPlayer* player, const std::vector<IslandModel*>& islands) const;

    // The evaluation's counter: advanced by 0.001, answering the new value.
    float AdvanceCounter() { return m_counter += 0.001f; }
    void ResetCounter() { m_counter = 0.0f; }

    // The saved table. A read into an empty table builds it first from the
    // game's islands and players; the saved records and player entries go
    // into the existing ones in order. A save with more records or entries
    // than the table holds, or one that does not read whole, is refused
    // (false) and leaves the table as it was.
    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in, size_t islands, const std::vector<VHPlayer*>& players);

private:
    const Record* Find(int island) const;
    std::vector<Record> m_records;
    float m_counter = 0.0f;
};
