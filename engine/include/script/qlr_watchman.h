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

namespace qlr {

// Describes one watched object; value is an address.
class QLR_API WatchHandler {
public:
    QLR_MEMORY_OPERATORS

    explicit WatchHandler(const void* value = nullptr) : m_pValue(value) {}
    WatchHandler(const WatchHandler&) = default;
    WatchHandler& operator=(const WatchHandler&) = default;
    // Leaves the registry: no entry keeps a handler that went.
    virtual ~WatchHandler();

    virtual const char* GetTypeName(const void* object);   // "WatchHandler"
    virtual const char* GetObjectName(const void* object); // empty
    virtual const char* GetInfo(const void* object);       // empty
    virtual const char* GetValue(const void* address) = 0;
    virtual bool IsPtr() { return false; }

    const void* Value() const { return m_pValue; }

protected:
    const void* m_pValue;
};

// A native pointer: the value is the address of a pointer-sized word.
class QLR_API WatchPointer : public WatchHandler {
public:
    using WatchHandler::GetTypeName;
    using WatchHandler::WatchHandler;
    // The word at the address in hexadecimal; valid until the next call.
    const char* GetValue(const void* address) override;
    bool IsPtr() override { return true; }
    const char* GetTypeName() { return "pointer"; }
};

// One typed parameter of a traced call.
class QLR_API WatchParm : public WatchHandler {
public:
    enum Kind { WP_BOOL, WP_INT, WP_FLOAT, WP_DOUBLE, WP_SHORT, WP_UINT, WP_USHORT, WP_VECTOR3 };

    explicit WatchParm(bool v);
    explicit WatchParm(int v);
    explicit WatchParm(float v);
    explicit WatchParm(double v);
    explicit WatchParm(short v);
    explicit WatchParm(unsigned int v);
    explicit WatchParm(unsigned short v);
    // A Vector3: three floats, kept by address.
    explicit WatchParm(const float* v);

    const char* GetTypeName(const void* object = nullptr) override;
    // The value as text; valid until the next call.
    const char* GetValue(const void* address = nullptr) override;
    int GetKind() const { return m_iKind; }

private:
    int m_iKind;
    union {
        bool b;
        int i;
        float f;
        double d;
        short s;
        unsigned int u;
        unsigned short us;
        const float* v;
    } m_Value;
};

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
