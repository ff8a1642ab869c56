#include "ZeveDed/Entities/Interactive/ActivationTarget.h"

#include <cmath>

#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitysource.h"

namespace game {

void ActivationTarget::ReadActivation(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_useAngle = source->GetFloatDef(qlr::CStr("useangle"), 0.0f);
    m_useDistance = m_useDistanceBase = source->GetFloatDef(qlr::CStr("usedistance"), 0.0f);
    const float time = source->GetFloatDef(qlr::CStr("usetime"), 0.0f);
    m_useRate = time > 0.0f ? 1.0f / time : 1.0f;
    if (!std::isfinite(m_useAngle))
        m_useAngle = 0.0f;
    if (!std::isfinite(m_useDistance))
        m_useDistance = m_useDistanceBase = 0.0f;
    if (!std::isfinite(m_useRate))
        m_useRate = 1.0f;
}

void ActivationTarget::WriteActivation(qlr::SerializeOutputAdapter& out, const void* activator) const
{
    out.WriteBool((m_activationFlags & Activating) != 0);
    // The five floats in one pass, each tagged as WriteFloat tags it.
    const float values[5] = {m_useDistance, m_useDistanceBase, m_useAngle, m_useRate, m_progress};
    out.WriteFloats(values, 5);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, activator);
}

bool ActivationTarget::ReadActivation(qlr::SerializeReadRun& in, void*& activator)
{
    const bool activating = in.Bool();
    float values[5];
    for (float& v : values)
        v = in.Float();
    activator = in.Reference(qlr::Entity::INSTANCE_TAG);
    bool ok = !in.HasReadError() && values[4] >= 0.0f && values[4] <= 1.0f;
    for (float v : values)
        ok = ok && std::isfinite(v);
    if (!ok) {
        in.SetReadError();
        activator = nullptr;
        return false;
    }
    m_activationFlags = static_cast<std::uint8_t>(activating ? (m_activationFlags | Activating)
                                                             : (m_activationFlags & ~Activating));
    m_useDistance = values[0];
    m_useDistanceBase = values[1];
    m_useAngle = values[2];
    m_useRate = values[3];
    m_progress = values[4];
    return true;
}

} // namespace game
