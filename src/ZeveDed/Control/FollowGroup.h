// The followers of class 3 of one leader, whose place in the group picks
// each one's place in the formation behind the leader: up to 8 members in
// joining order (a member that leaves gives its index to the last one).
// Groups are shared by their members' follow tasks, counted by reference,
// and kept in one table by the leader's id while a reference holds them.
#pragma once

#include <cstdint>

namespace game {

class FollowGroup {
public:
    static constexpr std::uint32_t MAX_MEMBERS = 8;

    // The leader's group, made when there is none; either way the caller
    // holds one more reference.
    static FollowGroup* GetOrCreate(std::uint32_t leader);
    // The leader's group, null when there is none (no reference taken).
    static FollowGroup* Find(std::uint32_t leader);

    void AddRef() { ++m_references; }
    // Drops a reference; the group leaves the table with its last one.
    void Release();

    // False, with one warning for the group, when it is full; true when
    // the follower is (or already was) a member.
    bool AddMember(std::uint32_t follower);
    // The count after the follower left (unchanged when it was none).
    std::uint32_t RemoveMember(std::uint32_t follower);
    // -1 when the follower is not a member.
    int IndexOf(std::uint32_t follower) const;

    std::uint32_t GetLeader() const { return m_leader; }
    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetMember(std::uint32_t index) const { return m_members[index]; }

private:
    explicit FollowGroup(std::uint32_t leader) : m_leader(leader) {}

    std::uint32_t m_leader;
    std::uint32_t m_members[MAX_MEMBERS] = {};
    std::uint32_t m_count = 0;
    std::uint32_t m_references = 1;
    bool m_refusedOnce = false;
};

} // namespace game
