// A save kept in memory: one object written through the engine's output
// adapter, then read back through an input adapter that hands the object's
// data to a function. Strings read back are interned in a string pool the
// pair installs for its life.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

class MemorySave {
public:
    static constexpr qlr::uint SAVE = qlr::MakeTypeCode('S', 'A', 'V', 'E');
    static constexpr qlr::uint OBJECT = qlr::MakeTypeCode('O', 'B', 'J', 'T');

    MemorySave() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
        qlr::SerializeFactory::Register("Object", [](qlr::uint, const char*) -> void* { return nullptr; });
    }
    ~MemorySave()
    {
        qlr::SerializeFactory::Clear();
        qlr::g_pStatic = m_saved;
    }
    MemorySave(const MemorySave&) = delete;
    MemorySave& operator=(const MemorySave&) = delete;

    // Writes one object; false when the adapter could not close the save.
    bool Save(const std::function<void(qlr::SerializeOutputAdapter&)>& write)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        qlr::CMemoryOutputStream stream(m_buffer.get());
        qlr::SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        out.BeginObject(OBJECT, "Object", this);
        write(out);
        out.EndObject();
        return out.Close();
    }
    // Reads the saved object back; false when the save does not open or its
    // objects cannot be made.
    bool Load(const std::function<void(qlr::SerializeInputAdapter&)>& read)
    {
        m_buffer->Seek(0);
        qlr::CMemoryInputStream input(m_buffer.get());
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        Reader reader(&input, readPool.get(), read);
        if (!reader.IsValid() || !reader.CreateAllObjects())
            return false;
        reader.RestoreAllObjects();
        return true;
    }

    // The record one object writes alone (empty when the save could not be
    // closed).
    template <class T> static std::vector<unsigned char> WriteRecord(T& object)
    {
        MemorySave save;
        if (!save.Save([&](qlr::SerializeOutputAdapter& out) { object.Serialize(out); }))
            return {};
        return save.Bytes();
    }
    // Reads a record into the object; false when the save does not open or
    // the object refused the record.
    template <class T> static bool ReadRecord(T& object, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            object.Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }

    // Replaces the save by these bytes (a test's altered copy of it).
    void SetBytes(const std::vector<unsigned char>& bytes)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        if (!bytes.empty())
            m_buffer->Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    }
    // The whole save as written, so two ways of writing can be compared.
    std::vector<unsigned char> Bytes() const
    {
        return m_buffer ? std::vector<unsigned char>(m_buffer->GetData(), m_buffer->GetData() + m_buffer->GetSize())
                        : std::vector<unsigned char>();
    }

private:
    class Reader : public qlr::SerializeInputAdapter {
    public:
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool,
               const std::function<void(qlr::SerializeInputAdapter&)>& restore)
            : qlr::SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_restore(restore)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override { return this; }
        void RestoreObject(void*, qlr::uint, const char*) override { m_restore(*this); }

    private:
        const std::function<void(qlr::SerializeInputAdapter&)>& m_restore;
    };

    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
    std::unique_ptr<qlr::MemoryBuffer> m_buffer;
};
