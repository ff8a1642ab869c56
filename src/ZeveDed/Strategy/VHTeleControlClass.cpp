#include "ZeveDed/Strategy/VHTeleControlClass.h"

#include <new>

#include "ZeveDed/Strategy/VHTeleControl.h"
#include "script/qlr_scriptmodule.h"

void VHTeleControlClass::Construct(void* at, const VHTeleControlClass* cls)
{
    new (at) VHTeleControl(cls);
}

bool VHTeleControlClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "VHTeleControl"))
        return false;
    const char* cls = "VHTeleControl";
    module->LinkMethod(cls, "Assist", &VHTeleControl::Assist);
    module->LinkMethod(cls, "Emergency", &VHTeleControl::Emergency);
    module->LinkMethod(cls, "Move", &VHTeleControl::Move);
    module->LinkMethod(cls, "Attack", &VHTeleControl::Attack);
    module->LinkMethod(cls, "Offensive", &VHTeleControl::Offensive);
    module->LinkMethod(cls, "Defensive", &VHTeleControl::Defensive);
    module->LinkMethod(cls, "Hold", &VHTeleControl::Hold);
    module->LinkMethod(cls, "Continue", &VHTeleControl::Continue);
    module->LinkMethod(cls, "HasDirectControl", &VHTeleControl::HasDirectControl);
    module->LinkMethod(cls, "CanSwitchToMap", &VHTeleControl::CanSwitchToMap);
    module->LinkMethod(cls, "IsInMap", &VHTeleControl::IsInMap);
    module->LinkMethod(cls, "IsInAction", &VHTeleControl::IsInAction);
    module->LinkMethod(cls, "Map", &VHTeleControl::Map);
    module->LinkMethod(cls, "Action", &VHTeleControl::Action);
    module->LinkMethod(cls, "ContextMenu", &VHTeleControl::ContextMenu);
    module->LinkMethod(cls, "ContainAnnouncement", &VHTeleControl::ContainAnnouncement);
    module->LinkMethod(cls, "CancelAnnouncement", &VHTeleControl::CancelAnnouncement);
    module->LinkMethod(cls, "CreateMultipleAnnouncement", &VHTeleControl::CreateMultipleAnnouncement);
    module->LinkMethod(cls, "AddAnnouncement", &VHTeleControl::AddAnnouncement);
    module->LinkMethod(cls, "AnnounceSingle", &VHTeleControl::AnnounceSingle);
    return true;
}
