// Reads arbitrary bytes as a lip-sync definition (the LIPS form or text).
// A refused input leaves the definition as it was; what loads saves and
// loads back the same, and every key lookup stays inside its channel.
#include <cstddef>
#include <cstdint>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "fuzz_models_common.h"
#include "resources/qlr_lipsyncdef.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_lipsync");
    if (size > (1u << 16))
        return 0;
    LipsyncDef def;
    {
        const char kStart[] = "phn_env 0 10 A 1 10 1";
        CBufferInputStream seed(kStart, sizeof kStart - 1);
        if (!def.Load(&seed) || def.GetNumChannels() != 1)
            __builtin_trap();
    }
    CBufferInputStream stream(data, static_cast<int>(size));
    if (!def.Load(&stream)) {
        if (def.GetNumChannels() != 1 || def.GetTimeLength() != 1010)
            __builtin_trap();
        return 0;
    }
    for (uint c = 0; c < def.GetNumChannels(); ++c) {
        if (def.FindChannel(def.GetChannelName(c).cstr()) < 0)
            __builtin_trap();
        for (uint t : {0u, 1u, 100u, 65535u, 65536u, 0xFFFFFFFFu}) {
            int k = def.FindKey(c, t);
            if (k >= 0 && uint(k) >= def.GetNumChannelKeys(c))
                __builtin_trap();
        }
    }
    MemoryBuffer buffer(64);
    CMemoryOutputStream out(&buffer);
    if (def.Save(&out)) {
        LipsyncDef back;
        CBufferInputStream in(buffer.GetData(), static_cast<int>(buffer.GetSize()));
        if (!back.Load(&in) || back.GetNumChannels() != def.GetNumChannels())
            __builtin_trap();
        for (uint c = 0; c < def.GetNumChannels(); ++c)
            if (back.GetNumChannelKeys(c) != def.GetNumChannelKeys(c))
                __builtin_trap();
    }
    return 0;
}
