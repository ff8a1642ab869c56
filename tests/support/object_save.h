// A save of several objects kept in memory, so that references between them
// resolve as in a real save: each object is written through the engine's
// output adapter under its own address, and read back into a target object
// the test gives in the same order (the references then name the targets).
// Strings read back are interned in a string pool the save installs for its
// life.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

class ObjectSave {
public:
    static constexpr qlr::uint SAVE = qlr::MakeTypeCode('S', 'A', 'V', 'E');

    template <class T> struct Entry {
        qlr::uint tag;
        T* object;
    };

    ObjectSave() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
        qlr::SerializeFactory::Register("Object", [](qlr::uint, const char*) -> void* { return nullptr; });
    }
    ~ObjectSave()
    {
        qlr::SerializeFactory::Clear();
        qlr::g_pStatic = m_saved;
    }
    ObjectSave(const ObjectSave&) = delete;
    ObjectSave& operator=(const ObjectSave&) = delete;

    // Writes the objects in order, each with write(out, object); false when
    // the adapter could not close the save.
    template <class T>
    bool Save(const std::vector<Entry<T>>& objects, const std::function<void(qlr::SerializeOutputAdapter&, T*)>& write)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        qlr::CMemoryOutputStream stream(m_buffer.get());
        qlr::SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        for (const Entry<T>& e : objects) {
            out.BeginObject(e.tag, "Object", static_cast<const void*>(e.object));
            write(out, e.object);
            out.EndObject();
        }
        return out.Close();
    }
    // Reads the save back into the targets, the i-th stored object into
    // targets[i] with read(in, target); false when the save does not open
    // or holds more objects than targets.
    template <class T>
    bool Load(const std::vector<T*>& targets, const std::function<void(qlr::SerializeInputAdapter&, T*)>& read)
    {
        m_buffer->Seek(0);
        qlr::CMemoryInputStream input(m_buffer.get());
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        Reader<T> reader(&input, readPool.get(), targets, read);
        if (!reader.IsValid() || !reader.CreateAllObjects() || reader.refused)
            return false;
        reader.RestoreAllObjects();
        return true;
    }

    // Replaces the save by these bytes (a test's altered copy of it).
    void SetBytes(const std::vector<unsigned char>& bytes)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        if (!bytes.empty())
            m_buffer->Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    }
    // The whole save as written, so two saves can be compared.
    std::vector<unsigned char> Bytes() const
    {
        return m_buffer ? std::vector<unsigned char>(m_buffer->GetData(), m_buffer->GetData() + m_buffer->GetSize())
                        : std::vector<unsigned char>();
    }

private:
    template <class T> class Reader : public qlr::SerializeInputAdapter {
    public:
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, const std::vector<T*>& targets,
               const std::function<void(qlr::SerializeInputAdapter&, T*)>& read)
            : qlr::SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_targets(targets), m_read(read)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override
        {
            if (m_next >= m_targets.size()) {
                refused = true;
                return nullptr;
            }
            return static_cast<void*>(m_targets[m_next++]);
        }
        void RestoreObject(void* object, qlr::uint, const char*) override
        {
            if (object)
                m_read(*this, static_cast<T*>(object));
        }
        bool refused = false;

    private:
        const std::vector<T*>& m_targets;
        const std::function<void(qlr::SerializeInputAdapter&, T*)>& m_read;
        size_t m_next = 0;
    };

    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
    std::unique_ptr<qlr::MemoryBuffer> m_buffer;
};
