#include "AILib/Memory.h"

#include <algorithm>
#include <map>

#include "AILib/ExpertBase.h"
#include "AILib/ExpertResolver.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

static_assert(Memory::kExpertTag == qlr::MakeTypeCode('T', 'P', 'X', 'E'));

namespace {

constexpr unsigned kRecordInts = 4;
constexpr const char* kClassName = "Memory";

// Every memory that lives, by its instance; an entry goes with its memory.
std::map<const qlr::Instance*, Memory*>& LiveMemories()
{
    static std::map<const qlr::Instance*, Memory*> memories;
    return memories;
}

// Highest priority first; among equals the newest first.
bool SortsBefore(const MemoryEntry& a, const MemoryEntry& b)
{
    if (a.record.priority != b.record.priority)
        return a.record.priority > b.record.priority;
    return a.sequence > b.sequence;
}

// The negated priority lowered by a tenth per step, in double precision.
float KeyOf(std::int32_t priority, std::int32_t step)
{
    return static_cast<float>(-static_cast<double>(priority) - 0.1 * static_cast<double>(step));
}

ExpertBase* AsExpert(qlr::Instance* instance)
{
    return dynamic_cast<ExpertBase*>(instance);
}

void RemoveFirstOf(std::vector<MemoryEntry>& list, const ExpertBase* expert)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [expert](const MemoryEntry& entry) { return entry.expert == expert; });
    if (it != list.end())
        list.erase(it);
}

} // namespace

Memory::Memory(qlr::ScriptModule* module, const std::vector<ExpertBase*>* experts)
    : AIScriptInstance(module, kClassName), m_experts(experts)
{
    LiveMemories()[this] = this;
}

Memory::~Memory()
{
    LiveMemories().erase(this);
}

Memory* Memory::FromInstance(const qlr::Instance* instance)
{
    const auto it = LiveMemories().find(instance);
    return it == LiveMemories().end() ? nullptr : it->second;
}

bool Memory::Accepts(const ExpertBase* expert) const
{
    if (!expert)
        return false;
    return !m_experts || std::find(m_experts->begin(), m_experts->end(), expert) != m_experts->end();
}

void Memory::Insert(std::vector<MemoryEntry>& list, ExpertBase* expert, const ExpertSolution& record)
{
    MemoryEntry entry;
    entry.expert = expert;
    entry.record = record;
    // One step past the newest entry of the same priority, so that keys
    // stay apart within a priority even after removals.
    for (const MemoryEntry& other : list)
        if (other.record.priority == record.priority)
            entry.step = std::max(entry.step, other.step + 1);
    entry.key = KeyOf(record.priority, entry.step);
    entry.sequence = ++m_sequence;
    list.insert(std::upper_bound(list.begin(), list.end(), entry, SortsBefore), entry);
}

bool Memory::WriteNeed(ExpertBase* expert, const ExpertSolution& need)
{
    if (!Accepts(expert))
        return false;
    Insert(m_needs, expert, need);
    return true;
}

bool Memory::WriteSolution(ExpertBase* expert, const ExpertSolution& solution)
{
    if (!Accepts(expert))
        return false;
    RemoveFirstOf(m_solutions, expert);
    Insert(m_solutions, expert, solution);
    return true;
}

void Memory::RemoveNeedsByExpert(const ExpertBase* expert, int type)
{
    std::erase_if(m_needs, [expert, type](const MemoryEntry& entry) {
        return entry.expert == expert && (type < 0 || entry.record.first == type);
    });
}

void Memory::RemoveSolutionByExpert(const ExpertBase* expert)
{
    RemoveFirstOf(m_solutions, expert);
}

void Memory::DropForeignEntries()
{
    for (std::vector<MemoryEntry>* list : {&m_needs, &m_solutions})
        std::erase_if(*list, [this](const MemoryEntry& entry) { return !Accepts(entry.expert); });
}

const MemoryEntry* Memory::GetBestSolution() const
{
    return m_solutions.empty() ? nullptr : &m_solutions.front();
}

void Memory::Write(qlr::SerializeOutputAdapter& out) const
{
    for (const std::vector<MemoryEntry>* list : {&m_needs, &m_solutions}) {
        out.WriteUInt32(static_cast<qlr::uint>(list->size()));
        for (const MemoryEntry& entry : *list) {
            out.WriteFloat(entry.key);
            out.WriteReference(kExpertTag, static_cast<const qlr::Instance*>(entry.expert));
            out.WriteInt32(entry.record.first);
            out.WriteInt32(entry.record.second);
            out.WriteInt32(entry.record.third);
            out.WriteInt32(entry.record.priority);
        }
    }
}

bool Memory::ReadList(qlr::SerializeInputAdapter& in, ExpertResolver& resolver, std::vector<MemoryEntry>& list,
                      std::uint64_t& sequence)
{
    list.clear();
    const qlr::uint count = in.ReadUInt32();
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i) {
        MemoryEntry entry;
        entry.key = in.ReadFloat();
        const qlr::uint reference = in.ReadPointer();
        entry.record.first = in.ReadInt32();
        entry.record.second = in.ReadInt32();
        entry.record.third = in.ReadInt32();
        entry.record.priority = in.ReadInt32();
        if (in.HasReadError())
            break;
        void* object = reference ? in.ResolveReference(reference, kExpertTag) : nullptr;
        entry.expert = object ? resolver.ResolveExpert(object) : nullptr;
        if (!entry.expert) {
            qlr::LogSeamF(4, "Experts' memory: an entry without its expert is passed over");
            continue;
        }
        const bool repeated = std::any_of(list.begin(), list.end(), [&entry](const MemoryEntry& other) {
            return other.key == entry.key && other.record.priority == entry.record.priority;
        });
        if (!repeated)
            list.push_back(entry);
    }
    if (in.HasReadError()) {
        list.clear();
        return false;
    }
    // The saved order within a priority is the keys' (the lower, the
    // newer); the sequences and steps are given back in that order.
    std::stable_sort(list.begin(), list.end(), [](const MemoryEntry& a, const MemoryEntry& b) {
        if (a.record.priority != b.record.priority)
            return a.record.priority > b.record.priority;
        return a.key < b.key;
    });
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        it->sequence = ++sequence;
        it->step = 0;
        for (auto older = list.rbegin(); older != it; ++older)
            if (older->record.priority == it->record.priority)
                it->step = std::max(it->step, older->step + 1);
    }
    return true;
}

bool Memory::Read(qlr::SerializeInputAdapter& in, ExpertResolver& resolver)
{
    const bool needs = ReadList(in, resolver, m_needs, m_sequence);
    const bool solutions = needs && ReadList(in, resolver, m_solutions, m_sequence);
    if (!solutions) {
        m_needs.clear();
        m_solutions.clear();
    }
    return solutions;
}

bool Memory::NativeWriteNeed(qlr::Instance* expert, int type, int first, int second, int priority)
{
    return WriteNeed(AsExpert(expert), ExpertSolution{type, first, second, priority});
}

bool Memory::NativeWriteSolution(qlr::Instance* expert, int first, int second, int third, int priority)
{
    return WriteSolution(AsExpert(expert), ExpertSolution{first, second, third, priority});
}

void Memory::CopyNeeds(qlr::IVariable** args, qlr::Variable* result, bool byExpert)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(1);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[1] ? static_cast<int*>(args[1]->p) : nullptr;
    qlr::IVariable* count = args ? args[2] : nullptr;
    unsigned copied = 0;
    if (elements && args[0]) {
        const ExpertBase* expert = byExpert ? AsExpert(static_cast<qlr::Instance*>(args[0]->p)) : nullptr;
        const int type = byExpert ? 0 : args[0]->i;
        const unsigned room = size / kRecordInts;
        for (const MemoryEntry& entry : m_needs) {
            if (copied == room)
                break;
            if (byExpert ? entry.expert != expert || !expert : entry.record.first != type)
                continue;
            int* at = elements + copied * kRecordInts;
            at[0] = entry.record.first;
            at[1] = entry.record.second;
            at[2] = entry.record.third;
            at[3] = entry.record.priority;
            ++copied;
        }
    }
    if (count)
        count->SetInt(static_cast<int>(copied));
    if (result)
        result->value.SetInt(static_cast<int>(copied));
}

void Memory::NativeGetNeedsByExpert(qlr::IVariable** args, qlr::Variable* result)
{
    CopyNeeds(args, result, true);
}

void Memory::NativeGetNeedsByType(qlr::IVariable** args, qlr::Variable* result)
{
    CopyNeeds(args, result, false);
}

void Memory::NativeRemoveNeedsByExpert(qlr::Instance* expert, int type)
{
    RemoveNeedsByExpert(AsExpert(expert), type);
}

void Memory::NativeRemoveSolutionByExpert(qlr::Instance* expert)
{
    RemoveSolutionByExpert(AsExpert(expert));
}
