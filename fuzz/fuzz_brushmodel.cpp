// Reads arbitrary bytes as a saved brush model. The read either refuses the
// box (the model keeps no brush) or gives one box brush with finite sides,
// each minimum at most its maximum; such a model written again reads back
// to the same box. Nothing may leak or trip a sanitizer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "world/qlr_brush.h"

using namespace qlr;

namespace {

constexpr uint kType = 0x4C444F4D; // "MODL"

class Reader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    ~Reader() override
    {
        if (model)
            model->Release();
    }
    void* CreateObject(uint, uint, const char* className) override
    {
        if (model || !className || std::strcmp(className, "MModel") != 0)
            return nullptr;
        model = new MModel();
        return model;
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<MModel*>(object)->Serialize(*this);
    }
    MModel* model = nullptr;
};

// The restored box, or false when no model or no brush came of the bytes.
bool ReadBox(MemoryBuffer& bytes, AAB& box, bool& refused)
{
    bytes.Seek(0);
    CMemoryInputStream input(&bytes);
    IStaticBuffer pool(1 << 16, false);
    Reader in(kType, 1, 0, &input, &pool);
    refused = false;
    if (!in.IsValid() || !in.CreateAllObjects() || !in.model)
        return false;
    in.RestoreAllObjects();
    if (!in.model->GetBrushBox(box)) {
        refused = true;
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        return SerializeFactory::Register("MModel", [](uint, const char*) -> void* { return nullptr; });
    }();
    (void)registered;
    const int levelData = MemoryManager::GetUsage(MEMUSAGE_LEVELDATA);
    MemoryBuffer bytes;
    {
        CMemoryOutputStream stream(&bytes);
        stream.Write(data, static_cast<int>(size));
    }
    AAB box(0, 0, 0, 0, 0, 0);
    bool refused = false;
    if (ReadBox(bytes, box, refused)) {
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(box.min[k]) || !std::isfinite(box.max[k]) || box.min[k] > box.max[k])
                std::abort();
        // Written again, the same box comes back.
        MModel model;
        model.CreateFromBox(box.min, box.max);
        MemoryBuffer again;
        {
            IStaticBuffer pool(4096, false);
            CMemoryOutputStream stream(&again);
            SerializeOutputAdapter out(kType, 1, 0, &stream);
            out.SetStaticBuffer(&pool);
            out.BeginObject(kType, pool.AddString("MModel"), &model);
            model.Serialize(out);
            out.EndObject();
            out.Close();
        }
        AAB back(0, 0, 0, 0, 0, 0);
        bool refusedAgain = false;
        if (!ReadBox(again, back, refusedAgain) || std::memcmp(&back, &box, sizeof box) != 0)
            std::abort();
    }
    if (MemoryManager::GetUsage(MEMUSAGE_LEVELDATA) != levelData)
        std::abort();
    return 0;
}
