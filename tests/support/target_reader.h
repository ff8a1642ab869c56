// Reads a save's objects into one given target: every object the save
// holds is created as the target, and restoring it runs the target's own
// Serialize. Tests and fuzz programs of one saved class use it.
#pragma once
#include <cstddef>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

namespace target_reader {

template <class T> class TargetReader : public qlr::SerializeInputAdapter {
public:
    TargetReader(qlr::uint saveType, qlr::CInputStream* stream, qlr::StaticBuffer* pool, T* target)
        : qlr::SerializeInputAdapter(saveType, 1, 0, stream, pool), m_pTarget(target)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return m_pTarget; }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (object)
            static_cast<T*>(object)->Serialize(static_cast<qlr::SerializeInputAdapter&>(*this));
    }

private:
    T* m_pTarget;
};

// Reads the save (version 1 of the save type) into the target; whether it
// was read whole without a read error.
template <class T> bool ReadInto(const void* bytes, size_t size, qlr::uint saveType, T* target)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes, qlr::uint(size));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    qlr::IStaticBuffer pool(1 << 16, false);
    TargetReader<T> reader(saveType, &stream, &pool, target);
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

} // namespace target_reader
