// Shared by the fuzz programs that read one object's record out of a save:
// the input bytes become the data of that object inside an otherwise whole
// save, so that the reader under test meets them through the save reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace fuzzsave {

// A canonical input: the byte that picks the program's mode, then the body.
inline std::vector<uint8_t> WithMode(uint8_t mode, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> input{mode};
    input.insert(input.end(), body.begin(), body.end());
    return input;
}

// The objects a reader made for one input, freed with it.
template <class T>
struct Owned {
    std::vector<T*> made;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        for (T* object : made)
            delete object;
    }
};

// The script context the record readers run in, made once for the whole
// run with the given class names known to the loader, and made current
// (with no world) for each input.
inline void UseRecordContext(std::initializer_list<const char*> classes)
{
    static qlr::ScriptContext* const context = [classes] {
        for (const char* name : classes)
            if (!qlr::SerializeFactory::IsRegistered(name))
                qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
        return new qlr::ScriptContext(qlr::CreateStaticBuffer(1 << 20, 0));
    }();
    qlr::ScriptContext::m_pCurrent = context;
    qlr::BaseWorld::m_pCurrent = nullptr;
}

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

// Reads a whole save through `Reader`, made on the input's stream, a string
// pool and `args`: true when every object was made and restored with no read
// error and, for a reader that keeps one, no refused record.
template <class Reader, class... Args>
bool LoadWhole(const uint8_t* data, size_t size, Args&&... args)
{
    qlr::IStaticBuffer pool(1 << 16, false);
    qlr::CBufferInputStream stream(data, static_cast<int>(size));
    Reader in(&stream, &pool, std::forward<Args>(args)...);
    if (!in.IsValid())
        return false;
    bool ok = in.CreateAllObjects() && in.RestoreAllObjects() && !in.HasReadError();
    if constexpr (requires { in.Refused(); })
        ok = ok && !in.Refused();
    return ok;
}

// Reads the records of one entity class out of a save ("SAVE", version 1):
// a `T` is made for every entity object and read from its record, then
// `Check` looks at it, told whether its record was refused.
template <class T, void (*Check)(T&, bool)>
class RecordReader : public qlr::SerializeInputAdapter {
public:
    RecordReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, Owned<T>& objects)
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char*) override
    {
        if (type != qlr::Entity::INSTANCE_TAG)
            return nullptr;
        T* object = new T(nullptr, nullptr);
        m_objects.made.push_back(object);
        return static_cast<qlr::Instance*>(object);
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        T* read = static_cast<T*>(static_cast<qlr::Instance*>(object));
        read->Serialize(static_cast<qlr::SerializeInputAdapter&>(*this));
        Check(*read, before || HasReadError());
    }

private:
    Owned<T>& m_objects;
};

// Stops the program when a re-save differs from the save it was read from;
// with QLR_DEBUG_DIFF set, first prints where the two part.
inline void TrapUnlessSame(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    if (second == first)
        return;
    if (std::getenv("QLR_DEBUG_DIFF")) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        std::fprintf(stderr, "sizes %zu %zu differ at %zu\n", first.size(), second.size(), at);
        for (size_t i = at > 8 ? at - 8 : 0; i < at + 24; ++i)
            std::fprintf(stderr, "%02x/%02x ", i < first.size() ? first[i] : 0, i < second.size() ? second[i] : 0);
        std::fprintf(stderr, "\n");
    }
    __builtin_trap();
}

// The round trip of the record programs: an input that `load` reads into a
// fresh holder is saved by `save`; that save must read back into another
// fresh holder and save to the same bytes.
template <class Holder, class Load, class Save>
void CheckRoundTrip(const uint8_t* data, size_t size, Load&& load, Save&& save)
{
    std::vector<uint8_t> first;
    {
        Holder holder;
        if (!load(data, size, holder))
            return;
        first = save(holder);
    }
    if (first.empty())
        return;
    Holder again;
    if (!load(first.data(), first.size(), again))
        __builtin_trap(); // a save the program wrote does not read back
    TrapUnlessSame(first, save(again));
}

// The bytes of a save of type `saveType` whose objects `write` puts on the
// serialiser; empty when the writer refuses to close it.
template <class Write>
std::vector<uint8_t> SaveWhole(qlr::uint saveType, Write&& write)
{
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(saveType, 1, 0, &stream);
        write(out);
        if (!out.Close())
            return {};
    }
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

} // namespace fuzzsave
