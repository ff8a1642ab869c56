// A tactics manager whose hooks are the script's (script class
// "TacticsManager" and the classes the AI script derives from it):
// "GenerateTactics", and "OnObjectAdd" and "OnObjectRemove" after the
// native default; a method the script lacks is not called. Each method's
// index is kept from the first instance that asks.
#pragma once

#include "AILib/TacticsManagerBase.h"

class TacticsManager : public TacticsManagerBase {
public:
    explicit TacticsManager(const void* arg = nullptr) : TacticsManagerBase(arg) {}

    using TacticsManagerBase::OnObjectRemove;
    void GenerateTactics() override;
    void OnObjectAdd(ObjectHandlerBase* handler) override;
    void OnObjectRemove(ObjectHandlerBase* handler) override;
};
