#include "ZeveDed/Strategy/IslandAnalysis.h"

#include <cfloat>
#include <cmath>

#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/IslandAnalysisWork.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"

namespace {

// Halves go to the even neighbour.
int RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest > 0.5)
        return int(floor) + 1;
    if (rest < 0.5)
        return int(floor);
    return std::fmod(floor, 2.0) == 0.0 ? int(floor) : int(floor) + 1;
}

const char* RoleWord(int role)
{
    switch (role) {
    case IslandAnalysis::RoleDefensive: return "defensive";
    case IslandAnalysis::RoleMining: return "mining";
    default: return "production";
    }
}

std::uint64_t NextSnapshot()
{
    static std::uint64_t s_serial = 0;
    return ++s_serial;
}

} // namespace

void IslandAnalysis::Observe(const std::vector<IslandModel*>& islands, const std::vector<VHPlayer*>& players)
{
    m_snapshot = NextSnapshot();
    m_players.assign(players.size(), PlayerFacts());
    m_islands.assign(islands.size(), IslandFacts());
    // Owners that are no player of the list still tell their islands apart.
    std::vector<const IslandOwner*> strangers;
    auto ownerNumber = [&](const IslandOwner* owner) -> int {
        if (!owner)
            return -1;
        for (size_t p = 0; p < players.size(); ++p)
            if (players[p] && static_cast<const IslandOwner*>(players[p]) == owner)
                return int(p);
        for (size_t s = 0; s < strangers.size(); ++s)
            if (strangers[s] == owner)
                return int(players.size() + s);
        strangers.push_back(owner);
        return int(players.size() + strangers.size() - 1);
    };
    auto islandNumber = [&](const IslandModel* island) -> int {
        if (!island)
            return -1;
        const int area = island->GetArea();
        if (area >= 0 && size_t(area) < islands.size() && islands[size_t(area)] == island)
            return area;
        for (size_t i = 0; i < islands.size(); ++i)
            if (islands[i] == island)
                return int(i);
        return -1;
    };
    m_linkStart.assign(islands.size() + 1, 0);
    m_links.clear();
    for (size_t i = 0; i < islands.size(); ++i) {
        m_linkStart[i] = int(m_links.size());
        const IslandModel* island = islands[i];
        if (!island)
            continue;
        IslandFacts& facts = m_islands[i];
        facts.owner = ownerNumber(island->GetOwner());
        facts.enabled = island->IsEnabledInGame();
        facts.type = island->GetType();
        facts.x = island->GetPosition().x;
        facts.y = island->GetPosition().y;
        facts.z = island->GetPosition().z;
        facts.name = island->GetName();
        for (const IslandModel* neighbour : island->GetNeighbors(false)) {
            const int n = islandNumber(neighbour);
            if (n >= 0)
                m_links.push_back(n);
        }
    }
    m_linkStart[islands.size()] = int(m_links.size());
    // The islands' incomes as IslandModel gives them (the production total
    // of a producing factory or stockpile island, the resources total of a
    // mine, each only while joined to a stockpile island of its owner),
    // with the connection found in one walk from every stockpile mark
    // rather than one walk per island.
    std::vector<char> connected(islands.size(), 0);
    std::vector<int> open;
    for (size_t i = 0; i < islands.size(); ++i)
        if (islands[i] && islands[i]->IsStockpile() && m_islands[i].owner >= 0) {
            connected[i] = 1;
            open.push_back(int(i));
        }
    for (size_t at = 0; at < open.size(); ++at) {
        const int from = open[at];
        for (int l = m_linkStart[size_t(from)]; l < m_linkStart[size_t(from) + 1]; ++l) {
            const int next = m_links[size_t(l)];
            if (!connected[size_t(next)] && m_islands[size_t(next)].owner == m_islands[size_t(from)].owner) {
                connected[size_t(next)] = 1;
                open.push_back(next);
            }
        }
    }
    for (size_t i = 0; i < islands.size(); ++i) {
        const IslandModel* island = islands[i];
        if (!island || !connected[i])
            continue;
        IslandFacts& facts = m_islands[i];
        if (island->IsProducing() && (facts.type == IslandModel::TypeFactory || island->IsStockpile()))
            facts.production = island->GetProductionTotal();
        if (facts.type == IslandModel::TypeMine)
            facts.resources = island->GetResourcesTotal();
    }
    for (size_t p = 0; p < players.size(); ++p) {
        const VHPlayer* player = players[p];
        if (!player)
            continue;
        PlayerFacts& facts = m_players[p];
        facts.id = player->GetID();
        facts.stockpile = islandNumber(player->GetStockpile());
        facts.behavior = player->GetBehavior();
        facts.name = player->GetName();
        if (const GameProduction* production = player->GetProduction()) {
            facts.total = production->GetCounter(1);
            facts.defences = production->GetCounter(10);
            facts.factories = production->GetCounter(8);
            facts.mines = production->GetCounter(6);
        }
    }
}

void IslandAnalysis::BuildRecords()
{
    m_records.assign(m_islands.size(), Record());
    for (size_t i = 0; i < m_islands.size(); ++i) {
        Record& record = m_records[i];
        record.island = int(i);
        if (!m_islands[i].enabled)
            continue;
        for (size_t p = 1; p < m_players.size(); ++p) {
            IslandAnalysis::PlayerGain gain;
            gain.player = int(p);
            record.gains.push_back(gain);
        }
    }
}

void IslandAnalysis::Analyse(const std::vector<IslandModel*>& islands, const std::vector<VHPlayer*>& players)
{
    Observe(islands, players);
    if (m_records.size() != m_islands.size())
        BuildRecords();
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& record = m_records[i];
        if (!m_islands[i].enabled) {
            record.lostCount = 0;
            record.lostProduction = 0.0f;
            record.lostResources = 0.0f;
            continue;
        }
        const Share lost = CutOff(int(i));
        record.lostCount = lost.count;
        record.lostProduction = lost.production;
        record.lostResources = lost.resources;
        for (IslandAnalysis::PlayerGain& gain : record.gains) {
            const Share won = Owns(gain.player, int(i)) ? Share() : Gain(int(i), gain.player);
            gain.count = int(won.count);
            gain.production = won.production;
            gain.resources = won.resources;
        }
        record.bestStockpile = false;
    }
    AssignRoles();
    UpdatePriorities();
    for (size_t p = 1; p < m_players.size(); ++p) {
        const int best = BestStockpile(int(p));
        if (best >= 0 && size_t(best) < m_records.size())
            m_records[size_t(best)].bestStockpile = true;
    }
    ++m_runs;
}

const IslandAnalysis::Record* IslandAnalysis::GetRecord(int island) const
{
    return island >= 0 && size_t(island) < m_records.size() ? &m_records[size_t(island)] : nullptr;
}

void IslandAnalysis::WalkReach(int root) const
{
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    if (work.reachRoot == root && work.reachRun == m_snapshot)
        return;
    work.reachRoot = root;
    work.reachRun = m_snapshot;
    work.reachStamp = work.NextStamp();
    work.reach.clear();
    work.reach.push_back(root);
    work.reachMarks[size_t(root)] = work.reachStamp;
    for (size_t at = 0; at < work.reach.size(); ++at) {
        const int island = work.reach[at];
        const IslandFacts& facts = m_islands[size_t(island)];
        if (!facts.enabled || facts.owner < 0)
            continue;
        for (int l = m_linkStart[size_t(island)]; l < m_linkStart[size_t(island) + 1]; ++l) {
            const int next = m_links[size_t(l)];
            if (m_islands[size_t(next)].owner == facts.owner && work.reachMarks[size_t(next)] != work.reachStamp) {
                work.reachMarks[size_t(next)] = work.reachStamp;
                work.reach.push_back(next);
            }
        }
    }
}

void IslandAnalysis::WalkNetwork(int player) const
{
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    if (work.netPlayer == player && work.netRun == m_snapshot)
        return;
    work.netPlayer = player;
    work.netRun = m_snapshot;
    work.netStamp = work.NextStamp();
    const int root = m_players[size_t(player)].stockpile;
    work.walk.clear();
    work.walk.push_back(root);
    work.netMarks[size_t(root)] = work.netStamp;
    for (size_t at = 0; at < work.walk.size(); ++at) {
        const int island = work.walk[at];
        const int owner = m_islands[size_t(island)].owner;
        if (owner < 0)
            continue;
        for (int l = m_linkStart[size_t(island)]; l < m_linkStart[size_t(island) + 1]; ++l) {
            const int next = m_links[size_t(l)];
            if (m_islands[size_t(next)].owner == owner && work.netMarks[size_t(next)] != work.netStamp) {
                work.netMarks[size_t(next)] = work.netStamp;
                work.walk.push_back(next);
            }
        }
    }
}

IslandAnalysis::Share IslandAnalysis::CutOff(int island) const
{
    if (island < 0 || size_t(island) >= m_islands.size())
        return Share();
    const int owner = m_islands[size_t(island)].owner;
    const int root = owner >= 0 && size_t(owner) < m_players.size() ? m_players[size_t(owner)].stockpile : -1;
    return CutOff(island, root);
}

IslandAnalysis::Share IslandAnalysis::CutOff(int island, int root) const
{
    Share share;
    if (island < 0 || size_t(island) >= m_islands.size())
        return share;
    if (root < 0 || size_t(root) >= m_islands.size()) {
        share.count = NoStockpileLoss;
        return share;
    }
    if (island == root) {
        share.count = StockpileLoss;
        return share;
    }
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    work.Prepare(m_islands.size());
    WalkReach(root);
    if (work.reachMarks[size_t(island)] != work.reachStamp)
        return share;
    // What stays joined to the root without the island, enabled or not.
    const std::uint32_t without = work.NextStamp();
    work.walk.clear();
    work.walk.push_back(root);
    work.walkMarks[size_t(root)] = without;
    for (size_t at = 0; at < work.walk.size(); ++at) {
        const int from = work.walk[at];
        const int owner = m_islands[size_t(from)].owner;
        if (owner < 0)
            continue;
        for (int l = m_linkStart[size_t(from)]; l < m_linkStart[size_t(from) + 1]; ++l) {
            const int next = m_links[size_t(l)];
            if (next != island && m_islands[size_t(next)].owner == owner && work.walkMarks[size_t(next)] != without) {
                work.walkMarks[size_t(next)] = without;
                work.walk.push_back(next);
            }
        }
    }
    // NextStamp may have cleared the marks when the stamps wrapped.
    if (work.reachRoot != root)
        WalkReach(root);
    for (const int reached : work.reach) {
        if (work.walkMarks[size_t(reached)] == without)
            continue;
        ++share.count;
        share.production += m_islands[size_t(reached)].production;
        share.resources += m_islands[size_t(reached)].resources;
    }
    return share;
}

IslandAnalysis::Share IslandAnalysis::Gain(int island, int player) const
{
    Share share;
    if (island < 0 || size_t(island) >= m_islands.size() || player < 0 || size_t(player) >= m_players.size())
        return share;
    const int root = m_players[size_t(player)].stockpile;
    if (Owns(player, island) || root < 0)
        return share;
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    work.Prepare(m_islands.size());
    WalkNetwork(player);
    // The network grown through the island: the player's islands and it.
    const std::uint32_t ext = work.NextStamp();
    if (work.netPlayer != player)
        WalkNetwork(player);
    work.walk.clear();
    work.walk.push_back(root);
    work.walkMarks[size_t(root)] = ext;
    for (size_t at = 0; at < work.walk.size(); ++at) {
        const int from = work.walk[at];
        for (int l = m_linkStart[size_t(from)]; l < m_linkStart[size_t(from) + 1]; ++l) {
            const int next = m_links[size_t(l)];
            if ((next == island || Owns(player, next)) && work.walkMarks[size_t(next)] != ext) {
                work.walkMarks[size_t(next)] = ext;
                work.walk.push_back(next);
            }
        }
    }
    for (const int reached : work.walk) {
        if (work.netMarks[size_t(reached)] == work.netStamp)
            continue;
        ++share.count;
        share.production += m_islands[size_t(reached)].production;
        share.resources += m_islands[size_t(reached)].resources;
    }
    return share;
}

float IslandAnalysis::Distance(int a, int b) const
{
    const IslandFacts& p = m_islands[size_t(a)];
    const IslandFacts& q = m_islands[size_t(b)];
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void IslandAnalysis::AssignRoles()
{
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    float ties = 0.0f;
    for (size_t p = 1; p < m_players.size(); ++p) {
        const int player = int(p);
        work.a.Clear();
        work.b.Clear();
        for (size_t i = 0; i < m_records.size() && i < m_islands.size(); ++i) {
            if (!m_islands[i].enabled || !Owns(player, int(i)))
                continue;
            Record& record = m_records[i];
            work.a.Insert(100.0f - float(record.lostCount), int(i), ties);
            bool found = false;
            float nearest = 0.0f;
            for (size_t j = 0; j < m_islands.size(); ++j) {
                const IslandFacts& other = m_islands[j];
                if (!other.enabled || other.owner < 0 || other.owner == player)
                    continue;
                const float distance = Distance(int(i), int(j));
                if (!found || distance < nearest) {
                    nearest = distance;
                    found = true;
                }
            }
            if (found) {
                record.enemyDistance = nearest;
                work.b.Insert(nearest, int(i), ties);
            }
        }
        work.c.Clear();
        for (size_t i = 0; i < work.b.GetCount(); ++i) {
            const int a = work.a.FindValue(work.b[i].value);
            work.c.Insert(float(int(i) + a) * 0.5f, work.b[i].value, ties);
        }
        const int defensive = RoundHalfEven(double(work.b.GetCount()) * 0.5);
        for (size_t i = 0; i < size_t(defensive) && i < work.c.GetCount(); ++i)
            m_records[size_t(work.c[i].value)].role = RoleDefensive;
        work.c.RemoveFront(size_t(defensive));
        work.d.Clear();
        for (size_t i = 0; i < work.c.GetCount(); ++i) {
            const int island = m_records[size_t(work.c[i].value)].island;
            work.d.Insert(100.0f - m_islands[size_t(island)].resources, island, ties);
        }
        const int mining = RoundHalfEven(double(int(work.b.GetCount()) - defensive) * 0.5);
        for (size_t i = 0; i < work.c.GetCount(); ++i) {
            Record& record = m_records[size_t(work.c[i].value)];
            const int k = work.d.FindValue(record.island);
            record.role = k >= 0 && k < mining ? RoleMining : RoleProduction;
        }
    }
}

void IslandAnalysis::UpdatePriorities()
{
    for (size_t p = 0; p < m_players.size(); ++p) {
        const PlayerFacts& player = m_players[p];
        if (player.id == 0)
            continue;
        const int defenceTarget = int(float(player.total) * 0.5f);
        const int productionTarget = int(float(player.total - player.defences) * (1.0f - 0.5f));
        const int miningTarget = int(float(player.total - player.defences) * 0.5f);
        const float defence = defenceTarget > player.defences ? 2.0f : 1.0f;
        const float production = productionTarget > player.factories ? 2.0f : 1.0f;
        const float mining = miningTarget > player.mines ? 2.0f : 1.0f;
        for (size_t i = 0; i < m_records.size() && i < m_islands.size(); ++i) {
            const IslandFacts& island = m_islands[i];
            if (!island.enabled || island.owner != int(p))
                continue;
            Record& record = m_records[i];
            if (island.type == record.role) {
                record.changePriority = 0.0f;
                continue;
            }
            switch (record.role) {
            case RoleDefensive: record.changePriority = float(record.lostCount) * defence; break;
            case RoleMining: record.changePriority = island.resources * mining; break;
            case RoleProduction: record.changePriority = island.production * production; break;
            default: record.changePriority = 0.0f; break;
            }
        }
    }
}

int IslandAnalysis::BestStockpile(int player) const
{
    if (player < 0 || size_t(player) >= m_players.size())
        return -1;
    float nearLimit = 50.0f, farLimit = 100.0f;
    if (m_players[size_t(player)].behavior == 1) {
        nearLimit = 30.0f;
        farLimit = 70.0f;
    }
    IslandAnalysisWork& work = IslandAnalysisWork::Get();
    work.candidates.clear();
    for (size_t s = 0; s < m_islands.size(); ++s) {
        if (!m_islands[s].enabled || !Owns(player, int(s)))
            continue;
        unsigned best = 0;
        for (size_t y = 0; y < m_islands.size(); ++y) {
            if (y == s || !m_islands[y].enabled || !Owns(player, int(y)))
                continue;
            const unsigned count = CutOff(int(y), int(s)).count;
            if (count > best)
                best = count;
        }
        if (best > 0)
            work.candidates.push_back({int(s), float(best)});
    }
    for (IslandAnalysisWork::Candidate& candidate : work.candidates) {
        float nearest = FLT_MAX;
        bool found = false;
        for (size_t o = 0; o < m_islands.size(); ++o) {
            if (!m_islands[o].enabled || Owns(player, int(o)))
                continue;
            const float distance = Distance(candidate.island, int(o)) / StockpileDistanceUnit;
            if (!found || distance < nearest) {
                nearest = distance;
                found = true;
            }
        }
        if (nearLimit > nearest)
            candidate.score = nearLimit / nearest * 2.0f * candidate.score;
        else if (nearest > farLimit)
            candidate.score = nearest / nearLimit * candidate.score;
    }
    int chosen = -1;
    float lowest = 0.0f;
    for (const IslandAnalysisWork::Candidate& candidate : work.candidates)
        if (chosen < 0 || candidate.score < lowest) {
            chosen = candidate.island;
            lowest = candidate.score;
        }
    return chosen;
}

void IslandAnalysis::DumpAnalysis() const
{
    for (size_t p = 1; p < m_players.size(); ++p) {
        qlr::LogSeamF(0, "Dumping player %s...", m_players[p].name.c_str());
        for (size_t i = 0; i < m_records.size() && i < m_islands.size(); ++i) {
            const IslandFacts& island = m_islands[i];
            if (!island.enabled || island.owner != int(p))
                continue;
            const Record& record = m_records[i];
            qlr::LogSeamF(0, "Would loose %d islands (~%.02f prod. & %.02f res.) if enemy would conquer %s.",
                          int(record.lostCount), double(record.lostProduction), double(record.lostResources),
                          island.name.c_str());
            for (const IslandAnalysis::PlayerGain& gain : record.gains)
                if (gain.player != island.owner)
                    qlr::LogSeamF(0,
                                  "Player %s would add %d islands to his network by capturing %s (%.02f production "
                                  "& %.02f resource income)",
                                  m_players[size_t(gain.player)].name.c_str(), gain.count, island.name.c_str(),
                                  double(gain.production), double(gain.resources));
            qlr::LogSeamF(0,
                          "%s would best be %s, it has %.02f production and %.02f resource income. Priority to "
                          "change is %.02f",
                          island.name.c_str(), RoleWord(record.role), double(island.production),
                          double(island.resources), double(record.changePriority));
        }
        qlr::LogSeamF(0, "------------------------");
    }
}
