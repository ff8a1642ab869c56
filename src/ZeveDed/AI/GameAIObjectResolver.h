// The AI library's object behind one of the game's AI objects, for the
// natives of the scripts' "Object" that the library answers.
#pragma once

#include "AILib/AIObjectResolver.h"

namespace game {

class GameAIObjectResolver : public tideai::AIObjectResolver {
public:
    // Null for an instance that is none of the game's AI objects.
    Object* Resolve(qlr::Instance* instance) override;
};

} // namespace game
