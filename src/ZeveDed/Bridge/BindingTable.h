// The rows of the binding: for each class, in binding order, the maker of
// its class object, the process-wide reference it fills (none for the game
// object and "SeaBottom") and the linker of its natives (none when it links
// none). The rows are written by scripts/gen_bridge.py.
#pragma once

#include "qlr_api.h"

namespace qlr {
class Class;
class ScriptModule;
} // namespace qlr

struct BindingRow {
    const char* name;
    qlr::Class* (*make)(qlr::ScriptModule* module, const char* name, qlr::Class* super);
    qlr::Class** reference;
    void (*link)(qlr::ScriptModule* module);
};

// The 127 entity rows (the game object's row comes first and is made apart).
const BindingRow* GetBindingRows(qlr::uint& count);
