#include "AILib/AIScriptClass.h"

#include <mutex>
#include <set>

namespace {

std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}

std::set<unsigned>& LiveSerials()
{
    static std::set<unsigned> serials;
    return serials;
}

} // namespace

AIScriptClass::AIScriptClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
    : qlr::Class(module, name, nativeSize, super)
{
    const std::lock_guard<std::mutex> hold(LiveLock());
    LiveSerials().insert(GetSerial());
}

AIScriptClass::~AIScriptClass()
{
    const std::lock_guard<std::mutex> hold(LiveLock());
    LiveSerials().erase(GetSerial());
}

qlr::Class* AIScriptClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new AIScriptClass(module, name, GetNativeSize(), this);
}

bool AIScriptClass::IsLive(unsigned serial)
{
    const std::lock_guard<std::mutex> hold(LiveLock());
    return serial != 0 && LiveSerials().count(serial) != 0;
}
