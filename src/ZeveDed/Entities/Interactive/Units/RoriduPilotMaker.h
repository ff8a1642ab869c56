// The Roridu's pilots for its chain: the yield pilot and the drive pilot,
// which drives through the vehicle's world.
#pragma once

#include "AILib/PilotMaker.h"

namespace game {

class Roridu;

class RoriduPilotMaker : public PilotMaker {
public:
    explicit RoriduPilotMaker(Roridu& vehicle) : m_vehicle(&vehicle) {}

    std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& object) override;

private:
    Roridu* m_vehicle;
};

} // namespace game
