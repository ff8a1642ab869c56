#include "ZeveDed/Control/FollowGroup.h"

#include <map>
#include <memory>

#include "core/qlr_logseam.h"

namespace game {

namespace {

// The groups by leader; the main thread's AI alone reaches them.
std::map<std::uint32_t, std::unique_ptr<FollowGroup>>& Groups()
{
    static std::map<std::uint32_t, std::unique_ptr<FollowGroup>> groups;
    return groups;
}

} // namespace

FollowGroup* FollowGroup::GetOrCreate(std::uint32_t leader)
{
    std::unique_ptr<FollowGroup>& slot = Groups()[leader];
    if (slot) {
        slot->AddRef();
        return slot.get();
    }
    slot.reset(new FollowGroup(leader));
    return slot.get();
}

FollowGroup* FollowGroup::Find(std::uint32_t leader)
{
    auto found = Groups().find(leader);
    return found == Groups().end() ? nullptr : found->second.get();
}

void FollowGroup::Release()
{
    if (--m_references == 0)
        Groups().erase(m_leader);
}

bool FollowGroup::AddMember(std::uint32_t follower)
{
    if (IndexOf(follower) >= 0)
        return true;
    if (m_count == MAX_MEMBERS) {
        if (!m_refusedOnce)
            qlr::LogSeamF(3, "!!! Follow group of AI object %u is full: %u followers, no room for %u", m_leader,
                          MAX_MEMBERS, follower);
        m_refusedOnce = true;
        return false;
    }
    m_members[m_count++] = follower;
    return true;
}

std::uint32_t FollowGroup::RemoveMember(std::uint32_t follower)
{
    const int index = IndexOf(follower);
    if (index < 0)
        return m_count;
    m_members[index] = m_members[--m_count];
    m_members[m_count] = 0;
    return m_count;
}

int FollowGroup::IndexOf(std::uint32_t follower) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_members[i] == follower)
            return int(i);
    return -1;
}

} // namespace game
