// The class object of the campaign's script class "VHCampaign" and of every
// script class derived from it, at any depth: each builds the campaign's
// native part and has the campaign's native size.
#pragma once

#include "script/qlr_scriptclass.h"

class VHCampaignClass : public qlr::Class {
public:
    VHCampaignClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super);

    // Builds a campaign in the instance memory; data is not used.
    void Initialize(qlr::Instance* instance, const void* data) const override;
    // Deletes the campaign's objects first, then the instance as every
    // script instance is deleted.
    void Delete(qlr::Instance* instance) const override;
    // A class of the same kind with the campaign's native size and this
    // class as parent, from the engine's allocator.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // The class object of "VHCampaign" itself, without parent.
    static VHCampaignClass* MakeRoot(qlr::ScriptModule* module);
};
