// A traced native pointer: the handler of a pointer-sized word.
#pragma once
#include "script/qlr_watchhandler.h"

namespace qlr {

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


} // namespace qlr
