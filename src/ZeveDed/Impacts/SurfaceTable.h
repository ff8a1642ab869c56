// The surface entries of one Impact row, one per surface kind. A hit
// carries the kind of the surface it struck (0 to 17); the kind comes from
// the id of a Material row, and its name is also the name of the kind's
// sound in an impact sound set.
#pragma once

#include <array>

#include "ZeveDed/Impacts/ImpactSurfaceEntry.h"

class SurfaceTable {
public:
    static constexpr int KIND_COUNT = 18;
    static constexpr int DEFAULT_KIND = 0;
    // "liquid": the kind of water.
    static constexpr int WATER_KIND = 5;
    // "forcefield": a shield's bubble.
    static constexpr int FORCEFIELD_KIND = 17;

    // The kind of a Material id: 0 ("default") for -1, 0, 1 and every id
    // the kinds do not name.
    static int KindOfMaterial(int materialId);
    // "default", "metal", ... "forcefield"; null outside 0 to 17.
    static const char* KindName(int kind);

    // Null outside 0 to 17.
    const ImpactSurfaceEntry* Find(int kind) const
    {
        return kind >= 0 && kind < KIND_COUNT ? &m_entries[static_cast<std::size_t>(kind)] : nullptr;
    }
    // Replaces the entry of a kind; a kind outside 0 to 17 changes nothing.
    void Set(int kind, const ImpactSurfaceEntry& entry)
    {
        if (kind >= 0 && kind < KIND_COUNT)
            m_entries[static_cast<std::size_t>(kind)] = entry;
    }

private:
    std::array<ImpactSurfaceEntry, KIND_COUNT> m_entries{};
};
