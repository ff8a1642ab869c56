// A side's production: its resources and their limit, one item for every
// row of the Item table, the queue of items being made (the first is the
// one worked on), and the statistics of the side's island network from
// which the resources limit and the production speed follow. Each frame
// the side's update advances the first item; finished units go into the
// target storage (the side's stockpile). A script instance of the class
// "GameProduction".
//
// Saved record: Bool working, Bool supplies enabled; Float resources,
// mined total, resources limit; Float production, income total, income
// connected, production, stockpile and mining scale; UInt16 number of
// items and every item's record in item order; UInt16 queue length and the
// queued items' identifiers as UInt16, in queue order; UInt32 the units
// delivered (a record without it reads as none delivered).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/qlr_instance.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class DataTemplateStore;
class GameProductionItem;
class GameStorage;
class IslandModel;

class GameProduction : public qlr::Instance {
public:
    static constexpr int Kind = 4;
    // The network counters: 1 islands, 2 of them connected to the
    // stockpile, then (connected, all) of other types 3/4, mines 5/6,
    // factories 7/8 and defences 9/10.
    static constexpr unsigned CounterCount = 13;
    // Constant rows of the resources limit: per connected mine, and base.
    static constexpr int LimitPerMineConstant = 10992;
    static constexpr int LimitBaseConstant = 10994;

    // One item per Item row of the store (none without a store).
    explicit GameProduction(const DataTemplateStore* store);
    ~GameProduction() override;
    GameProduction(const GameProduction&) = delete;
    GameProduction& operator=(const GameProduction&) = delete;

    void SetTargetStorage(GameStorage* storage) { m_target = storage; }
    GameStorage* GetTargetStorage() const { return m_target; }

    bool IsWorking() const { return m_working; }
    void EnableWork(bool on) { m_working = on; }
    bool IsSuppliesEnabled() const { return m_supplies; }
    void EnableSupplies(bool on) { m_supplies = on; }
    float GetResources() const { return m_resources; }
    float GetResourcesLimit() const { return m_resourcesLimit; }
    // The resources are not clipped to a new limit.
    void SetResourcesLimit(float limit) { m_resourcesLimit = limit; }
    // Up to the limit, down to 0; an amount of 0 or less (or no number)
    // changes nothing.
    void IncreaseResources(float amount);
    void DecreaseResources(float amount);
    float GetMinedTotal() const { return m_minedTotal; }
    // The units the production handed to its target storage since the side
    // was made.
    unsigned GetDeliveredTotal() const { return m_deliveredTotal; }
    void ResetMinedTotal() { m_minedTotal = 0.0f; }
    float GetProduction() const { return m_production; }
    float GetIncomeTotal() const { return m_incomeTotal; }
    float GetIncomeConnected() const { return m_incomeConnected; }
    float GetProductionScale() const { return m_productionScale; }
    void SetProductionScale(float scale) { m_productionScale = scale; }
    float GetStockpileScale() const { return m_stockpileScale; }
    void SetStockpileScale(float scale) { m_stockpileScale = scale; }
    float GetMiningScale() const { return m_miningScale; }
    void SetMiningScale(float scale) { m_miningScale = scale; }

    // The item of an identifier, found by halving; null without one.
    GameProductionItem* GetItem(int item) const;
    std::size_t GetItemCount() const { return m_items.size(); }
    GameProductionItem* GetItemAt(std::size_t index) const { return m_items[index].second.get(); }
    bool IsEnabled(int item) const;
    void Enable(int item);
    void Disable(int item);
    void EnableAll(bool on);
    int CurrentProductionCount(int item) const;
    // Orders count units (count above 0) of an enabled item; a disabled
    // item is refused with one line.
    void Start(int item, int count);
    // Cancels up to the queued count (at least 1); the last unit pays back
    // the work done on it.
    void Cancel(int item, int count);
    float GetItemProgress(int item) const;

    // The queue, as the production screen reads and reorders it.
    std::size_t GetQueueLength() const { return m_queue.size(); }
    GameProductionItem* GetQueued(std::size_t index) const { return m_queue[index]; }
    void SwapQueued(std::size_t a, std::size_t b);
    // The items whose EntitySort row is 5210 (filter 1), 5211 (3) or 5212
    // (4); every item for any other filter. The list lives until the next
    // call.
    const std::vector<GameProductionItem*>& ListItemsForUnit(int filter);

    // The frame: slice in game seconds. Answers the units delivered into
    // the target storage this frame (the item: GetLastDelivered).
    int Update(float slice);
    int GetLastDelivered() const { return m_lastDelivered; }

    // The network statistics, counted anew when the game recounts the
    // side's islands.
    void ResetNetworkStatistics();
    void AddNetworkIsland(const IslandModel& island);
    void UpdateResourcesLimit();
    int GetCounter(unsigned index) const { return index < CounterCount ? m_counters[index] : 0; }
    // The counters as the statistics screen's summary shows them: the
    // (connected, all) pairs of the other islands, factories, mines and
    // defences, then the available resources.
    std::string FormatNetworkStatistics() const;
    // Mined resources, scaled by the mining scale, up to the limit.
    void AddMinedResources(float amount);

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the whole record before anything changes: false (the production
    // as it was) for a short or inconsistent record. Items are matched by
    // identifier; identifiers this production lacks are passed over. The
    // queue holds exactly the items with units ordered. A
    // record of an older build (it begins with an integer) is refused;
    // IsOlderRecord tells it apart.
    bool Read(qlr::SerializeInputAdapter& in);
    static bool IsOlderRecord(qlr::SerializeInputAdapter& in);

    // The scripts' natives.
    GameProductionItem* GetItemObject(int item) const;

private:
    void RemoveFromQueue(GameProductionItem* item);

    bool m_working = false;
    bool m_supplies = false;
    float m_resources = 0.0f;
    float m_resourcesLimit = std::numeric_limits<float>::max();
    float m_minedTotal = 0.0f;
    unsigned m_deliveredTotal = 0;
    float m_production = 0.0f;
    float m_incomeTotal = 0.0f;
    float m_incomeConnected = 0.0f;
    float m_productionScale = 1.0f;
    float m_stockpileScale = 1.0f;
    float m_miningScale = 1.0f;
    GameStorage* m_target = nullptr;
    std::vector<std::pair<int, std::unique_ptr<GameProductionItem>>> m_items;
    std::vector<GameProductionItem*> m_queue;
    std::vector<GameProductionItem*> m_filtered;
    int m_counters[CounterCount] = {};
    int m_lastDelivered = -1;
};
