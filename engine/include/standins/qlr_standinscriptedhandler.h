// Stand-in: a widget event handler whose handling runs script methods of
// its instance.
#pragma once

#include "core/qlr_item.h"
#include "script/qlr_scriptclass.h"

namespace qlr {

class QLR_API StandInScriptedHandler : public Instance, public EventHandler {
public:
    explicit StandInScriptedHandler(const Class* cls) : Instance(cls) {}
    ~StandInScriptedHandler() override = default;
};

} // namespace qlr
