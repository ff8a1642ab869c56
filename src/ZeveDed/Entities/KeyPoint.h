// A key point of an island: it hangs 6400 units above its given position and
// names the key points it is connected to ("Connections", names ended by
// ';').
#pragma once

#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/WayPointBase.h"

namespace qlr {
struct IVariable;
class Variable;
} // namespace qlr

namespace game {

class KeyPoint : public WayPointBase {
public:
    static constexpr float Lift = 6400.0f;

    KeyPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;

    // Script native (out entities[], out count): the world's entity of each
    // connection name (none for a name no entity has), as many as the
    // script's array holds; the count is the number stored.
    void GetNeighbors(qlr::IVariable** args, qlr::Variable* result);
    // The same into a native array of capacity entries; the number stored.
    int CollectNeighbors(qlr::Entity** out, unsigned capacity);

    ScriptedList& GetConnections() { return m_connections; }
    int GetKeyFlags() const { return m_flags; }

private:
    void ReadKeyPointKeys(const qlr::EntitySource* source);

    ScriptedList m_connections;
    int m_flags = 0;
};

} // namespace game
