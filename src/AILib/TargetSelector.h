// A target selector whose hooks are the script's (script class
// "TargetSelector" and the classes the AI script derives from it:
// "TurretTargetSelector", "RoriduTargetSelector" and the others): each hook
// calls the script method of its name on this instance ("OnBeforePrice",
// "PriceTarget", "OnAfterPrice", "OnUpdateEquipment"); a method the script
// lacks is not called (a price is then 0). Each method's index is kept
// from the first instance that asks. Its creation argument is its parent,
// the AI object it prices for (the native "GetParent" answers it).
#pragma once

#include "AILib/TargetSelectorBase.h"

namespace tideai {

class TargetSelector : public TargetSelectorBase {
public:
    // arg: the parent Object (may be null).
    explicit TargetSelector(const void* arg = nullptr);

    void OnBeforePrice(Object* target) override;
    float PriceTarget(Object* target, float distance, float maxRange, bool isAttacker, bool isEngaged,
                      bool visible) override;
    void OnAfterPrice(Object* target) override;
    void OnUpdateEquipment() override;

    Object* GetParent() const { return m_parent; }
    // The native "GetParent".
    Object* NativeGetParent();

private:
    Object* m_parent;
};

} // namespace tideai
