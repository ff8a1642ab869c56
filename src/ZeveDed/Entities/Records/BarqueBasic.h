// The supply barque's record (kind 2): a naval record with the barque's
// shuttle state between the carrier and the stockpile island.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Records/NavalBasic.h"

namespace game {

class BarqueBasic : public NavalBasic {
public:
    // The map-object type of a barque.
    static constexpr int BarqueMapObjectType = 13;
    // The barque state: idle, going to the carrier, going to the stockpile
    // island, unloading at the carrier.
    static constexpr std::uint32_t Idle = 0;
    static constexpr std::uint32_t ToCarrier = 1;
    static constexpr std::uint32_t ToStockpile = 2;
    static constexpr std::uint32_t Unloading = 3;
    static constexpr float ReplanDelay = 3.0f;
    // How long the barque unloads at the carrier, and how near the carrier
    // it arrives while the carrier cruises and while it lies still.
    static constexpr float UnloadTime = 5.0f;
    static constexpr float CruisingCarrierReach = 300.0f;
    static constexpr float CarrierReach = 80.0f;

    explicit BarqueBasic(int item = -1) : NavalBasic(KindBarque, item) {}

    int GetMapObjectType() const override { return BarqueMapObjectType; }
    bool IsCruising() const override { return m_state != Idle; }
    bool IsBarque() const override { return true; }
    // A barque is shown while it is active and cruising at the game's
    // current island, whoever owns it.
    void UpdateShown(bool force) override;

    bool IsIdle() const { return m_state == Idle; }
    // On its shuttle (any state but idle).
    bool IsBusy() const override { return !IsIdle(); }

    // The naval spawn; a barque new to the map gets a full tank, then it is
    // shown or hidden (forced), its map object marked, and one bound for
    // the carrier plans again at once.
    InteractiveEntity* SpawnEntity(const qlr::Matrix43& at, bool a, bool b, bool c, bool d) override;
    // The map object's mark of a spawned barque.
    static constexpr std::uint32_t MapBarqueSpawned = 128;
    // The supply shuttle's strategic step: the route following and the
    // follower, the re-plan towards a moving carrier, the unloading, the
    // island it is at and its arrivals.
    void Process() override;
    // Going to the carrier (state 1) or to the stockpile island (state 2).
    void SendToCarrier() override;
    void SendToStockpile() override;
    // The estimate to where the barque is bound: from where it is (from
    // the stockpile while idle) to the carrier, or to the stockpile; 0
    // without a stockpile or while unloading.
    float GetRemainingTravelTime() const override;
    // The local player's barque at the carrier starts unloading.
    void BeginUnloading();

    void WriteBlock(qlr::SerializeOutputAdapter& out) const override;
    bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context) override;

    std::uint32_t GetBarqueState() const { return m_state; }
    void SetBarqueState(std::uint32_t state) { m_state = state; }
    bool IsReplanRequested() const { return m_replan; }
    void SetReplan(bool on) { m_replan = on; }
    float GetReplanTimer() const { return m_replanTimer; }
    void SetReplanTimer(float t) { m_replanTimer = t; }
    float GetUnloadTimer() const { return m_unloadTimer; }
    void SetUnloadTimer(float t) { m_unloadTimer = t; }

private:
    // Moves the shuttle to the state, and the log tells a change:
    //   Barque state FROM -> TO (NAME)
    void EnterState(std::uint32_t state);

    std::uint32_t m_state = Idle;
    bool m_replan = false;
    float m_replanTimer = ReplanDelay;
    float m_unloadTimer = 0.0f;
};

} // namespace game
