// The AI library's object of an AI object as far as the game is built: it
// stands for the AI object's entity, whose life it mirrors, and no segment
// meets it (the stand-in AI traces nothing against its objects).
#pragma once

#include "AILib/Object.h"

namespace game {

class EntityAIAgent : public Object {
public:
    EntityAIAgent() : Object(qlr::Vector3(0.0f, 0.0f, 0.0f)) {}

    bool TraceSegment(const qlr::Vector3&, const qlr::Vector3&, SegmentHit&) const override { return false; }
};

} // namespace game
