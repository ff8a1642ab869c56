// The character's pilots for its chain: the facing pilot and the animation
// pilot, which animates the character through its pilot body.
#pragma once

#include "AILib/PilotMaker.h"

namespace game {

class CharacterPilotBody;

class CharacterPilotMaker : public PilotMaker {
public:
    // The body outlives the pilots made.
    explicit CharacterPilotMaker(CharacterPilotBody& body) : m_body(&body) {}

    std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& object) override;

private:
    CharacterPilotBody* m_body;
};

} // namespace game
