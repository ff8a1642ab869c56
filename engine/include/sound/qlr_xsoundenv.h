// A named reverb environment as the sound system lists it; the back end's
// environments add their reverb parameters.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "core/qlr_item.h"
#include "core/qlr_typeids.h"

namespace qlr {

class QLR_API XSoundEnv : public Item {
    QLR_TYPE_INFO_MEMBERS(XSoundEnv, Item, TYPEID_XSOUNDENV)
    QLR_SMALLBLOCK_OPERATORS
public:
    explicit XSoundEnv(CStr name) { SetName(name.cstr()); }
    ~XSoundEnv() override = default;
};

} // namespace qlr
