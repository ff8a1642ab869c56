#include "ZeveDed/Session/SaveObjectives.h"

#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/Objective.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptthread.h"

const qlr::uint SaveObjectives::TAG = SaveGameReader::TAG_OBJECTIVE;

namespace {

// Makes only the objectives of the file, then reads only their blocks. The
// file's other objects stand for themselves by a mark, so that a reference
// to one of them is told from a reference to nothing.
class ObjectiveBlockReader : public qlr::SerializeInputAdapter {
public:
    ObjectiveBlockReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, Objective::Resolver resolve,
                         void* context)
        : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool),
          m_resolve(resolve), m_context(context)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return nullptr; }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (!object || type != SaveObjectives::TAG)
            return;
        if (!static_cast<Objective*>(static_cast<qlr::Instance*>(object))->Read(*this, type, m_resolve, m_context))
            broken = true;
    }
    bool broken = false;
    void* OtherObject() { return &m_other; }

private:
    char m_other = 0;
    Objective::Resolver m_resolve;
    void* m_context;
};

} // namespace

void SaveObjectives::Write(qlr::SerializeOutputAdapter& out, const ObjectiveList& objectives)
{
    for (size_t i = 0; i < objectives.Count(); ++i) {
        Objective* objective = objectives.Get(i);
        out.BeginObject(TAG, nullptr, static_cast<qlr::Instance*>(objective));
        objective->Write(out, TAG);
        out.EndObject();
    }
}

Objective* SaveObjectives::Resolve(void* context, void* object, bool& broken)
{
    if (!object)
        return nullptr;
    for (const auto& [address, objective] : static_cast<SaveObjectives*>(context)->m_byAddress)
        if (static_cast<qlr::Instance*>(objective) == object)
            return objective;
    broken = true;
    return nullptr;
}

bool SaveObjectives::Loops() const
{
    const size_t count = m_read.Count();
    for (size_t i = 0; i < count; ++i) {
        const Objective* objective = m_read.Get(i);
        size_t steps = 0;
        for (const Objective* p = objective->GetParent(); p; p = p->GetParent())
            if (++steps > count)
                return true;
        if (objective->Lists(objective))
            return true;
    }
    return false;
}

bool SaveObjectives::Read(qlr::MemoryBuffer& file, qlr::StaticBuffer* pool, const qlr::Class* cls)
{
    m_read.Clear();
    m_byAddress.clear();
    const qlr::uint at = file.Tell();
    file.Seek(0);
    bool read = false;
    {
        qlr::CMemoryInputStream stream(&file);
        ObjectiveBlockReader reader(&stream, pool, &SaveObjectives::Resolve, this);
        if (reader.IsValid()) {
            const auto& toc = reader.GetTOC();
            for (qlr::uint i = 0; i < toc.Count(); ++i) {
                if (!toc[i].stored)
                    continue;
                // Threads are found by their own kind: they stay unmade.
                if (toc[i].type != TAG) {
                    if (toc[i].type != qlr::ScriptThread::THREAD_TYPE)
                        reader.SetObjectPointer(static_cast<int>(i), reader.OtherObject());
                    continue;
                }
                auto* objective = new Objective(cls);
                m_read.Adopt(objective);
                m_byAddress.emplace_back(toc[i].address, objective);
                reader.SetObjectPointer(static_cast<int>(i), static_cast<qlr::Instance*>(objective));
            }
            read = reader.RestoreAllObjects() && !reader.broken && !reader.HasReadError() && !Loops();
        }
    }
    file.Seek(at);
    if (!read) {
        qlr::LogSeamF(3, "!!! The save's objectives are broken: none is loaded");
        m_read.Clear();
        m_byAddress.clear();
    }
    return read;
}

void* SaveObjectives::Find(qlr::uint address) const
{
    for (const auto& [key, objective] : m_byAddress)
        if (key == address)
            return static_cast<qlr::Instance*>(objective);
    return nullptr;
}
