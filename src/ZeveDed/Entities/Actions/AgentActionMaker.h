// Makes the game's unit actions by class name for a save's reader; a name
// that is not one of the game's actions is handed to the next maker (the
// AI library's own actions) when there is one.
#pragma once

#include <memory>

#include "AILib/UnitAI/UnitActionMaker.h"

namespace game {

class AgentActionMaker : public UnitActionMaker {
public:
    explicit AgentActionMaker(const UnitActionMaker* next = nullptr) : m_next(next) {}
    std::unique_ptr<UnitAction> Create(const char* typeName) const override;

private:
    const UnitActionMaker* m_next;
};

} // namespace game
