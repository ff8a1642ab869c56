// The sources' preparations until the entity classes that own them land: a
// character's source has its character's preload (its animations, its
// style's models and the entity world its style names); the sources of the
// models, parts, doors, hangars, particle effects and interactive entities
// are passed over.
#pragma once

#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"

namespace game {

class StandInSourcePreparation : public EntitySourcePreparation {
public:
    void Prepare(const char* kind, const qlr::EntitySource* source, EntityWorldPreloader* worlds) override;
};

} // namespace game
