#include "ZeveDed/Strategy/Objective.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/ObjectiveSession.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

namespace {

// The statistics screen when it is the menu shown; null otherwise.
UIManager* ShownObjectiveStatistics()
{
    UIManager* ui = GetUIManager();
    return ui && ui->GetCurrentMenuId() == Objective::StatisticsMenuId ? ui : nullptr;
}

void EraseObjective(std::vector<Objective*>& list, const Objective* objective)
{
    list.erase(std::remove(list.begin(), list.end(), objective), list.end());
}

} // namespace

namespace {

// The live objectives by serial (main thread only).
std::unordered_map<uint32_t, Objective*>& LiveObjectives()
{
    static std::unordered_map<uint32_t, Objective*> live;
    return live;
}

uint32_t g_lastSerial = 0;

} // namespace

Objective* Objective::FindBySerial(uint32_t serial)
{
    const auto& live = LiveObjectives();
    const auto found = live.find(serial);
    return found == live.end() ? nullptr : found->second;
}

void Objective::Register()
{
    m_serial = ++g_lastSerial;
    LiveObjectives()[m_serial] = this;
}

Objective::Objective(const qlr::Class* cls) : qlr::Instance(cls)
{
    Register();
}

Objective::Objective(Objective* parent, const char* title, const char* description, int status, bool optional,
                     int number, const qlr::Class* cls)
    : qlr::Instance(cls), m_status(status), m_title(title ? title : ""), m_number(number), m_optional(optional)
{
    Register();
    m_description.Set(description, nullptr);
    if (parent) {
        SetParentLink(parent);
        parent->Append(this);
    }
}

Objective::~Objective()
{
    LiveObjectives().erase(m_serial);
    if (UIManager* ui = ShownObjectiveStatistics())
        ui->RemoveStatisticsObjective(this);
    for (Objective* holder : m_holders)
        EraseObjective(holder->m_children, this);
    for (Objective* child : m_children)
        EraseObjective(child->m_holders, this);
    for (Objective* child : m_parentOf)
        child->m_parent = nullptr;
    if (m_parent)
        EraseObjective(m_parent->m_parentOf, this);
}

void Objective::SetParentLink(Objective* parent)
{
    if (m_parent)
        EraseObjective(m_parent->m_parentOf, this);
    m_parent = parent;
    if (parent)
        parent->m_parentOf.push_back(this);
}

void Objective::Append(Objective* child)
{
    m_children.push_back(child);
    child->m_holders.push_back(this);
}

void Objective::SetDescription(const char* text, const char* a, const char* b, const char* c, const char* d)
{
    // The arguments live in the string pool; the list ends at the first
    // empty one (or one the pool cannot keep).
    const char* args[5] = {};
    size_t count = 0;
    for (const char* arg : {a, b, c, d}) {
        if (!arg || !*arg)
            break;
        const char* pooled = qlr::CStr(arg).Static().cstr();
        if (!pooled) {
            qlr::LogSeamF(3, "!!! Objective \"%s\": no string pool keeps the description's arguments",
                          m_title.cstr());
            break;
        }
        args[count++] = pooled;
    }
    m_description.Set(text, count ? args : nullptr);
}

void Objective::SetStatus(int status)
{
    const int old = m_status;
    m_status = status;
    ObjectiveSession* session = ObjectiveSession::Get();
    if (old == StatusHidden && status == StatusActive) {
        if (UIManager* ui = ShownObjectiveStatistics())
            ui->AddStatisticsObjective(this);
        if (session)
            session->OnObjectiveAdded(this);
        return;
    }
    if (old != StatusActive || (status != StatusCompleted && status != StatusFailed))
        return;
    if (session) {
        if (status == StatusCompleted)
            session->OnObjectiveCompleted(this);
        else
            session->OnObjectiveFailed(this);
    }
    // The event's script may have changed what is shown.
    if (UIManager* ui = ShownObjectiveStatistics())
        ui->RefreshStatisticsObjectives();
}

void Objective::SetStatusRecursive(int status)
{
    SetStatus(status);
    // The list as it stands: an event's script may change it meanwhile.
    const std::vector<Objective*> children = m_children;
    for (Objective* child : children)
        if (std::find(m_children.begin(), m_children.end(), child) != m_children.end())
            child->SetStatusRecursive(status);
}

bool Objective::Lists(const Objective* other) const
{
    // Breadth first over everything below, each objective once (a tree
    // that loops already is walked to its end).
    std::vector<const Objective*> reached(1, this);
    for (std::size_t at = 0; at < reached.size(); ++at)
        for (const Objective* child : reached[at]->m_children) {
            if (child == other)
                return true;
            if (std::find(reached.begin(), reached.end(), child) == reached.end())
                reached.push_back(child);
        }
    return false;
}

void Objective::AddSubObjective(Objective* child)
{
    if (!child)
        return;
    if (child == this || child->Lists(this)) {
        qlr::LogSeamF(3, "!!! Objective \"%s\" cannot list \"%s\": the tree would loop", m_title.cstr(),
                      child->m_title.cstr());
        return;
    }
    Append(child);
}

bool Objective::SubObjectivesCompleted(bool countOptional) const
{
    for (const Objective* child : m_children)
        if (child->m_status != StatusCompleted && !(countOptional && child->m_optional))
            return false;
    return true;
}

bool Objective::HasShownSubObjectives() const
{
    for (const Objective* child : m_children)
        if (child->m_status != StatusHidden)
            return true;
    return false;
}

bool Objective::HasAncestor(const Objective* other) const
{
    for (const Objective* p = m_parent; p; p = p->m_parent)
        if (p == other)
            return true;
    return false;
}

int Objective::GetDepth() const
{
    int depth = 0;
    for (const Objective* p = m_parent; p && p->m_status != StatusHidden; p = p->m_parent)
        ++depth;
    return depth;
}

bool Objective::IsCurrent() const
{
    ObjectiveSession* session = ObjectiveSession::Get();
    return session && session->GetShiplogObjective() == this;
}

void Objective::Write(qlr::SerializeOutputAdapter& out, qlr::uint tag)
{
    qlr::Instance::Serialize(out);
    m_description.Write(out);
    out.WriteString(m_title.cstr());
    out.WriteUInt32(static_cast<qlr::uint>(m_status));
    out.WriteUInt32(static_cast<qlr::uint>(m_number));
    out.WriteBool(m_optional);
    out.WriteBool(m_expanded);
    out.WriteReference(tag, m_parent);
    out.WriteUInt32(static_cast<qlr::uint>(m_children.size()));
    for (Objective* child : m_children)
        out.WriteReference(tag, child);
}

bool Objective::Read(qlr::SerializeInputAdapter& in, qlr::uint tag, Resolver resolve, void* context)
{
    qlr::Instance::Serialize(in);
    m_description.Read(in);
    const char* title = in.ReadString();
    const std::string keptTitle = title ? title : "";
    const int status = static_cast<int>(in.ReadUInt32());
    const int number = static_cast<int>(in.ReadUInt32());
    const bool optional = in.ReadBool();
    const bool expanded = in.ReadBool();
    bool broken = false;
    Objective* parent = resolve(context, in.ReadReference(tag), broken);
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError() || broken)
        return false;
    // Each reference takes six bytes of the block: a count past it is broken.
    const int block = in.GetCurrentObject();
    if (block < 0 || static_cast<qlr::uint>(block) >= in.GetTOC().Count() ||
        count > in.GetTOC()[static_cast<qlr::uint>(block)].size / 6)
        return false;
    std::vector<Objective*> children;
    for (qlr::uint i = 0; i < count; ++i) {
        Objective* child = resolve(context, in.ReadReference(tag), broken);
        if (in.HasReadError() || broken)
            return false;
        if (child)
            children.push_back(child);
    }
    m_title = keptTitle.c_str();
    m_status = status;
    m_number = number;
    m_optional = optional;
    m_expanded = expanded;
    SetParentLink(parent);
    for (Objective* child : children)
        Append(child);
    return true;
}
