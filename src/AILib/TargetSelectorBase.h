// The native part of a target selector (script class "TargetSelectorBase"
// and the classes derived from it): the hooks through which an AI object's
// targeting asks its unit class's script to price the candidates of a
// selection. It makes nothing of its own: TargetSelector (script class
// "TargetSelector") gives every hook its script method and knows its
// parent, the AI object it prices for.
#pragma once

#include "script/qlr_instance.h"

class Object;

namespace tideai {

class TargetSelectorBase : public qlr::Instance {
public:
    TargetSelectorBase() = default;
    TargetSelectorBase(const TargetSelectorBase&) = delete;
    TargetSelectorBase& operator=(const TargetSelectorBase&) = delete;
    ~TargetSelectorBase() override = default;

    // Before a selection, with the target held until then (may be null).
    virtual void OnBeforePrice(Object* target) = 0;
    // The price of a candidate: the best price at 0 or above wins, a
    // negative one refuses it.
    virtual float PriceTarget(Object* target, float distance, float maxRange, bool isAttacker, bool isEngaged,
                              bool visible) = 0;
    // After a selection, with the target chosen (null: none).
    virtual void OnAfterPrice(Object* target) = 0;
    // The object's weapons changed.
    virtual void OnUpdateEquipment() = 0;
};

} // namespace tideai
