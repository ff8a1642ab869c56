// Makes the AI library's unit actions (idle, hover, wait, the select and
// ready steps, soldier idle, moves and route following) by type name with
// their default constructors, as a save's reader needs them; null for a
// name that is none of these.
#pragma once

#include "AILib/UnitAI/UnitActionMaker.h"

class AIActionMaker : public UnitActionMaker {
public:
    std::unique_ptr<UnitAction> Create(const char* typeName) const override;
};
