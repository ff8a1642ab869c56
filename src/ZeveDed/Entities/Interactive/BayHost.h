// The bay side of an interactive entity: its bay number, the objects its bays
// hold, and whether it carries a set of hangar bays. The bay set itself
// belongs to the hangar and dock bays; until they are built no entity has
// one, and a record that says it has one is refused.
#pragma once

#include <vector>

namespace qlr {
class Entity;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class BayHost {
public:
    virtual ~BayHost() { ClearBays(); }

    // u8 count and that many "INST" references, bool has bay, then (with a
    // bay) u32 bay number and the bay record.
    virtual void ReadBays(qlr::SerializeInputAdapter& in);
    virtual void WriteBays(qlr::SerializeOutputAdapter& out) const;

    void ClearBays()
    {
        m_bayObjects.clear();
        m_bayNumber = -1;
    }
    bool HasBays() const { return false; }

    int m_bayNumber = -1;
    std::vector<qlr::Entity*> m_bayObjects;
};

} // namespace game
