// The entities the units' plans refer to in a save. The plans themselves
// and their actions are written with the units' handlers
// (SaveGameAIBlocks); the game's actions name their targets by reference,
// so each entity such an action refers to is written first as a block that
// names the entity by its ID ("INST", or "AIOB" for an AI object's), since
// the world's file makes the entities again.
//
// The reading side makes the blocks' objects for the save's reader: an
// entity block finds the world's entity of that ID. Targets that found no
// entity are none (the action then ends).
#pragma once

#include <memory>
#include <vector>

#include "core/qlr_serialize.h"

namespace qlr {
class BaseWorld;
}

namespace game {
class GameEntity;
class ReferenceAnchor;
} // namespace game

class SavedPlans {
public:
    static void Write(qlr::SerializeOutputAdapter& out, qlr::BaseWorld* world);

    // True for the tags and class names whose blocks this side makes.
    static bool Accepts(qlr::uint type, const char* className);
    // The object of a block (null for a block that is not an entity's).
    void* CreateObject(qlr::uint type, const char* className);
    // Reads a block's content into the object CreateObject made; entities
    // are found in the world.
    void Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in, qlr::BaseWorld* world);
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint type) const;

private:
    struct EntityBlock {
        game::GameEntity* entity = nullptr;
    };

    std::vector<std::unique_ptr<EntityBlock>> m_entities;
};
