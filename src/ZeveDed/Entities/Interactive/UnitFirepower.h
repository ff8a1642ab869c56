// What an interactive entity gives its AI object beyond its matrix: the
// three snapshot points are the entity's translation, as the object takes
// them without a provider, and the firepower is the entity's attack power
// (the mean attack of its ready, loaded weapons), which the object's
// targeting reports to the threat maps.
#pragma once

#include "AILib/AIPositionProvider.h"

namespace game {

class InteractiveEntity;

class UnitFirepower : public tideai::AIPositionProvider {
public:
    explicit UnitFirepower(const InteractiveEntity& entity) : m_entity(entity) {}

    qlr::Vector3 GetPosition() const override;
    qlr::Vector3 GetThirdPoint() const override { return GetPosition(); }
    qlr::Vector3 GetNavigationPoint() const override { return GetPosition(); }
    float GetFirepower() const override;

private:
    const InteractiveEntity& m_entity;
};

} // namespace game
