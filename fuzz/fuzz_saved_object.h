// Shared by the fuzz programs that read one object's record out of a save:
// the input bytes become the data of that object inside an otherwise whole
// save, so that the reader under test meets them through the save reader.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

namespace fuzzsave {

// Writes the save into `save`; false when the writer refused it (the input
// is then passed over). The class name is registered for loading first.
inline bool WrapAsSavedObject(qlr::MemoryBuffer& save, qlr::uint saveType, qlr::uint objectType,
                              const char* className, const uint8_t* data, size_t size)
{
    if (!qlr::SerializeFactory::IsRegistered(className))
        qlr::SerializeFactory::Register(className, [](qlr::uint, const char*) -> void* { return nullptr; });
    qlr::CMemoryOutputStream stream(&save);
    qlr::SerializeOutputAdapter out(saveType, 1, 0, &stream);
    static const int marker = 0;
    out.BeginObject(objectType, className, &marker);
    if (size)
        out.WriteData(data, static_cast<qlr::uint>(size));
    out.EndObject();
    return out.Close();
}

} // namespace fuzzsave
