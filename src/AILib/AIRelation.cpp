#include "AILib/AIRelation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "AILib/AIConstantsProvider.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "world/qlr_baseworld.h"

namespace tideai {

namespace {

using EvaluateCall = MemberFunctionCallback<AIRelation, float*, std::int32_t*, Object*, Object*>;

// The AI parameters read here: the fast-target speed and the signal
// thresholds for slow and fast targets.
constexpr int kFastSpeedParameter = 3;
constexpr int kSlowThresholdParameter = 4;
constexpr int kFastThresholdParameter = 5;

} // namespace

AIRelation::AIRelation()
    : m_throttle(std::make_unique<EvaluateCall>(this, &AIRelation::Evaluate, nullptr, nullptr, nullptr, nullptr),
                 kPeriod)
{
}

void AIRelation::Refresh(Object* observer, Object* target)
{
    static_cast<EvaluateCall*>(m_throttle.GetCallback())
        ->SetArguments(&m_visibility, &m_visibleZone, observer, target);
    m_throttle.Fire();
}

void AIRelation::Evaluate(float* visibility, std::int32_t* visibleZone, Object* observer, Object* target)
{
    if (!visibility || !observer || !target)
        return;
    LineOfSightTester* tester = observer->GetTargeting().GetVisibilityTester();
    if (!tester) {
        *visibility = 0.0f;
        return;
    }
    qlr::Vector3 from;
    qlr::Vector3 to;
    observer->GetPositionLocked(from);
    target->GetPositionLocked(to);
    // A target on top of the observer counts as one unit away: the signal
    // stays finite.
    const float distance = std::max(qlr::Vector3::Distance(from, to), 1.0f);
    const float signal = target->GetSignalStrength() / distance * 1024.0f * target->GetVisibility();

    AIConstantsProvider* parameters = AIConstantsProvider::Get();
    const float speed = target->GetCurrentVelocity().Length();
    const float fastSpeed = parameters ? parameters->GetFloat(kFastSpeedParameter) : 0.0f;
    const std::int32_t threshold =
        parameters ? parameters->GetInt(speed > fastSpeed ? kFastThresholdParameter : kSlowThresholdParameter) : 0;
    if (!(std::round(signal) >= static_cast<float>(threshold)))
        return;

    const qlr::BaseWorld* world = observer->GetWorld();
    const float clarity = 1.0f - (world ? world->GetFogVisibility(from, to) : 0.0f);
    if (clarity < kMinClarity)
        return;

    float value = tester->TestObject(target, observer, visibleZone, 0);
    if (value != 0.0f) {
        value *= clarity;
        if (speed > kFastSpeed)
            value *= 2.0f;
    }
    *visibility = std::clamp(value, 0.0f, 1.0f);
}

} // namespace tideai
