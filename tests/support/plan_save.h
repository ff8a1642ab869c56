// Plans in a save's bytes and back: Save writes each AI object as an empty
// "AIOB" block and each plan as an "AIPL" block holding its record (its
// actions embedded as "AIGL" by type name); PlanSaveReader makes the
// objects again (the AI objects from a list, in order), the plans and
// actions through AIPlanBlocks, and answers their references. Reading
// fails, as a save's reader does, on a block it cannot make or read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIPlan.h"
#include "AILib/AIPlanBlocks.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/UnitAction.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

namespace plansave {

inline constexpr qlr::uint kSaveType = qlr::MakeTypeCode('S', 'A', 'V', 'E');

// The save names the action classes it may make.
inline void RegisterNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (!qlr::SerializeFactory::IsRegistered(name.c_str()))
            qlr::SerializeFactory::Register(name.c_str(), [](qlr::uint, const char*) -> void* { return nullptr; });
}

inline std::vector<unsigned char> Save(const std::vector<const AIPlan*>& plans, const std::vector<Object*>& objects)
{
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kSaveType, 1, 0, &stream);
        for (Object* object : objects) {
            out.BeginObject(AIPlan::TAG_OBJECT, nullptr, object);
            out.EndObject();
        }
        for (const AIPlan* plan : plans) {
            out.BeginObject(AIGoal::TAG_PLAN, nullptr, static_cast<const ActionPlan*>(plan));
            plan->Write(out);
            out.EndObject();
        }
        out.Close();
    }
    qlr::g_pStatic = saved;
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class PlanSaveReader : public qlr::SerializeInputAdapter, public AIPlanResolver {
public:
    PlanSaveReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, const UnitActionMaker& maker,
                   std::vector<Object*> objects)
        : qlr::SerializeInputAdapter(kSaveType, 1, 0, stream, pool), blocks(maker), m_objects(std::move(objects))
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == AIPlan::TAG_OBJECT) {
            if (className || m_next >= m_objects.size()) {
                failed = true;
                return nullptr;
            }
            made.push_back(m_objects[m_next++]);
            return made.back();
        }
        void* object = AIPlanBlocks::Accepts(type, className) ? blocks.CreateObject(type, className) : nullptr;
        if (!object)
            failed = true;
        return object;
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (object && type != AIPlan::TAG_OBJECT && !blocks.Read(object, type, *this))
            failed = true;
    }
    Object* ResolveAIObject(void* reference) override
    {
        for (Object* object : made)
            if (object == reference)
                return object;
        return nullptr;
    }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return blocks.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { blocks.ReturnUnitAction(std::move(action)); }
    ActionPlan* ResolveActionPlan(void* reference) override { return blocks.ResolveActionPlan(reference); }

    // Reads the whole save; true when every block was made and read.
    bool Load()
    {
        if (!IsValid() || !CreateAllObjects())
            return false;
        RestoreAllObjects();
        return !failed && !HasReadError();
    }

    AIPlanBlocks blocks;
    std::vector<Object*> made;
    bool failed = false;

private:
    std::vector<Object*> m_objects;
    size_t m_next = 0;
};

// Owns the stream and pool a reader reads from.
struct SaveBytes {
    explicit SaveBytes(const std::vector<unsigned char>& bytes) : pool(qlr::CreateStaticBuffer(1 << 16, 0))
    {
        buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
        buffer.Seek(0);
        stream = std::make_unique<qlr::CMemoryInputStream>(&buffer);
    }
    qlr::MemoryBuffer buffer;
    std::unique_ptr<qlr::StaticBuffer> pool;
    std::unique_ptr<qlr::CMemoryInputStream> stream;
};

} // namespace plansave
