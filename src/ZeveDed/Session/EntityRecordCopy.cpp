#include "ZeveDed/Session/EntityRecordCopy.h"

#include "AILib/AIPlanResolver.h"
#include "AILib/UnitAI/UnitAction.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_instance.h"

namespace {

constexpr qlr::uint kRecordCopyFile = qlr::MakeTypeCode('S', 'A', 'V', 'E');

void* NoRecordCopyObject(qlr::uint, const char*)
{
    return nullptr;
}

// The entity's block goes to the target; the AI blocks make their objects
// (the handler's plan and actions among them, whose references the AI
// blocks answer). The class names of the AI blocks are known to the
// factory for the reader's life, as a saved game's reader makes them known.
class RecordCopyReader : public qlr::SerializeInputAdapter, public AIPlanResolver {
public:
    RecordCopyReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, std::vector<game::GameEntity*> targets)
        : qlr::SerializeInputAdapter(kRecordCopyFile, 1, 0, stream, pool), m_targets(std::move(targets))
    {
        for (const TOCItem& item : GetTOC()) {
            const char* name = item.stored && item.name >= 0 ? GetString(item.name) : nullptr;
            if (name && SaveGameAIBlocks::Accepts(item.type, name) && !qlr::SerializeFactory::IsRegistered(name)) {
                qlr::SerializeFactory::Register(name, NoRecordCopyObject);
                m_registered.emplace_back(name);
            }
        }
    }
    ~RecordCopyReader() override
    {
        for (const std::string& name : m_registered)
            qlr::SerializeFactory::Unregister(name.c_str());
    }
    RecordCopyReader(const RecordCopyReader&) = delete;
    RecordCopyReader& operator=(const RecordCopyReader&) = delete;

    // The entity's block goes to the target; the companions' objects are
    // the entities given for them, in the order they were saved.
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == qlr::Entity::INSTANCE_TAG && !className && m_given < m_targets.size())
            return m_targets[m_given++];
        return m_ai.CreateObject(type, className);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (!object)
            return;
        if (type == qlr::Entity::INSTANCE_TAG) {
            if (object == m_targets.front())
                static_cast<game::GameEntity*>(object)->Serialize(*this);
        } else {
            m_ai.Read(object, type, *this);
        }
    }
    // Once every block is read: the AI object no entity took goes.
    void Finish() { m_ai.Finish(); }

    ActionPlan* ResolveActionPlan(void* reference) override { return m_ai.ResolveActionPlan(reference); }
    Object* ResolveAIObject(void* reference) override { return m_ai.ResolveAIObject(reference); }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return m_ai.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { m_ai.ReturnUnitAction(std::move(action)); }

private:
    std::vector<game::GameEntity*> m_targets;
    std::size_t m_given = 0;
    SaveGameAIBlocks m_ai;
    std::vector<std::string> m_registered;
};

} // namespace

std::vector<unsigned char> EntityRecordCopy::Save(game::InteractiveEntity& entity,
                                                  const std::vector<game::GameEntity*>& companions)
{
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kRecordCopyFile, 1, 0, &stream);
        out.BeginObject(qlr::Entity::INSTANCE_TAG, nullptr, static_cast<qlr::Instance*>(&entity));
        entity.Serialize(out);
        out.EndObject();
        for (game::GameEntity* companion : companions) {
            if (!companion)
                continue;
            out.BeginObject(qlr::Entity::INSTANCE_TAG, nullptr, static_cast<qlr::Instance*>(companion));
            out.EndObject();
        }
        SaveGameAIBlocks::Write(out, {&entity});
        if (!out.Close())
            return {};
    }
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool EntityRecordCopy::Load(game::InteractiveEntity& target, const std::vector<unsigned char>& saved,
                            const std::vector<game::GameEntity*>& companions)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(saved.data(), saved.size());
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    std::vector<game::GameEntity*> targets{&target};
    targets.insert(targets.end(), companions.begin(), companions.end());
    RecordCopyReader reader(&stream, pool.get(), std::move(targets));
    if (!reader.IsValid() || !reader.CreateAllObjects() || !reader.RestoreAllObjects())
        return false;
    reader.Finish();
    return !reader.HasReadError();
}
