#include "AILib/AircraftMotionController.h"

#include <cmath>

#include "AILib/AIWeapon.h"
#include "AILib/AircraftPilotFace.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace {

using qlr::Vector3;

constexpr float kFullTurn = 6.2831855f;

// The pitch of a direction: down is positive, as the gun's axis reads it;
// atan2 of (0, 0) is 0.
float GunPitchOf(const Vector3& v)
{
    const float flat = std::sqrt(v.x * v.x + v.y * v.y);
    const float down = -v.z;
    return flat == 0.0f && down == 0.0f ? 0.0f : std::atan2(down, flat);
}

// b - a the short way round.
float ShortestDifference(float a, float b)
{
    if (b > a) {
        const float direct = b - a;
        const float around = kFullTurn - b + a;
        return around < direct ? -around : direct;
    }
    const float direct = a - b;
    const float around = kFullTurn - a + b;
    return around < direct ? around : -direct;
}

const AIWeapon* FirstFiringWeapon(const AircraftPilotFace& unit)
{
    for (std::size_t i = 0; i < unit.GetPilotWeaponCount(); ++i)
        if (const AIWeapon* weapon = unit.GetPilotWeapon(i); weapon && weapon->IsFireEnabled())
            return weapon;
    return nullptr;
}

} // namespace

AircraftMotionController::AircraftMotionController(Object& object, const AircraftPilotFace& unit)
    : m_object(&object), m_unit(&unit)
{
}

void AircraftMotionController::Process(ChannelOwner& object, ControlInput& input, ControlOutput& output,
                                       float timeSlice)
{
    auto* request = dynamic_cast<MoveTarget*>(&input);
    auto* answer = dynamic_cast<MotionOutput*>(&output);
    if (!request || !answer)
        return;
    MotionState& state = answer->GetState();
    Vector3 destination(0.0f, 0.0f, 0.0f);
    if (request->IsEmpty())
        state.velocity = Vector3(0.0f, 0.0f, 0.0f);
    else
        destination = request->GetPoint();

    const Vector3 lookAt = request->GetLookAtPoint();
    if (!MotionGoal::IsSmallVector(lookAt)) {
        Vector3 position;
        m_object->GetPositionLocked(position);
        Vector3 facing = (lookAt - position).Normalized();
        const AIWeapon* weapon = FirstFiringWeapon(*m_unit);
        const qlr::Matrix43* gun = weapon ? weapon->GetWeaponMatrix() : nullptr;
        if (gun) {
            const float a = GunPitchOf(gun->m[0]);
            const float b = GunPitchOf((lookAt - gun->m[3]).Normalized());
            float k = ShortestDifference(a, b);
            if (facing.x < 0.0f)
                k = -k;
            const float c = std::cos(k);
            const float s = std::sin(k);
            facing = Vector3(facing.x * c + facing.z * s, facing.y, -facing.x * s + facing.z * c);
        }
        request->SetOrientation(facing);
    }

    GetPlanner().Update(object, destination, request->GetOrientation(), request->GetSpeed(), state, timeSlice);
    answer->Finish();
}
