// The expert sets of the sides that run a strategic AI: each such side
// gets one as its action world is set up, holding an instance of each of
// the AI script's expert classes listed here, in that order, registered
// with the world's AI, which runs their cycle. The world's teardown takes
// each set back from there and deletes it (with its experts and memory)
// while the AI script module still lives. Main thread only.
#pragma once

#include <memory>
#include <vector>

class CGame;
class ExpertSet;

class SideExperts {
public:
    static constexpr const char* kExpertClasses[] = {"ScoutExpert", "GuardExpert"};

    SideExperts();
    ~SideExperts();
    SideExperts(const SideExperts&) = delete;
    SideExperts& operator=(const SideExperts&) = delete;

    // One set for every side with a strategic AI that has none yet here.
    // Nothing without the world's AI or the AI script module; a class the
    // script lacks is left out. The number of sets made.
    unsigned Register(CGame& game);
    // Every set leaves the world's AI and is deleted.
    void Release();

    const std::vector<std::unique_ptr<ExpertSet>>& GetSets() const { return m_sets; }

private:
    std::vector<std::unique_ptr<ExpertSet>> m_sets;
    // The serials of the strategic AIs whose sides have a set.
    std::vector<unsigned> m_sides;
};
