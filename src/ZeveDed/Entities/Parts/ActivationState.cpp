#include "ZeveDed/Entities/Parts/ActivationState.h"

#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/ActivationUser.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitysource.h"

namespace game {

void ActivationState::ReadActivation(const qlr::EntitySource* source)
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

void ActivationState::WriteActivation(qlr::SerializeOutputAdapter& out, const void* activator) const
{
    out.WriteBool((m_activationFlags & Activating) != 0);
    // The five floats in one pass, each tagged as WriteFloat tags it.
    const float values[5] = {m_useDistance, m_useDistanceBase, m_useAngle, m_useRate, m_progress};
    out.WriteFloats(values, 5);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, activator);
}

bool ActivationState::ReadActivation(qlr::SerializeReadRun& in, void*& activator)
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

GameEntity* ActivationState::GetActivationUser() const
{
    return dynamic_cast<GameEntity*>(m_activator.GetAnchor());
}

void ActivationState::SetActivationUser(GameEntity* user)
{
    if (!user) {
        m_activator.Reset();
        return;
    }
    if (!m_activator.GetAnchor())
        m_activator.Point(dynamic_cast<ReferenceAnchor*>(user));
    m_activationFlags |= RequireActivator;
}

bool ActivationState::IsInReach(GameEntity& owner, GameEntity* user, bool ignoreFacing) const
{
    if (m_useAngle == 0.0f || m_useDistance == 0.0f || !user)
        return false;
    ActivationUser* face = ActivationUser::Of(user);
    const float k = user->IsInteractive() && face && face->HasLongReach() ? LongReach : 1.0f;
    const qlr::Vector3 from = user->GetOrigin();
    const qlr::Vector3 to = owner.GetOrigin();
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float reach = m_useDistance * k;
    if (dx * dx + dy * dy > reach * reach)
        return false;
    // The direction from the user to the owner; the user looks along its
    // own heading (every user, not only the one the player drives).
    const float a = AngleOf(dx, dy);
    if (!ignoreFacing && std::fabs(AngleDifference(a, user->GetHeading())) >= FacingLimit)
        return false;
    return std::fabs(AngleDifference(a, owner.GetHeading() + 180.0f)) < m_useAngle * 0.5f;
}

void ActivationState::AdvanceActivation(GameEntity& owner, float slice)
{
    const float next = m_progress + slice * m_useRate;
    m_progress = next < 1.0f ? next : 1.0f;
    if (InteractiveSession* session = InteractiveSession::Get())
        session->ShowActivationProgress(m_progress);
    GameEntity* user = GetActivationUser();
    if (((m_activationFlags & RequireActivator) && !user) || (user && !IsInReach(owner, user, true))) {
        OnActivationBreak();
        return;
    }
    if (user) {
        ActivationUser* face = ActivationUser::Of(user);
        if (face && !face->OnActivationProgress(m_progress))
            return;
    }
    if (m_progress >= 1.0f)
        OnActivationFinished();
}

} // namespace game
