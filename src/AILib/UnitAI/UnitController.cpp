#include "AILib/UnitAI/UnitController.h"

#include <algorithm>
#include <cmath>

#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimSubject.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/AimWeapon.h"

namespace {

bool IsSmall(const qlr::Vector3& v)
{
    return std::fabs(v.x) < UnitController::kSmallest && std::fabs(v.y) < UnitController::kSmallest &&
           std::fabs(v.z) < UnitController::kSmallest;
}

} // namespace

UnitController::UnitController(AimSubject& owner, float reactionTime) : m_owner(owner), m_reactionTime(reactionTime)
{
}

void UnitController::Process(ChannelOwner&, ControlInput& input, ControlOutput& output, float)
{
    auto* request = dynamic_cast<AimTarget*>(&input);
    auto* answer = dynamic_cast<AimOutput*>(&output);
    if (!request || !answer) {
        EndUpdate();
        return;
    }
    ChannelOwner* object = nullptr;
    int zone = -1;
    switch (request->GetMode()) {
    case AimTarget::kModeObject:
        object = request->GetTargetObject();
        break;
    case AimTarget::kModeHitZone:
        if (request->GetHitZone() != AimTarget::kNoHitZone)
            object = request->GetTargetObject();
        zone = request->GetHitZone();
        break;
    case AimTarget::kModePoint: {
        const qlr::Vector3& point = request->GetPoint();
        if (point.x != 0.0f || point.y != 0.0f || point.z != 0.0f) {
            qlr::Vector3 from;
            m_owner.GetAimPosition(from);
            answer->SetPoint(point);
            answer->SetDirection((point - from).Normalized());
        }
        EndUpdate();
        return;
    }
    default:
        break;
    }
    auto* target = object ? dynamic_cast<AimSubject*>(object) : nullptr;
    if (!target) {
        EndUpdate();
        return;
    }
    if (!target->IsAimAlive()) {
        answer->Reset();
        EndUpdate();
        return;
    }
    if (request->GetMode() == AimTarget::kModeObject) {
        qlr::Vector3 from;
        m_owner.GetAimPosition(from);
        zone = target->PickAimZone(from);
    }
    answer->SetTargetObject(object);
    answer->SetHitZone(zone);
    m_owner.RecordEngagementByAllies(*target);
    UpdateAim(*answer, *target);
}

qlr::Vector3 UnitController::Lead(AimWeapon& weapon, const qlr::Vector3& direction, float speed) const
{
    const float t = weapon.GetTimeToHit(m_trackedPoint);
    return m_trackedPoint + direction * (speed * t);
}

void UnitController::UpdateAim(AimOutput& output, AimSubject& target)
{
    const float dt = m_owner.GetAimTimeSlice();

    if (m_lastHitZone != output.GetHitZone() || m_lastTarget.Get() != output.GetTargetObject()) {
        m_lastHitZone = output.GetHitZone();
        m_lastTarget.Set(output.GetTargetObject());
        target.GetAimZonePosition(m_lastHitZone, m_trackedPoint);
        m_trackingVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        m_aimPoint = m_trackedPoint;
    }
    output.SetPoint(m_aimPoint);

    qlr::Vector3 sample;
    target.GetAimZonePosition(output.GetHitZone(), sample);
    qlr::Vector3 velocity;
    target.GetAimVelocity(velocity);
    const float v = velocity.Length();
    const qlr::Vector3 u = v > 0.0f ? velocity * (1.0f / v) : qlr::Vector3(0.0f, 0.0f, 0.0f);

    const float T = ai_fto.value > 0.0f ? ai_fto.value : m_reactionTime;
    const float vmax = std::max(kTargetSpeedFactor * v, kLowestCeiling);
    const float dv = std::max(vmax - v, 0.0f);

    if (T > kSmallest && std::isfinite(T)) {
        const float reach = kGapScale * T;
        const float aMin = ai_ftminaccel.value / T;
        const float aMax = ai_ftmaxaccel.value / T;
        const qlr::Vector3 gap = sample - m_trackedPoint;
        const float d = gap.Length();
        const qlr::Vector3 n = d > 0.0f ? gap * (1.0f / d) : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const float r = d / reach;
        const float a = aMin + (aMax - aMin) * r;
        const float limit = v + dv * r;
        m_trackingVelocity += n * (a * dt);
        const qlr::Vector3 w = m_trackingVelocity.Normalized();
        const float c = qlr::Vector3::Dot(n, w);
        const float k = (1.0f - (c + 1.0f) / 2.0f) * ai_aimCF.value;
        if (k > 0.0f)
            m_trackingVelocity += w * (-((aMax + 2.0f * v) * k * dt));
        const float ceiling = ai_ftVelMult.value * limit;
        const float speed = m_trackingVelocity.Length();
        if (ceiling < speed)
            m_trackingVelocity = m_trackingVelocity * (ceiling / speed);
        m_trackedPoint += m_trackingVelocity * dt;
    } else {
        m_trackedPoint = sample;
    }

    m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const int count = m_owner.GetAimWeaponCount();
    AimWeapon* first = nullptr;
    AimWeapon* enabled = nullptr;
    AimWeapon* current = nullptr;
    for (int i = 0; i < count; ++i) {
        AimWeapon* weapon = m_owner.GetAimWeapon(i);
        if (!weapon)
            continue;
        if (!first)
            first = weapon;
        if (m_currentWeapon != 0 && weapon->GetAimSerial() == m_currentWeapon)
            current = weapon;
        if (!enabled && weapon->IsFireEnabled())
            enabled = weapon;
    }
    if (enabled) {
        m_aimPoint = Lead(*enabled, u, v);
        m_currentWeapon = enabled->GetAimSerial();
    } else if (current) {
        m_aimPoint = Lead(*current, u, v);
    } else {
        m_currentWeapon = 0;
        if (first)
            m_aimPoint = Lead(*first, u, v);
    }
    if (IsSmall(m_aimPoint))
        m_aimPoint = m_trackedPoint;

    qlr::Vector3 from;
    m_owner.GetAimPosition(from);
    output.SetDirection((m_aimPoint - from).Normalized());
}
