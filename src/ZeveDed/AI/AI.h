// The game's AI manager: the AI library's manager of one game world, made
// by the game as the world is activated (CreateInstance, which makes it the
// one manager) and set up with the library's Init. Its event sink is the
// game's (GameAIEventSink). An object that leaves it
// is told to the unit it drives (InteractiveEntity::OnAIRemoved).
#pragma once

#include "AILib/AIManager.h"

namespace qlr {
class BaseWorld;
} // namespace qlr

class AI : public tideai::AIManager {
public:
    explicit AI(qlr::BaseWorld* world);

    // The game's AI of the world, which becomes the manager GetInstance
    // answers.
    static tideai::AIManager* CreateInstance(qlr::BaseWorld* world);

    // The library's set-up; true.
    bool Init() override;
    // The library's removal; then the object's unit, when it is an
    // interactive entity and the object was one of the dynamic ones, hears
    // of it.
    void RemoveObject(Object* object) override;
};
