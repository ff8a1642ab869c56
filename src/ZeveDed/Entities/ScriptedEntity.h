// A script-driven entity of the world file: the entities placed under it in
// the file are its subsidiaries, disabled until it enables them; it may mark
// an indoor place (enabling the subsidiaries switches the game's indoor
// state on) and receive the carrier's events. Its own complex state gives
// it the per-frame script call "OnFrame".
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/CarrierListener.h"

namespace game {

class ScriptedEntity : public GameEntity, public CarrierListener {
public:
    // Bits of the "additional" word.
    static constexpr std::uint32_t INDOOR = 0x1;
    static constexpr std::uint32_t CARRIER_LISTENER = 0x2;
    static constexpr std::uint32_t SUBSIDIARIES = 0x100000;

    ScriptedEntity(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ScriptedEntity() override;

    // Position and "additional" from the source, the carrier registration,
    // and the entity starts complexly disabled; without a source only the
    // update.
    void InitFromSource(const qlr::EntitySource* source) override;
    void OnDelete() override;
    bool HasEditableData() override { return true; }
    void EnableComplex() override;
    void DisableComplex() override;
    void AddChildID(qlr::uint id) override { m_subsidiaries.push_back(id); }
    void EOnFrame(qlr::Entity* other, int extra) override;
    using GameEntity::Serialize;
    // The root's record, then the word, the subsidiaries and whether the
    // entity is complexly disabled.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // The scripts' switch of the subsidiaries; each runs once per change.
    void EnableSubsidiaries();
    void DisableSubsidiaries();
    bool AreSubsidiariesEnabled() { return (m_additional & SUBSIDIARIES) != 0; }

    void OnCarrierUnitEvent(qlr::Instance* unit, const char* event) override
    {
        GameEntity::OnCarrierUnitEvent(unit, event);
    }
    void OnCarrierOtherEvent(qlr::Instance* instance, qlr::Instance* unit, const char* event) override
    {
        GameEntity::OnCarrierOtherEvent(instance, unit, event);
    }

    std::uint32_t GetAdditional() const { return m_additional; }
    const std::vector<qlr::uint>& GetSubsidiaries() const { return m_subsidiaries; }

private:
    bool ListensToCarrier() const;
    void SetIndoor(bool on);

    std::uint32_t m_additional = 0;
    std::vector<qlr::uint> m_subsidiaries;
    bool m_listening = false;
};

} // namespace game
