// The native part of the scripts' custom-serialisable objects: every live
// instance of "CustomSerializable" and its script subclasses is known, in
// the order they were made, so that a save reaches each of them.
#pragma once

#include <vector>

#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

class CustomSerializable : public qlr::Instance {
public:
    explicit CustomSerializable(const qlr::Class* cls);
    // Leaves the list of live objects.
    ~CustomSerializable() override;

    // The live objects, oldest first.
    static const std::vector<CustomSerializable*>& GetLive();
};

// The class object of "CustomSerializable" and of the classes extending it.
class CustomSerializableClass : public qlr::Class {
public:
    CustomSerializableClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
        : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(CustomSerializable)), super)
    {
    }
    void Initialize(qlr::Instance* instance, const void* data) const override;
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
};
