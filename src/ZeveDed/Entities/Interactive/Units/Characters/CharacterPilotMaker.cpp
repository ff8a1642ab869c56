#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotMaker.h"

#include "AILib/CharacterAnimationPilot.h"
#include "AILib/CharacterFacingPilot.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotBody.h"

namespace game {

std::unique_ptr<MotionModifier> CharacterPilotMaker::MakePilot(PilotKind kind, Object& object)
{
    switch (kind) {
    case PilotKind::CharacterFacing:
        return std::make_unique<CharacterFacingPilot>(object);
    case PilotKind::CharacterAnimation:
        return std::make_unique<CharacterAnimationPilot>(object, *m_body);
    default:
        return nullptr;
    }
}

} // namespace game
