// The wide scratch string that text layouts expand their texts into: one
// string shared by every text widget of the main thread, registered with
// the memory manager, which empties it on a full flush (level 100).
#pragma once
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"

namespace qlr {

class QLR_API TextScratch : public FlushableObject {
public:
    // Made and registered on first use; kept until the program ends.
    static TextScratch& Get();

    void Flush(uint level) override;

    WString text;

private:
    TextScratch() = default;
};

} // namespace qlr
