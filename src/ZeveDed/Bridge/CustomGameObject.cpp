#include "ZeveDed/Bridge/CustomGameObject.h"

#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_serialize.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"

namespace {

// The set of the owner kind, when that owner exists.
CustomObjectSet* OwnerSet(int kind)
{
    if (kind == CustomGameObject::WORLD) {
        GameSession* game = GetGame();
        return game ? game->GetWorldCustomObjects() : nullptr;
    }
    if (kind == CustomGameObject::CAMPAIGN) {
        Framework* framework = GetFramework();
        return framework ? framework->GetCampaignCustomObjects() : nullptr;
    }
    return nullptr;
}

} // namespace

CustomGameObject::~CustomGameObject()
{
    if (CustomObjectSet* set = OwnerSet(m_owner)) {
        if (set->Remove(this))
            m_owner = NONE;
    }
}

void CustomGameObject::SetOwner(int kind)
{
    if (m_owner != NONE)
        return;
    m_owner = kind;
    if (CustomObjectSet* set = OwnerSet(kind))
        set->Add(this);
}

void CustomGameObject::Serialize(qlr::SerializeOutputAdapter& out)
{
    qlr::Instance::Serialize(out);
    out.WriteInt32(m_owner);
}

void CustomGameObject::Serialize(qlr::SerializeInputAdapter& in)
{
    qlr::Instance::Serialize(in);
    const int kind = in.ReadInt32();
    SetOwner(kind);
}

void CustomGameObjectClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (instance)
        new (static_cast<void*>(instance)) CustomGameObject(this);
}

qlr::Class* CustomGameObjectClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new CustomGameObjectClass(module, name, this);
}

bool BindCustomGameObject(qlr::ScriptModule* module)
{
    qlr::Class* compiled = module ? module->FindClass("CustomGameObject") : nullptr;
    if (!compiled)
        return false;
    // A class that cannot be bound keeps its script form, whose instances
    // lack the owner word the natives keep: they stay unlinked, and the
    // link check names them.
    auto* cls = new CustomGameObjectClass(module, "CustomGameObject", compiled->GetSuper());
    if (!module->BindClass(cls, 0)) {
        delete cls;
        qlr::LogSeamF(3, "!!! Cannot bind class %s: its natives stay unlinked", "CustomGameObject");
        return true;
    }
    module->LinkMethod("CustomGameObject", "SetOwner", &CustomGameObject::SetOwner);
    module->LinkMethod("CustomGameObject", "GetOwner", &CustomGameObject::GetOwner);
    return true;
}
