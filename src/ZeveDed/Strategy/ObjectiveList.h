// The game's objectives in the order they were made, owned: the statistics
// screen and the objective tree walk them by index (the roots are those
// without a parent), a save writes one block per objective, and a load
// replaces them whole.
#pragma once

#include <cstddef>
#include <vector>

namespace qlr {
class Class;
}

class Objective;

class ObjectiveList {
public:
    ObjectiveList() = default;
    ~ObjectiveList() { Clear(); }
    ObjectiveList(const ObjectiveList&) = delete;
    ObjectiveList& operator=(const ObjectiveList&) = delete;

    // A new objective of the class (none: not a script instance), appended.
    Objective* Create(Objective* parent, const char* title, const char* description, int status, bool optional,
                      int number, const qlr::Class* cls);
    // Appends an objective made elsewhere; the list owns it from now on.
    void Adopt(Objective* objective);
    // Deletes every objective (each slot cleared before its objective goes)
    // and empties the list.
    void Clear();
    // The objectives of other follow this list's own; other ends empty.
    void TakeAll(ObjectiveList& other);

    size_t Count() const { return m_objectives.size(); }
    // Null past the end.
    Objective* Get(size_t index) const { return index < m_objectives.size() ? m_objectives[index] : nullptr; }
    bool Contains(const Objective* objective) const;

private:
    std::vector<Objective*> m_objectives;
};
