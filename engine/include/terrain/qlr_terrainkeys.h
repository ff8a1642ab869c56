// The keys a terrain's description is read from: the world answers them
// from the terrain entity's source (its own keys and its templates').
#pragma once

#include "common/qlr_strings.h"
#include "math/qlr_vector.h"

namespace qlr {

class QLR_API TerrainKeys {
public:
    // The source's own name (for messages).
    virtual CStr GetName() const = 0;
    // Set on the source or on a template of its chain.
    virtual bool IsKeySet(CStr name) const = 0;
    // The key's value, the default when it is not set.
    virtual int GetIntDef(CStr name, int def) const = 0;
    virtual float GetFloatDef(CStr name, float def) const = 0;
    virtual Vector3 GetVectorDef(CStr name, const Vector3& def) const = 0;
    virtual CStr GetStringDef(CStr name, CStr def) const = 0;

protected:
    TerrainKeys() = default;
    TerrainKeys(const TerrainKeys&) = default;
    TerrainKeys& operator=(const TerrainKeys&) = default;
    ~TerrainKeys() = default;
};

} // namespace qlr
