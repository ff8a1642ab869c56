#include "ZeveDed/Entities/NullObject.h"

#include <algorithm>
#include <cmath>

#include "core/qlr_logseam.h"
#include "world/qlr_entitysource.h"

namespace game {

NullObject::NullObject(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source)
{
    // The game entity took the placement already; only what it would take
    // unchecked is read again.
    ReadNullObjectKeys(source);
}

void NullObject::InitFromSource(const qlr::EntitySource* source)
{
    // No entity-file parent is linked.
    ReadNullObjectKeys(source);
}

void NullObject::ReadNullObjectKeys(const qlr::EntitySource* source)
{
    SetEventMask(qlr::EV_INIT);
    if (!source)
        return;
    SetOrigin(ReadCoords(source));
    Update();
}

qlr::Vector3 NullObject::ReadCoords(const qlr::EntitySource* source) const
{
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    if (!source)
        return zero;
    const qlr::Vector3 read = ReadVector(source, s_coordsKey, "coords", zero);
    qlr::Vector3 at = read;
    bool clamped = false;
    for (int i = 0; i < 3; ++i) {
        float v = at[i];
        if (!std::isfinite(v) && !std::isinf(v))
            v = 0.0f;
        v = std::clamp(v, -CoordLimit, CoordLimit);
        if (!(v == at[i]))
            clamped = true;
        at[i] = v;
    }
    if (clamped)
        qlr::LogSeamF(3, "!!! %s: \"coords\" (%g %g %g) out of range, clamped to (%g %g %g)", GetSourceName().cstr(),
                      double(read.x), double(read.y), double(read.z), double(at.x), double(at.y), double(at.z));
    return at;
}

int NullObject::ReadClampedInt(const qlr::EntitySource* source, const char* key, int def, int low, int high) const
{
    if (!source)
        return def;
    const int read = source->GetIntDef(qlr::CStr(key), def);
    const int value = std::clamp(read, low, high);
    if (value != read)
        qlr::LogSeamF(3, "!!! %s: \"%s\" %d out of range, clamped to %d", GetSourceName().cstr(), key, read, value);
    return value;
}

float NullObject::ReadClampedFloat(const qlr::EntitySource* source, const char* key, float def, float low,
                                   float high) const
{
    if (!source)
        return def;
    const float read = source->GetFloatDef(qlr::CStr(key), def);
    float value = std::isnan(read) ? def : std::clamp(read, low, high);
    if (!(value == read))
        qlr::LogSeamF(3, "!!! %s: \"%s\" %g out of range, clamped to %g", GetSourceName().cstr(), key, double(read),
                      double(value));
    return value;
}

void NullObject::ReadAngles(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const qlr::Vector3 angles(ReadClampedFloat(source, "angle3", 0.0f, -36000.0f, 36000.0f),
                              ReadClampedFloat(source, "angle", 0.0f, -36000.0f, 36000.0f),
                              ReadClampedFloat(source, "angle2", 0.0f, -36000.0f, 36000.0f));
    SetAngles(angles);
}

} // namespace game
