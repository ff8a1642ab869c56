#include "ZeveDed/Shell/VHCampaignClass.h"

#include <new>

#include "ZeveDed/Shell/VHCampaign.h"

VHCampaignClass::VHCampaignClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize,
                                 qlr::Class* super)
    : qlr::Class(module, name, nativeSize, super)
{
}

void VHCampaignClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (!instance)
        return;
    auto* campaign = new (static_cast<void*>(instance)) VHCampaign();
    campaign->Init(this);
}

void VHCampaignClass::Delete(qlr::Instance* instance) const
{
    if (auto* campaign = dynamic_cast<VHCampaign*>(instance))
        campaign->DeleteObjects();
    qlr::Class::Delete(instance);
}

qlr::Class* VHCampaignClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new VHCampaignClass(module, name, static_cast<qlr::uint>(sizeof(VHCampaign)), this);
}

VHCampaignClass* VHCampaignClass::MakeRoot(qlr::ScriptModule* module)
{
    return new VHCampaignClass(module, "VHCampaign", static_cast<qlr::uint>(sizeof(VHCampaign)), nullptr);
}
