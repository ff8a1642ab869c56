// The AI objects of a save's entities and their handlers. Each AI object
// an entity of the action world drives is written as an "AIOB" block of
// the class "Object" (its record), followed by its single-object handler's
// "AIHN" block of the class "SingleObjectHandler"; the entity's own record
// names the object.
//
// The reading side makes the objects of those blocks for the save's reader:
// an "AIOB" block of the class "Object" a new AI object, which the entity
// whose record names it takes over; an "AIHN" block of one of the handler
// classes ("SingleObjectHandler", "MultiObjectHandler", "SquadHandler") a
// handler's record, whose single-object form gives its object a handler
// again. Blocks of other class names make nothing. Once every block is
// read the objects take their targets, and the objects no entity took are
// deleted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/qlr_serialize.h"

namespace game {
class EntityAI;
class GameEntity;
} // namespace game

class SaveGameAIBlocks {
public:
    static constexpr qlr::uint TAG_OBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr qlr::uint TAG_HANDLER = qlr::MakeTypeCode('N', 'H', 'I', 'A');

    SaveGameAIBlocks() = default;
    ~SaveGameAIBlocks();
    SaveGameAIBlocks(const SaveGameAIBlocks&) = delete;
    SaveGameAIBlocks& operator=(const SaveGameAIBlocks&) = delete;

    // The blocks of the AI objects the entities drive, in the entities'
    // order.
    static void Write(qlr::SerializeOutputAdapter& out, const std::vector<game::GameEntity*>& entities);

    // True for the tags and class names whose blocks this side makes.
    static bool Accepts(qlr::uint type, const char* className);
    // The object of a block of this side (null for another block).
    void* CreateObject(qlr::uint type, const char* className);
    // Reads a block's content into the object CreateObject made; false for
    // an object this side did not make.
    bool Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in);
    // Once every block is read: the targets, and the objects no entity
    // took are deleted. Answers how many objects entities took.
    size_t Finish();

private:
    struct HandlerRecord {
        std::string className;
        game::EntityAI* object = nullptr;
        bool read = false;
    };
    bool ReadHandler(HandlerRecord& handler, qlr::SerializeInputAdapter& in);
    void DeleteUnclaimed();

    std::vector<game::EntityAI*> m_objects;
    std::vector<std::unique_ptr<HandlerRecord>> m_handlers;
};
