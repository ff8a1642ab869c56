// Writes a brush model through the object-graph serialiser and reads it
// back into a fresh model.
#pragma once
#include <cstring>
#include <memory>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "world/qlr_brush.h"

namespace qlr_test {

inline constexpr qlr::uint BRUSHMODEL_SAVE_TYPE = 0x4C444F4D; // "MODL"

// Saves name the classes they may create: the reader registers the model's.
class BrushModelReader : public qlr::SerializeInputAdapter {
public:
    BrushModelReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : SerializeInputAdapter((Register(), BRUSHMODEL_SAVE_TYPE), 1, 0, stream, pool)
    {
    }
    static void Register()
    {
        qlr::SerializeFactory::Register("MModel", [](qlr::uint, const char*) -> void* { return nullptr; });
    }
    ~BrushModelReader() override
    {
        if (model)
            model->Release();
    }
    void* CreateObject(qlr::uint, qlr::uint, const char* className) override
    {
        if (model || !className || std::strcmp(className, "MModel") != 0)
            return nullptr;
        model = new qlr::MModel();
        return model;
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (object)
            static_cast<qlr::MModel*>(object)->Serialize(*this);
    }
    qlr::MModel* model = nullptr;
};

inline void WriteBrushModel(qlr::MModel& model, qlr::MemoryBuffer& buffer)
{
    qlr::IStaticBuffer pool(4096, false);
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(BRUSHMODEL_SAVE_TYPE, 1, 0, &stream);
    out.SetStaticBuffer(&pool);
    out.BeginObject(BRUSHMODEL_SAVE_TYPE, pool.AddString("MModel"), &model);
    model.Serialize(out);
    out.EndObject();
    out.Close();
}

} // namespace qlr_test
