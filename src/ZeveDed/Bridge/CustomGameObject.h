// The native part of the scripts' custom game objects: an owner kind (0 not
// attached, 1 the game's current world, 2 the campaign). Attaching puts the
// object into its owner's set of custom objects, which reaches it when it
// saves; a destroyed object leaves that set again. An object is attached at
// most once.
#pragma once

#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

class CustomGameObject : public qlr::Instance {
public:
    enum Owner { NONE = 0, WORLD = 1, CAMPAIGN = 2 };

    explicit CustomGameObject(const qlr::Class* cls) : qlr::Instance(cls) {}
    // Leaves the owner's set.
    ~CustomGameObject() override;

    // Only while not attached: kind 1 joins the current world's set, kind 2
    // the campaign's (when there is a campaign object); any kind is kept.
    void SetOwner(int kind);
    int GetOwner() { return m_owner; }

    // The script members, then the owner kind; reading attaches again.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

private:
    int m_owner = NONE;
};

// The class object of "CustomGameObject" and its script subclasses.
class CustomGameObjectClass : public qlr::Class {
public:
    CustomGameObjectClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
        : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(CustomGameObject)), super)
    {
    }
    void Initialize(qlr::Instance* instance, const void* data) const override;
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
};

// Binds the scripts' class "CustomGameObject" and links its natives; false
// when the scripts lack it.
bool BindCustomGameObject(qlr::ScriptModule* module);
