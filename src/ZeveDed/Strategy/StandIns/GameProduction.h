// A side's production as far as the player needs it: kind 4, the storage it
// draws from and fills, the resources mined into it, its per-frame step,
// and a saved record of its own (UInt32 kind, Float mined total).
#pragma once

#include <cstdint>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class GameStorage;

class GameProduction {
public:
    static constexpr std::uint32_t Kind = 4;

    GameProduction() = default;
    GameProduction(const GameProduction&) = delete;
    GameProduction& operator=(const GameProduction&) = delete;

    void SetStorage(GameStorage* storage) { m_storage = storage; }
    GameStorage* GetStorage() const { return m_storage; }

    // Resources mined on the side's islands; a negative or non-numeric
    // amount adds nothing.
    void AddMinedResources(float amount);
    float GetMinedTotal() const { return m_mined; }
    void ResetMinedTotal() { m_mined = 0.0f; }

    // The production's figures the scripts read and set: its resources
    // and their limit, its production, its income in total and from the
    // connected islands, and the scales of production, stockpile and
    // mining.
    float GetResources() const { return m_resources; }
    void SetResources(float value) { m_resources = value; }
    float GetResourcesLimit() const { return m_resourcesLimit; }
    void SetResourcesLimit(float value) { m_resourcesLimit = value; }
    float GetProduction() const { return m_production; }
    void SetProduction(float value) { m_production = value; }
    float GetIncomeTotal() const { return m_incomeTotal; }
    void SetIncomeTotal(float value) { m_incomeTotal = value; }
    float GetIncomeConnected() const { return m_incomeConnected; }
    void SetIncomeConnected(float value) { m_incomeConnected = value; }
    float GetProductionScale() const { return m_productionScale; }
    void SetProductionScale(float value) { m_productionScale = value; }
    float GetStockpileScale() const { return m_stockpileScale; }
    void SetStockpileScale(float value) { m_stockpileScale = value; }
    float GetMiningScale() const { return m_miningScale; }
    void SetMiningScale(float value) { m_miningScale = value; }

    // The per-frame step: counted.
    void Update(float) { ++m_updates; }
    unsigned GetUpdateCount() const { return m_updates; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False for a record of another kind, a mined total that is no
    // non-negative number, or a short read.
    bool Read(qlr::SerializeInputAdapter& in);

private:
    GameStorage* m_storage = nullptr;
    float m_mined = 0.0f;
    unsigned m_updates = 0;
    float m_resources = 0.0f, m_resourcesLimit = 0.0f, m_production = 0.0f;
    float m_incomeTotal = 0.0f, m_incomeConnected = 0.0f;
    float m_productionScale = 1.0f, m_stockpileScale = 1.0f, m_miningScale = 1.0f;
};
