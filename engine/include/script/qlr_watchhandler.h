// A description of one object the watchman traces (see qlr_watchman.h):
// its type and name for the trace lines, and its value as text. The
// handler's end drops every registry entry it describes.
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


} // namespace qlr
