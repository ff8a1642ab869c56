// The allocator of the Ogg and Vorbis libraries. The engine links its own
// copy of them whose malloc, calloc, realloc and free are renamed, when the
// library is built, to the hooks of qlr_codecallocator.cpp: every block the
// codec takes comes from the memory manager and counts in its statistics.
//
// The codec libraries do not all check what their allocator answers, so a
// request the memory manager refuses is not answered with null: the block
// comes from the C heap instead and the refusal is counted for the thread
// that asked. A decoder that sees the count move during one of its calls
// fails its decode (OggDecoder::HasFailed) and lets the codec go; the free
// hook gives each block back where it came from.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QLR_API CodecAllocator {
public:
    // Requests of the codec that the memory manager refused on this thread
    // since it started.
    static uint GetRefusals();
    // Codec blocks held now, from the memory manager and from the C heap.
    static int GetEngineBlocks();
    static int GetHeapBlocks();
};

} // namespace qlr
