// Reads arbitrary bytes as a save: header, table of contents, string table,
// then every object with a mix of typed reads chosen by its type code.
#include <cstddef>
#include <cstdint>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_serialize.h"
#include "common/qlr_stream.h"

using namespace qlr;

namespace {

int g_object;
void* CreateAny(uint, const char*)
{
    return &g_object;
}

class Reader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;

    void* CreateObject(uint, uint, const char* className) override { return SerializeFactory::Create(className, 0); }

    void RestoreObject(void*, uint type, const char*) override
    {
        float floats[16];
        for (int i = 0; i < 4; ++i) {
            switch ((type >> (8 * i)) % 8) {
            case 0:
                ReadString();
                break;
            case 1:
                ReadUnicodeString();
                break;
            case 2:
                ReadReference(type);
                break;
            case 3:
                ReadMatrix44(floats);
                break;
            case 4:
                ReadDouble();
                break;
            case 5:
                GetInstancePointer();
                break;
            case 6:
                CheckEnd(GetCurrentObject());
                break;
            default:
                ReadInt32();
                break;
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered =
        SerializeFactory::Register("Ship", &CreateAny) && SerializeFactory::Register("Crew", &CreateAny);
    (void)registered;
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    Reader in(MakeTypeCode('G', 'A', 'M', 'E'), 1, 2, &stream, &pool);
    if (!in.IsValid())
        return 0;
    in.ReadUInt32();
    in.ReadString();
    in.CreateAllObjects();
    in.RestoreAllObjects();
    return 0;
}
