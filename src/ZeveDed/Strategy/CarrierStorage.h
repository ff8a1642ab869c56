// The carrier's storage (kind 2): besides items it holds the carrier's fuel
// as an amount up to the capacity of EntityStyle row 203 (PlayerFuel), and
// it fits exchangeable weapons taken from the stockpile or the barque on
// the carrier directly. Its saved record adds Float fuel and Float fuel
// capacity to the storage's.
#pragma once

#include "ZeveDed/Strategy/GameStorage.h"

class CarrierStorage : public GameStorage {
public:
    static constexpr int FuelStyleRow = 203;

    explicit CarrierStorage(game::UnitOwner* owner);

    float GetFuel() const { return m_fuel; }
    float GetFuelCapacity() const { return m_fuelCapacity; }
    void SetFuelCapacity(float capacity);
    // Fuel items answer the fuel, truncated.
    int GetItemCount(int item) const override;
    // A fuel item without an entry answers the fuel capacity, truncated.
    int GetItemLimit(int item) const override;
    // Exchangeable weapons from the stockpile or the barque are fitted on
    // the side's carrier (one item used, the rest refused); fuel fills the
    // tank up to the capacity (all refused when it is full); other items as
    // any storage, and the local side's scripts hear "OnCarrierStorage"
    // when anything was taken.
    int AddItem(int source, int item, int count) override;
    // False when the fuel is short of the amount; otherwise (unless only
    // testing) the amount is used.
    bool ConsumeFuel(float amount, bool testOnly);
    // Fuel = fraction x capacity.
    void SetFuelFraction(float fraction);

    void Write(qlr::SerializeOutputAdapter& out) const override;
    bool Read(qlr::SerializeInputAdapter& in) override;

private:
    float m_fuel = 0.0f;
    float m_fuelCapacity = 0.0f;
    float m_fuelReciprocal = 0.0f;
};
