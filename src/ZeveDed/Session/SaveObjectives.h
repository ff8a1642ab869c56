// The objectives in a save's body: one "OBCT" block per objective of the
// game, in the game's order, each holding the objective's record (its
// parent and sub-objectives as references under the same tag). A load reads
// these blocks before the session changes, into objectives of their own, so
// that a broken block refuses the load while the game keeps its objectives;
// the body's reader then hands out the objective read for each block (the
// scripts' references to objectives resolve to them) and the game takes
// them over in place of its own.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "ZeveDed/Strategy/ObjectiveList.h"
#include "core/qlr_serialize.h"

class Objective;

namespace qlr {
class Class;
class MemoryBuffer;
class StaticBuffer;
} // namespace qlr

class SaveObjectives {
public:
    static const qlr::uint TAG;

    // One block per objective, with no class name.
    static void Write(qlr::SerializeOutputAdapter& out, const ObjectiveList& objectives);

    // Reads the objective blocks of the save file in the buffer (from its
    // start; the buffer's position is kept), each into a new objective of
    // the class (none: not script instances), strings interned in pool.
    // False, with nothing kept, when the file does not open, a block is
    // broken, a reference names an object that is no objective of the
    // save, or the parents or sub-objectives loop.
    bool Read(qlr::MemoryBuffer& file, qlr::StaticBuffer* pool, const qlr::Class* cls);
    // The objective read from the block of that address, or null.
    void* Find(qlr::uint address) const;
    size_t Count() const { return m_read.Count(); }
    // The objectives read, in the order of their blocks, follow those of
    // the list (which owns them from then on).
    void MoveInto(ObjectiveList& objectives) { objectives.TakeAll(m_read); }

private:
    static Objective* Resolve(void* context, void* object, bool& broken);
    bool Loops() const;

    ObjectiveList m_read;
    // By the address of its block (the first block of an address), and by
    // the object the file's references resolve to.
    std::unordered_map<qlr::uint, Objective*> m_byAddress;
    std::unordered_map<const void*, Objective*> m_objects;
};
