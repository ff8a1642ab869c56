// A terrain entity's keys as the terrain reads its description: the
// entity source answers them from its own keys and its templates'.
#pragma once

#include "terrain/qlr_terrainkeys.h"
#include "world/qlr_entitysource.h"

namespace qlr {

class QLR_API EntityTerrainKeys final : public TerrainKeys {
public:
    explicit EntityTerrainKeys(const EntitySource& source) : m_Source(source) {}

    CStr GetName() const override { return m_Source.GetName(); }
    bool IsKeySet(CStr name) const override { return m_Source.IsKeySet(name); }
    int GetIntDef(CStr name, int def) const override { return m_Source.GetIntDef(name, def); }
    float GetFloatDef(CStr name, float def) const override { return m_Source.GetFloatDef(name, def); }
    Vector3 GetVectorDef(CStr name, const Vector3& def) const override { return m_Source.GetVectorDef(name, def); }
    CStr GetStringDef(CStr name, CStr def) const override { return m_Source.GetStringDef(name, def); }

private:
    const EntitySource& m_Source;
};

} // namespace qlr
