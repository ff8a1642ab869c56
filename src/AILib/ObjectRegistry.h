// The AI objects the AI keeps up to date, each filed in the object index's
// cells that its box met where it was last filed (its filed box). The registry holds its own
// lock around its list and its index queries; the objects stay the
// caller's and are removed before they go.
#pragma once

#include <cstdint>

#include "AILib/ObjectListEntry.h"
#include "common/qlr_containers.h"
#include "core/qlr_thread.h"

class Object;
class ObjectIndex;

class ObjectRegistry {
public:
    explicit ObjectRegistry(ObjectIndex& index) : m_index(index) {}
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Registers the object and files it at its current position; false
    // when it is registered already.
    bool Add(Object* object);
    // Takes the object out of the cells it is filed in and out of the
    // registry; false when it was not registered.
    bool Remove(Object* object);

    // The AI update's filing step: every living object that moved more than
    // its refile distance from its filed point gets its current position as
    // filed point, and while it stays inside the cell that holds its filed
    // point that is all (it stays in the cells of its filed box); one that
    // left that cell is taken out of those cells and filed again. Answers
    // how many objects were filed again.
    int RefileMoved();

    int GetCount() const;

private:
    ObjectIndex& m_index;
    mutable qlr::CMutex m_lock;
    qlr::Set<ObjectListEntry> m_objects;
};
