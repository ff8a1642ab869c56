// A world test with an entity manager that holds the definitions of
// tests/data/entities/entities.xml, and helpers that read entity texts into
// either kind of entity data.
#pragma once
#include <cstring>
#include <string>

#include "common/qlr_memorybuffer.h"
#include "world/qlr_entitymanager.h"
#include "world_fixture.h"

namespace qlr_test {

inline std::string EntityFixture(const char* name)
{
    return std::string(QLR_TEST_DATA_DIR) + "/entities/" + name;
}

class EntityDataTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        manager = new EntityManager();
        ASSERT_TRUE(manager->LoadEntityDefinitions(CStr(EntityFixture("entities.xml").c_str()))) << LogText();
    }
    void TearDown() override
    {
        delete manager;
        WorldTest::TearDown();
    }

    // Reads text as run-time data (mode 0) or editable data (mode 1); the
    // data, or null when the read failed.
    EntityData* Read(const std::string& text, int mode)
    {
        if (mode == 0) {
            auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(text.size()) + 1));
            std::memcpy(copy, text.data(), text.size());
            copy[text.size()] = 0;
            auto* data = static_cast<RTEntityData*>(manager->CreateEntityData(CStr("text.ent"), 0));
            if (data->Parse(copy, static_cast<uint>(text.size()), nullptr))
                return data;
            data->Release();
            return nullptr;
        }
        auto* data = static_cast<RWEntityData*>(manager->CreateEntityData(CStr("text.ent"), 1));
        if (data->Parse(text.data(), static_cast<uint>(text.size()), nullptr))
            return data;
        data->Release();
        return nullptr;
    }
    static std::string Written(const RWEntityData* data)
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        data->Write(stream);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }

    EntityManager* manager = nullptr;
};

} // namespace qlr_test
