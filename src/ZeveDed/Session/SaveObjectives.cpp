#include "ZeveDed/Session/SaveObjectives.h"

#include <unordered_map>
#include <utility>
#include <vector>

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
    const auto& read = static_cast<SaveObjectives*>(context)->m_objects;
    const auto found = read.find(object);
    if (found != read.end())
        return found->second;
    broken = true;
    return nullptr;
}

bool SaveObjectives::Loops() const
{
    // Each objective is walked once: 1 while on the walk, 2 once done.
    std::unordered_map<const Objective*, int> state;
    for (size_t i = 0; i < m_read.Count(); ++i) {
        const Objective* start = m_read.Get(i);
        // Up the parents.
        std::vector<const Objective*> chain;
        const Objective* p = start;
        for (; p && state[p] == 0; p = p->GetParent()) {
            state[p] = 1;
            chain.push_back(p);
        }
        if (p && state[p] == 1)
            return true;
        for (const Objective* done : chain)
            state[done] = 2;
    }
    // Down the sub-objectives, depth first.
    std::unordered_map<const Objective*, int> seen;
    for (size_t i = 0; i < m_read.Count(); ++i) {
        const Objective* start = m_read.Get(i);
        if (seen[start] != 0)
            continue;
        std::vector<std::pair<const Objective*, size_t>> path{{start, 0}};
        seen[start] = 1;
        while (!path.empty()) {
            auto& [objective, next] = path.back();
            if (next == objective->GetSubObjectiveCount()) {
                seen[objective] = 2;
                path.pop_back();
                continue;
            }
            const Objective* child = objective->GetSubObjective(next++);
            int& mark = seen[child];
            if (mark == 1)
                return true;
            if (mark == 0) {
                mark = 1;
                path.emplace_back(child, 0);
            }
        }
    }
    return false;
}

bool SaveObjectives::Read(qlr::MemoryBuffer& file, qlr::StaticBuffer* pool, const qlr::Class* cls)
{
    m_read.Clear();
    m_byAddress.clear();
    m_objects.clear();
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
                // The default state: no title, no description, status 0.
                Objective* objective = m_read.Create(nullptr, "", "", 0, false, 0, cls);
                m_byAddress.emplace(toc[i].address, objective);
                m_objects.emplace(static_cast<qlr::Instance*>(objective), objective);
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
        m_objects.clear();
    }
    return read;
}

void* SaveObjectives::Find(qlr::uint address) const
{
    const auto found = m_byAddress.find(address);
    return found != m_byAddress.end() ? static_cast<qlr::Instance*>(found->second) : nullptr;
}
