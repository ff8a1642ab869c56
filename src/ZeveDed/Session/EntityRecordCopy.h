// An interactive entity's record kept in memory as a saved game holds it:
// the entity's block, then the blocks of the AI object its record names and
// of that object's handler (as SaveGameAIBlocks writes them), so that the
// reference in the record is to an object the file stores. Read into a
// fresh entity of the same class, which takes the AI object made from its
// block, as an entity of a loaded game does.
//
// Entities the record refers to that stay where they are (a carrier's
// drones) may be named as companions: the file holds an object without a
// block for each, so that the record's references are to objects the file
// stores, and the reader takes the entities it is given for them, in the
// same order, leaving them as they are.
#pragma once

#include <vector>

namespace game {
class GameEntity;
class InteractiveEntity;
} // namespace game

class EntityRecordCopy {
public:
    // The file's bytes; empty when the file could not be closed.
    static std::vector<unsigned char> Save(game::InteractiveEntity& entity,
                                           const std::vector<game::GameEntity*>& companions = {});
    // Reads bytes Save gave into the target; the companions stand for those
    // Save was given (as many as were saved). False when the file does not
    // open or reads with an error.
    static bool Load(game::InteractiveEntity& target, const std::vector<unsigned char>& saved,
                     const std::vector<game::GameEntity*>& companions = {});
};
