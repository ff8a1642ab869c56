// The economy's tests: a template store of a few items (a body with limits
// and weight, fuel, an exchangeable and a fixed weapon, an unlimited
// supply), the capacities and limits of the constant table, a side that
// owns the storages (local or not, with or without a carrier), and a game
// that records the economy's script events. The store and the constants
// are the process's for the fixture's life.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/CarrierWeaponFitting.h"
#include "ZeveDed/Strategy/EconomySession.h"
#include "datalib/DataTemplateStore.h"
#include "support/bench_game.h"
#include "template_cache.h"
#include "world/qlr_entity.h"

namespace economy_test {

constexpr const char* kCacheId = "economy";
// Items.
constexpr int Body = 100;      // weight 2; limits 3 stockpile, 5 carrier, 2 barque
constexpr int Fuel = 101;      // a tank of 10 per item
constexpr int Launcher = 102;  // exchangeable weapon
constexpr int Gun = 103;       // weapon, not exchangeable
constexpr int Supply = 104;    // weight 1, unlimited everywhere
constexpr int Missing = 999;   // no row
// Capacities: stockpile 20, carrier 0 (weight not counted), barque 6.
constexpr float StockpileCapacity = 20.0f;
constexpr float BarqueCapacity = 6.0f;
constexpr float FuelCapacity = 100.0f;

inline std::map<std::string, Rows> EconomyRows()
{
    return {
        {"ItemSort", {{1, {}}, {3, {}}, {4107, {}}, {5916, {}}, {5210, {}}, {5211, {}}}},
        {"ItemCategory", {{2, {}}, {3, {}}}},
        {"Weapon", {{900, {{"IsExchageable", 1.0f}}}, {901, {}}}},
        {"ItemData", {{700, {{"FAttackAA", 1.5f}, {"FTechLevel", 3.0f}}}}},
        {"Entity", {{1, {}}, {2, {}}}},
        {"MountPoint", {{50, {}}, {51, {}}}},
        {"EntityMountPoint", {{1, {{"Entity", 2.0f}, {"MountPoint", 50.0f}}}, {2, {{"Entity", 1.0f}, {"MountPoint", 51.0f}}}}},
        {"ItemMountPoint", {{1, {{"Item", float(Body)}, {"MountPoint", 50.0f}}}, {2, {{"Item", float(Gun)}, {"MountPoint", 51.0f}}}}},
        {"EntityStyle", {{203, {{"PlayerFuel", FuelCapacity}}}}},
        {"Item",
         {{Body,
           {{"Sort", 1.0f}, {"Category", 2.0f}, {"Weight", 2.0f}, {"MaxStockpile", 3.0f}, {"MaxCarrier", 5.0f},
            {"MaxBarque", 2.0f}, {"ProductionTime", 1.0f}, {"ProductionValue", 100.0f}, {"Data", 700.0f},
            {"EntitySort", 5210.0f}}},
          {Fuel, {{"Sort", 5916.0f}, {"Weight", 1.0f}, {"MaxCarrier", 10.0f}, {"MaxStockpile", -1.0f}}},
          {Launcher, {{"Sort", 4107.0f}, {"Weapon", 900.0f}, {"MaxStockpile", 9.0f}, {"MaxCarrier", 9.0f}}},
          {Gun,
           {{"Sort", 3.0f}, {"Category", 3.0f}, {"Weapon", 901.0f}, {"MaxStockpile", 9.0f}, {"MaxCarrier", 9.0f},
            {"EntitySort", 5211.0f}}},
          {Supply,
           {{"Weight", 1.0f}, {"MaxStockpile", -1.0f}, {"MaxCarrier", -1.0f}, {"MaxBarque", -1.0f},
            {"ProductionValue", 10.0f}}}}},
        {"Constant",
         {{12707, {{"FloatValue", StockpileCapacity}}},
          {12708, {{"FloatValue", 0.0f}}},
          {12709, {{"FloatValue", BarqueCapacity}}},
          {10992, {{"FloatValue", 500.0f}}},
          {10994, {{"FloatValue", 250.0f}}}}},
    };
}

// The side the storages belong to.
class Side : public game::UnitOwner {
public:
    bool local = false;
    qlr::Entity* carrier = nullptr;
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
    bool IsLocalOwner() const override { return local; }
    qlr::Entity* GetCarrierEntity() const override { return carrier; }
};

// The game, as far as the economy raises events into it.
class EconomyGame : public IdleGame, public EconomySession {
public:
    EconomyGame() : m_previous(GetGame()) { SetGame(this); }
    ~EconomyGame() override { SetGame(m_previous); }
    void OnItemProduced(int item, int count) override
    {
        events.push_back("produced " + std::to_string(item) + " x" + std::to_string(count));
    }
    void OnCarrierStorage(int source, int item, int count) override
    {
        events.push_back("carrier " + std::to_string(source) + " " + std::to_string(item) + " x" +
                         std::to_string(count));
    }
    std::vector<std::string> events;

private:
    GameSession* m_previous;
};

// The rows as the process's store and constants, and the weapon fitting
// recorded, for its life.
// The fits the storages ask for, in order.
class RecordedFitting : public CarrierWeaponFitting {
public:
    void FitWeaponItem(qlr::Entity* carrier, int item) override
    {
        if (carrier)
            m_fitted.push_back(item);
    }
    const std::vector<int>& GetFittedItems() const { return m_fitted; }

private:
    std::vector<int> m_fitted;
};

class EconomyStore {
public:
    EconomyStore()
    {
        const std::vector<uint8_t> cache = TemplateCache(EconomyRows(), kCacheId);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kCacheId);
        EXPECT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        GetGameConstants().Load(store.get());
        CarrierWeaponFitting::Choose(&fitting);
    }
    ~EconomyStore()
    {
        CarrierWeaponFitting::Choose(nullptr);
        GetGameConstants() = GameConstants();
    }
    EconomyStore(const EconomyStore&) = delete;
    EconomyStore& operator=(const EconomyStore&) = delete;

    std::unique_ptr<DataTemplateStore> store;
    RecordedFitting fitting;
};

class EconomyTest : public ::testing::Test {
protected:
    EconomyStore economy;
    std::unique_ptr<DataTemplateStore>& store = economy.store;
    RecordedFitting& fitting = economy.fitting;
    Side side;
};

} // namespace economy_test
