// Reads arbitrary bytes as a save of lights: objects of type "LIGT" become
// static lights and objects of type "WLIT" world lights, each reading its
// save form. A light whose read failed must keep no light-cube texture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "world/qlr_light.h"

using namespace qlr;

namespace {

const uint kLight = MakeTypeCode('L', 'I', 'G', 'T');
const uint kWorldLight = MakeTypeCode('W', 'L', 'I', 'T');

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool)
        : SerializeInputAdapter(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool)
    {
    }
    ~Reader() override
    {
        for (StaticLight* l : lights)
            delete l;
        for (WorldLight* l : worldLights)
            delete l;
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type == kLight) {
            lights.push_back(new StaticLight());
            return lights.back();
        }
        if (type == kWorldLight) {
            worldLights.push_back(new WorldLight());
            return worldLights.back();
        }
        return nullptr;
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        ILight* light = static_cast<ILight*>(object);
        if (type == kWorldLight)
            static_cast<WorldLight*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
        else
            light->Serialize(static_cast<SerializeInputAdapter&>(*this));
        if (!before && HasReadError() && light->GetLightCube())
            __builtin_trap();
    }
    std::vector<StaticLight*> lights;
    std::vector<WorldLight*> worldLights;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        SerializeFactory::Register("Light", [](uint, const char*) -> void* { return nullptr; });
        SerializeFactory::Register("WorldLight", [](uint, const char*) -> void* { return nullptr; });
        return true;
    }();
    (void)registered;
    MemoryBuffer buffer;
    buffer.Write(data, static_cast<uint>(size));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer pool(1 << 16, false);
    Reader reader(&stream, &pool);
    if (reader.IsValid() && reader.CreateAllObjects())
        reader.RestoreAllObjects();
    return 0;
}
