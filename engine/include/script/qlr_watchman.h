// The watchman: a registry of native objects that native code traces. It
// logs (at level 1) the creation, the calls with their parameters and the
// destruction of registered objects, and can break into the native debugger
// at the next registry operation. Main thread only.
//
// An entry is the object's address with the handler that describes it. The
// object's owner tells the registry of its end (Remove or Destroy); the
// handler's destructor drops every entry it describes, so an object made
// later at the same address never meets the handler of one that went.
#pragma once
#include "common/qlr_containers.h"
#include "script/qlr_watchhandler.h"

namespace qlr {

class QLR_API Watchman {
public:
    // Room for 32 registered objects.
    static void Init();
    // Registers the object (an object already registered keeps its handler).
    static void Add(const char* file, uint line, const void* object, WatchHandler* handler);
    static void Remove(const char* file, uint line, const void* object);
    static void Destroy(const char* file, uint line, const void* object);
    // Traces a call of a registered object: count WatchHandler pointers
    // follow (WatchParm values, or WatchPointer words naming other objects).
    static void Call(const void* object, const char* name, const char* file, uint line, uint count, ...);
    static void Enable() { m_bEnabled = true; }
    static void Disable() { m_bEnabled = false; }
    static bool IsEnabled() { return m_bEnabled; }
    static void EnableBreak(bool on) { m_bBreakOn = on; }

    // The handler registered for the object, or null.
    static WatchHandler* Find(const void* object);
    static uint GetNumRegistered();
    // Drops every entry the handler describes (its destructor calls this).
    static void ForgetHandler(const WatchHandler* handler);
    // Empties the registry and frees its storage.
    static void Clear();

    static bool m_bEnabled;
    static bool m_bBreakOn;

private:
    using Entry = Pair<std::uintptr_t, WatchHandler*>;

    static void Unregister(const char* file, uint line, const void* object, const char* what);
    static void AfterOperation();

    // Made by the first registration (or Init); Clear frees it.
    static Set<Entry>* m_pRegistry;
};

} // namespace qlr
