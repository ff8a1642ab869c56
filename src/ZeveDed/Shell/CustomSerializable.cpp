#include "ZeveDed/Shell/CustomSerializable.h"

#include <algorithm>
#include <new>

namespace {

std::vector<CustomSerializable*>& Live()
{
    static std::vector<CustomSerializable*> live;
    return live;
}

} // namespace

CustomSerializable::CustomSerializable(const qlr::Class* cls) : qlr::Instance(cls)
{
    Live().push_back(this);
}

CustomSerializable::~CustomSerializable()
{
    std::vector<CustomSerializable*>& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<CustomSerializable*>& CustomSerializable::GetLive()
{
    return Live();
}

void CustomSerializableClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (instance)
        new (static_cast<void*>(instance)) CustomSerializable(this);
}

qlr::Class* CustomSerializableClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new CustomSerializableClass(module, name, this);
}
