// The streaming state of one playing sound; the back end derives its stream
// buffers from it. A sound record owns its state and deletes it with itself.
#pragma once
#include "common/qlr_memoryallocator.h"

namespace qlr {

class QLR_API XSoundStreaming {
public:
    QLR_SMALLBLOCK_OPERATORS

    XSoundStreaming() = default;
    XSoundStreaming(const XSoundStreaming&) = delete;
    XSoundStreaming& operator=(const XSoundStreaming&) = delete;
    virtual ~XSoundStreaming() = default;
};

} // namespace qlr
