#include "ZeveDed/Entities/Records/UnitRandomizerInstanceClass.h"

#include <new>

#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "script/qlr_scriptmodule.h"

namespace game {

void UnitRandomizerInstanceClass::Construct(void* at, const UnitRandomizerInstanceClass* cls)
{
    auto* force = new (at) UnitRandomizerInstance();
    force->Init(cls);
}

bool UnitRandomizerInstanceClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "UnitRandomizerInstance"))
        return false;
    const char* cls = "UnitRandomizerInstance";
    module->LinkMethod(cls, "Spawn", &UnitRandomizerInstance::Spawn);
    module->LinkMethod(cls, "GetRemainingForce", &UnitRandomizerInstance::GetRemainingForce);
    return true;
}

} // namespace game
