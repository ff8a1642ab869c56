// The game's strategic view of the island network, for every side: what
// each island's loss would cut off from its owner's network, what its
// capture would add to every other side's, how far it lies from the
// nearest island of another owner, the role it would best have (3
// production, 4 defensive, 5 mining), how much changing it to that role is
// worth, and which island would make each side's best stockpile.
//
// A run first takes what it needs of the game's islands and players (a
// snapshot by value: owners as player numbers, links as island numbers),
// so nothing of the game is held between runs. One record per island, in
// the island list's order, built on the first run and kept; later runs
// recompute the values. Player numbers are positions in the game's player
// list, whose first is the neutral side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IslandModel;
class VHPlayer;

class IslandAnalysis {
public:
    static constexpr int RoleProduction = 3;
    static constexpr int RoleDefensive = 4;
    static constexpr int RoleMining = 5;
    // The lost count of an island that is its owner's stockpile, and of an
    // island whose owner has none.
    static constexpr unsigned StockpileLoss = 5;
    static constexpr unsigned NoStockpileLoss = 1;
    // Stockpile distances are world units divided by this.
    static constexpr float StockpileDistanceUnit = 320.0f;

    // Islands joined to a network or taken out of it, with their incomes.
    struct Share {
        unsigned count = 0;
        float production = 0.0f;
        float resources = 0.0f;
    };
    struct PlayerGain {
        int player = 0;
        float production = 0.0f;
        float resources = 0.0f;
        int count = 0;
    };
    struct Record {
        int island = 0;
        unsigned lostCount = 0;
        // 0 until a role is given.
        int role = 0;
        float lostProduction = 0.0f;
        float lostResources = 0.0f;
        float enemyDistance = 0.0f;
        float changePriority = 0.0f;
        bool bestStockpile = false;
        // One per player after the neutral one, by player number; only for
        // islands enabled in the game when the records were built.
        std::vector<PlayerGain> gains;
    };

    // The full run over the game's islands and players.
    void Analyse(const std::vector<IslandModel*>& islands, const std::vector<VHPlayer*>& players);
    // Takes the snapshot the steps below work on (Analyse does it first).
    void Observe(const std::vector<IslandModel*>& islands, const std::vector<VHPlayer*>& players);

    // What losing `island` cuts off from the network of `root` (the
    // stockpile of the island's owner by default; -1 for none).
    Share CutOff(int island, int root) const;
    Share CutOff(int island) const;
    // What capturing `island` adds to the network of `player`.
    Share Gain(int island, int player) const;
    void AssignRoles();
    void UpdatePriorities();
    // The island that would make the player's best stockpile; -1 for none.
    int BestStockpile(int player) const;
    // The records in the log at level 0.
    void DumpAnalysis() const;

    const std::vector<Record>& GetRecords() const { return m_records; }
    const Record* GetRecord(int island) const;
    // The runs made so far.
    unsigned GetRunCount() const { return m_runs; }

private:
    struct IslandFacts {
        int owner = -1;
        bool enabled = false;
        int type = 0;
        float production = 0.0f;
        float resources = 0.0f;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        std::string name;
    };
    struct PlayerFacts {
        unsigned id = 0;
        int stockpile = -1;
        int behavior = 0;
        int total = 0, defences = 0, factories = 0, mines = 0;
        std::string name;
    };

    void BuildRecords();
    // The islands reached from root, in the work's reach list and marks.
    void WalkReach(int root) const;
    void WalkNetwork(int player) const;
    float Distance(int a, int b) const;
    bool Owns(int player, int island) const { return m_islands[size_t(island)].owner == player; }

    std::vector<IslandFacts> m_islands;
    std::vector<PlayerFacts> m_players;
    // The links, island by island: m_links[m_linkStart[i] .. m_linkStart[i + 1]).
    std::vector<int> m_linkStart;
    std::vector<int> m_links;
    // The snapshot's serial, unique over every analysis of the program.
    std::uint64_t m_snapshot = 0;
    std::vector<Record> m_records;
    unsigned m_runs = 0;
};
