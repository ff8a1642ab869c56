// Walks an arbitrary chunk file the way the engine's loaders do: nested
// hunks, typed values, counted strings and whole bodies.
#include <cstddef>
#include <cstdint>

#include "common/qlr_strings.h"
#include "files/qlr_iff.h"
#include "common/qlr_stream.h"

using namespace qlr;

namespace {

void Walk(IFFInput& in, int level)
{
    HunkID id;
    int length;
    while ((length = in.BeginHunk(id)) != -1) {
        switch (static_cast<uchar>(id.Bytes()[0]) % 5) {
        case 0:
            Walk(in, level + 1);
            break;
        case 1: {
            char text[16];
            in.ReadString(text, sizeof text);
            char one[1];
            in.ReadString(one, 1);
            BaseString<CStrTraits> owned;
            in.ReadString(owned);
            break;
        }
        case 2: {
            void* body = nullptr;
            int size = 0;
            if (in.LoadHunk(&body, &size) > 0)
                IFFInput::UnloadHunk(body);
            break;
        }
        case 3: {
            int i = 0;
            short s = 0;
            float f = 0;
            in.ReadInt32(i);
            in.ReadShort(s);
            in.ReadFloat(f);
            in.ReadInt(i);
            break;
        }
        default:
            in.EndOfHunk();
            break;
        }
        in.EndHunk((id.Bytes()[1] & 1) != 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBufferInputStream stream(data, static_cast<int>(size));
    HunkID form;
    IFFInput in;
    if (in.Open(&stream, form))
        Walk(in, 0);
    return 0;
}
