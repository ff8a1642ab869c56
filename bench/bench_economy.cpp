// The economy's containers over an item table of 300 rows. Storage: counts
// looked up by item in a stockpile that holds every item, and a round of
// transfers of every item from the stockpile to the barque and back; the
// peer keeps the same entries (limit, count, weight) in a
// boost::container::flat_map by item and does the same arithmetic.
//
//
// Island network analysis: the full analysis over 64 and 256 islands of two
// sides (random trees with extra links), against the same walks of every
// cut-off and gain it makes (the records' and the stockpile choice's) as
// Boost.Graph breadth-first searches over filtered graphs; both give the
// same counts, checked before the timing.
//
// Prints our time / the peer's time; pin it to one core (taskset -c N) on a
// shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <boost/container/flat_map.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/IslandAnalysis.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "support/template_rows.h"

namespace {

constexpr int kItems = 300;
constexpr int kFirstItem = 1000;
constexpr int kLookups = 4096;

// The item table: weights 0.5 to 2, limits 50 to 99 (the barque's half).
struct Economy {
    std::unique_ptr<DataTemplateStore> store;
    Economy()
    {
        qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        Rows items;
        for (int i = 0; i < kItems; ++i)
            items[kFirstItem + 3 * i] = {{"Weight", 0.5f + float(i % 4) * 0.5f},
                                         {"MaxStockpile", float(50 + i % 50)},
                                         {"MaxCarrier", float(50 + i % 50)},
                                         {"MaxBarque", float(25 + i % 25)}};
        std::vector<uint8_t> cache;
        WriteTemplateRows({{"Item", items},
                           {"Constant", {{12707, {{"FloatValue", 1.0e7f}}}, {12709, {{"FloatValue", 1.0e7f}}}}}},
                          "bench-economy", cache);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "bench-economy");
        GetGameConstants().Load(store.get());
    }
};

Economy& TheEconomy()
{
    static Economy economy;
    return economy;
}

std::vector<int> LookupOrder()
{
    std::mt19937 random(300);
    std::vector<int> order(kLookups);
    for (int& item : order)
        item = kFirstItem + 3 * int(random() % kItems) + (random() % 8 == 0 ? 1 : 0);
    return order;
}

// The peer's storage: the same fields per item, the same rules.
struct PeerEntry {
    float weight;
    int limit;
    int count;
};
struct PeerStorage {
    boost::container::flat_map<int, PeerEntry> items;
    float capacity = 1.0e7f;
    float used = 0.0f;

    int Count(int item) const
    {
        const auto found = items.find(item);
        return found == items.end() ? 0 : found->second.count;
    }
    int Add(int item, int count, const PeerEntry& row)
    {
        PeerEntry& entry = items.try_emplace(item, PeerEntry{row.weight, row.limit, 0}).first->second;
        if (used + entry.weight * float(count) > capacity)
            return 0;
        const int fits = std::max(entry.limit - entry.count, 0);
        const int taken = std::min(count, fits);
        entry.count += taken;
        used += entry.weight * float(taken);
        return count - taken;
    }
    int Transfer(PeerStorage& source, int item, int count)
    {
        const auto from = source.items.find(item);
        if (from == source.items.end())
            return count;
        const int moved = std::min(count, from->second.count);
        from->second.count -= moved;
        source.used -= from->second.weight * float(moved);
        const int refused = Add(item, moved, from->second);
        from->second.count += refused;
        source.used += from->second.weight * float(refused);
        return refused;
    }
};

PeerEntry PeerRow(int i, bool barque)
{
    return PeerEntry{0.5f + float(i % 4) * 0.5f, barque ? 25 + i % 25 : 50 + i % 50, 0};
}

void BM_Lookup_Quellar(benchmark::State& state)
{
    TheEconomy();
    GameStorage stockpile(GameStorage::KindStockpile, nullptr);
    for (int i = 0; i < kItems; ++i)
        stockpile.AddItem(GameStorage::KindStockpile, kFirstItem + 3 * i, 10);
    const std::vector<int> order = LookupOrder();
    for (auto _ : state) {
        int sum = 0;
        for (const int item : order)
            sum += stockpile.GetItemCount(item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
}

void BM_Lookup_Boost(benchmark::State& state)
{
    PeerStorage stockpile;
    for (int i = 0; i < kItems; ++i)
        stockpile.Add(kFirstItem + 3 * i, 10, PeerRow(i, false));
    const std::vector<int> order = LookupOrder();
    for (auto _ : state) {
        int sum = 0;
        for (const int item : order)
            sum += stockpile.Count(item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
}

void BM_Transfer_Quellar(benchmark::State& state)
{
    TheEconomy();
    GameStorage stockpile(GameStorage::KindStockpile, nullptr);
    GameStorage barque(GameStorage::KindBarque, nullptr);
    for (int i = 0; i < kItems; ++i)
        stockpile.AddItem(GameStorage::KindStockpile, kFirstItem + 3 * i, 40);
    for (auto _ : state) {
        int refused = 0;
        for (int i = 0; i < kItems; ++i)
            refused += barque.TransferItem(&stockpile, kFirstItem + 3 * i, 30);
        for (int i = 0; i < kItems; ++i)
            refused += stockpile.TransferItem(&barque, kFirstItem + 3 * i, 30);
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems * 2);
}

void BM_Transfer_Boost(benchmark::State& state)
{
    PeerStorage stockpile;
    PeerStorage barque;
    for (int i = 0; i < kItems; ++i) {
        stockpile.Add(kFirstItem + 3 * i, 40, PeerRow(i, false));
        barque.items.emplace(kFirstItem + 3 * i, PeerRow(i, true));
    }
    for (auto _ : state) {
        int refused = 0;
        for (int i = 0; i < kItems; ++i)
            refused += barque.Transfer(stockpile, kFirstItem + 3 * i, 30);
        for (int i = 0; i < kItems; ++i)
            refused += stockpile.Transfer(barque, kFirstItem + 3 * i, 30);
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems * 2);
}

BENCHMARK(BM_Lookup_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup_Boost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transfer_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transfer_Boost)->Unit(benchmark::kMicrosecond);


// Two sides and the neutral one over n islands: a random tree with n / 2
// extra links, each island owned by a side at random (one in eight
// neutral, one in sixteen disabled), each side's stockpile its first island.
struct Archipelago {
    std::vector<std::unique_ptr<VHPlayer>> sides;
    std::vector<std::unique_ptr<IslandModel>> owned;
    std::vector<IslandModel*> islands;
    std::vector<VHPlayer*> players;

    explicit Archipelago(int n)
    {
        std::mt19937 random{unsigned(n)};
        for (unsigned id = 0; id < 3; ++id) {
            sides.push_back(std::make_unique<VHPlayer>(id, id == 0 ? "Neutral" : id == 1 ? "Blue" : "Red"));
            players.push_back(sides.back().get());
        }
        for (int i = 0; i < n; ++i) {
            auto island = std::make_unique<IslandModel>("I", "I", "");
            island->RegisterIndex(i);
            const unsigned roll = random() % 16;
            const int owner = roll < 2 ? 0 : 1 + int(random() % 2);
            if (owner > 0)
                island->SetOwner(players[size_t(owner)]);
            island->SetEnabledInGame(roll != 15);
            island->SetType(3 + int(random() % 3));
            island->SetProducing(true);
            island->SetBaseProduction(float(random() % 10));
            island->SetBaseResources(float(random() % 10));
            island->SetPosition(qlr::Vector3(float(random() % 40000), float(random() % 40000), 0.0f));
            islands.push_back(island.get());
            owned.push_back(std::move(island));
            if (i > 0)
                islands[size_t(i)]->LinkTo(islands[random() % size_t(i)]);
        }
        for (int e = 0; e < n / 2; ++e) {
            const size_t a = random() % size_t(n), b = random() % size_t(n);
            if (a != b)
                islands[a]->LinkTo(islands[b]);
        }
        for (int p = 1; p <= 2; ++p)
            for (IslandModel* island : islands)
                if (island->GetOwner() == players[size_t(p)] && island->IsEnabledInGame()) {
                    players[size_t(p)]->SetStockpile(island);
                    island->SetStockpileMark(true);
                    break;
                }
    }
};

// The peer: the islands as a directed Boost graph (both directions of a
// link), each walk a breadth-first search over it filtered by the walk's
// rule, the incomes as the islands give them.
struct PeerNetwork {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    using Edge = boost::graph_traits<Graph>::edge_descriptor;
    Graph graph;
    std::vector<int> owner;
    std::vector<char> enabled;
    std::vector<float> production, resources;
    std::vector<int> stockpile;
    std::vector<boost::default_color_type> colours;
    std::vector<int> found;

    explicit PeerNetwork(const Archipelago& world) : graph(world.islands.size())
    {
        const size_t n = world.islands.size();
        for (size_t i = 0; i < n; ++i) {
            const IslandModel* island = world.islands[i];
            int o = -1;
            for (size_t p = 0; p < world.players.size(); ++p)
                if (island->GetOwner() == world.players[p])
                    o = int(p);
            owner.push_back(o);
            enabled.push_back(island->IsEnabledInGame());
            production.push_back(island->GetProductionIncome());
            resources.push_back(island->GetResourceIncome(true));
            for (const IslandModel* next : island->GetNeighbors(false))
                boost::add_edge(i, size_t(next->GetArea()), graph);
        }
        for (const VHPlayer* player : world.players)
            stockpile.push_back(player->GetStockpile() ? player->GetStockpile()->GetArea() : -1);
        colours.resize(n);
    }

    struct Recorder : boost::default_bfs_visitor {
        std::vector<int>* found = nullptr;
        template <class G>
        void discover_vertex(size_t v, const G&) const
        {
            found->push_back(int(v));
        }
    };
    // The walks' rules over an edge from s to t.
    enum Mode { Reach, Without, Net, Ext };
    struct WalkRule {
        const PeerNetwork* network = nullptr;
        Mode mode = Reach;
        int x = -1;
        int player = -1;
        bool operator()(const Edge& e) const
        {
            const size_t s = boost::source(e, network->graph), t = boost::target(e, network->graph);
            const std::vector<int>& owner = network->owner;
            switch (mode) {
            case Reach: return network->enabled[s] && owner[s] >= 0 && owner[t] == owner[s];
            case Without: return int(t) != x && owner[s] >= 0 && owner[t] == owner[s];
            case Net: return owner[s] >= 0 && owner[t] == owner[s];
            case Ext: return int(t) == x || owner[t] == player;
            }
            return false;
        }
    };
    // The islands reached from root over the edges the rule lets through.
    std::vector<int> Walk(int root, Mode mode, int x = -1, int player = -1)
    {
        std::vector<int> reached;
        WalkRule rule;
        rule.network = this;
        rule.mode = mode;
        rule.x = x;
        rule.player = player;
        boost::filtered_graph<Graph, WalkRule> view(graph, rule);
        Recorder recorder;
        recorder.found = &reached;
        boost::breadth_first_search(view, size_t(root),
                                    boost::visitor(recorder).color_map(boost::make_iterator_property_map(
                                        colours.begin(), boost::get(boost::vertex_index, graph))));
        return reached;
    }

    unsigned CutOff(int x, int root, float& lostProduction, float& lostResources)
    {
        lostProduction = lostResources = 0.0f;
        if (root < 0)
            return 1;
        if (x == root)
            return 5;
        const std::vector<int> reach = Walk(root, Reach);
        if (std::find(reach.begin(), reach.end(), x) == reach.end())
            return 0;
        const std::vector<int> without = Walk(root, Without, x);
        std::vector<char> kept(owner.size(), 0);
        for (int i : without)
            kept[size_t(i)] = 1;
        unsigned count = 0;
        for (int i : reach)
            if (!kept[size_t(i)]) {
                ++count;
                lostProduction += production[size_t(i)];
                lostResources += resources[size_t(i)];
            }
        return count;
    }
    int Gain(int x, int player)
    {
        const int root = stockpile[size_t(player)];
        if (owner[size_t(x)] == player || root < 0)
            return 0;
        const std::vector<int> net = Walk(root, Net);
        const std::vector<int> ext = Walk(root, Ext, x, player);
        std::vector<char> inNet(owner.size(), 0);
        for (int i : net)
            inNet[size_t(i)] = 1;
        int count = 0;
        for (int i : ext)
            count += inNet[size_t(i)] ? 0 : 1;
        return count;
    }
    // Every walk the analysis makes: the records' cut-offs and gains, and
    // the stockpile choice's cut-offs from every island of each side.
    // Answers the lost counts and gains in record order, then each side's
    // best cut-off per island.
    std::vector<int> Run()
    {
        std::vector<int> out;
        const size_t n = owner.size();
        float p = 0.0f, r = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            if (!enabled[i]) {
                out.push_back(0);
                continue;
            }
            const int o = owner[i];
            out.push_back(int(CutOff(int(i), o >= 0 ? stockpile[size_t(o)] : -1, p, r)));
            for (int player = 1; player < int(stockpile.size()); ++player)
                out.push_back(Gain(int(i), player));
        }
        for (int player = 1; player < int(stockpile.size()); ++player)
            for (size_t s = 0; s < n; ++s) {
                if (!enabled[s] || owner[s] != player)
                    continue;
                unsigned best = 0;
                for (size_t y = 0; y < n; ++y)
                    if (y != s && enabled[y] && owner[y] == player)
                        best = std::max(best, CutOff(int(y), int(s), p, r));
                out.push_back(int(best));
            }
        return out;
    }
};

// The same numbers from the analysis.
std::vector<int> AnalysisNumbers(IslandAnalysis& analysis, const Archipelago& world)
{
    std::vector<int> out;
    for (const IslandAnalysis::Record& record : analysis.GetRecords()) {
        out.push_back(int(record.lostCount));
        for (const IslandAnalysis::PlayerGain& gain : record.gains)
            out.push_back(gain.count);
    }
    for (int player = 1; player < int(world.players.size()); ++player)
        for (size_t s = 0; s < world.islands.size(); ++s) {
            const IslandModel* island = world.islands[s];
            if (!island->IsEnabledInGame() || island->GetOwner() != world.players[size_t(player)])
                continue;
            unsigned best = 0;
            for (size_t y = 0; y < world.islands.size(); ++y)
                if (y != s && world.islands[y]->IsEnabledInGame() &&
                    world.islands[y]->GetOwner() == world.players[size_t(player)])
                    best = std::max(best, analysis.CutOff(int(y), int(s)).count);
            out.push_back(int(best));
        }
    return out;
}

bool SameResults(int n)
{
    Archipelago world(n);
    IslandAnalysis analysis;
    analysis.Analyse(world.islands, world.players);
    PeerNetwork peer(world);
    return AnalysisNumbers(analysis, world) == peer.Run();
}

void BM_Analyse_Quellar(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!SameResults(n)) {
        state.SkipWithError("the analysis and the peer disagree");
        return;
    }
    Archipelago world(n);
    IslandAnalysis analysis;
    for (auto _ : state) {
        analysis.Analyse(world.islands, world.players);
        benchmark::DoNotOptimize(analysis.GetRecords().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Analyse_Boost(benchmark::State& state)
{
    const int n = int(state.range(0));
    Archipelago world(n);
    for (auto _ : state) {
        PeerNetwork peer(world);
        std::vector<int> out = peer.Run();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_Analyse_Quellar)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analyse_Boost)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"storage lookups over 300 items, quellar / boost flat_map", "BM_Lookup_Quellar", "BM_Lookup_Boost", 1.0},
        {"storage transfers over 300 items, quellar / boost flat_map", "BM_Transfer_Quellar", "BM_Transfer_Boost",
         1.0},
        {"island analysis over 64 islands, quellar / boost graph BFS", "BM_Analyse_Quellar/64", "BM_Analyse_Boost/64",
         1.0},
        {"island analysis over 256 islands, quellar / boost graph BFS", "BM_Analyse_Quellar/256",
         "BM_Analyse_Boost/256", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
