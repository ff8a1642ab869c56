// The carrier's end of sailing on the strategic map, shown again on the
// heads-up display's course display.
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "core/qlr_logseam.h"
#include "physicsapi/qlr_physics.h"

namespace game {

namespace {

// The body's speed when it takes over from the course: the carrier's
// speed, along its forward axis, this many times over.
constexpr float HandOverSpeedFactor = 10.0f;

} // namespace

void Carrier::StopSail()
{
    CarrierBasic* record = GetCarrierRecord();
    if (!record)
        return;
    const bool cruising = record->IsCruising();
    const float speed = GetSpeed();
    // The engines are read before the stop, which sets them to rest: read
    // after it they would never count.
    const qlr::Vector3 engines = record->GetEngineVector();
    const bool enginesSet = engines.x != 0.0f || engines.y != 0.0f || engines.z != 0.0f;
    record->Stop(true);
    qlr::LogSeamF(1, "Carrier %s took in its sails%s", GetSourceName().cstr(),
                  cruising ? " under way" : enginesSet ? " with its engines set" : "");
    if (enginesSet || cruising)
        CallOnGameEvent("stopsail");
    if (cruising)
        if (qlr::PhysicsController* body = GetPhysics())
            body->SetVelocity(IGetMatrix().m[0] * (speed * HandOverSpeedFactor));
    CarrierViewServices::Get().RefreshCourseDisplay();
}

} // namespace game
