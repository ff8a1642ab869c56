// The supply ship of the strategy layer: its journey is decided on the
// strategic map by its storage record, and the ship in the world follows
// that record every frame at its template's sea height. It cannot be
// damaged and is never functional as a fighting unit.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"

struct CNavalVehicleTemplate;

namespace game {

class Barque : public NavalVehicle {
public:
    Barque(const qlr::Class* cls, const qlr::EntitySource* source);

    using NavalVehicle::Serialize;
    // The record's physics flag follows the ship's physics first.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    // The unit's motion update does not run for a barque.
    void EOnTick(qlr::Entity*, int) override {}
    bool CanCarryFollowers() override { return true; }
    bool PrepareAI(bool clientMode) override;
    // Its aim error: its data's over-aim, the difficulty and its skill.
    float GetAimReactionTime() const override;
    // Planned by the AI's motion controller with path steering.
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override;
    int GetNavigationAgentType() const override { return 5; }
    void DestroyAI() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void EnableAI() override;
    int GetTemplateListId() override { return 10931; }
    void Teleport(const qlr::Vector3& position, float yaw) override;
    bool IsFunctional() const override { return false; }
    float GetMapHeight() override;

    // The ship takes its record's map heading and centre.
    void FollowStrategicRecord();
    // The naval row of the ship's style; null without one.
    const CNavalVehicleTemplate* GetNavalRow() const override;
};

} // namespace game
