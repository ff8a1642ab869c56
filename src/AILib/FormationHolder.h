// What a group of AI units holds of formations: its current assignment, the
// first formation of the library that takes all its units.
#pragma once

#include <memory>
#include <vector>

#include "AILib/FormationAssignment.h"

class FormationLibrary;
class FormationMember;

class FormationHolder {
public:
    // Counts itself among the library's holders (the library loads its file
    // when it is empty).
    explicit FormationHolder(FormationLibrary& library);
    FormationHolder();
    ~FormationHolder();
    FormationHolder(const FormationHolder&) = delete;
    FormationHolder& operator=(const FormationHolder&) = delete;

    // The members and the newcomers (each unit once, members first, in
    // their order) placed in the first formation of the library, in file
    // order, with that id (any id for -1) and at least as many slots as
    // units. False, with the assignment kept as it was, when there are no
    // units or no formation fits.
    bool Assign(const std::vector<FormationMember*>& members, const std::vector<FormationMember*>& newcomers,
                int formationId);

    // The assignment goes (its slots let their units go).
    void Reset() { m_assignment.reset(); }

    // Null before a first assignment.
    FormationAssignment* GetAssignment() const { return m_assignment.get(); }

private:
    FormationLibrary& m_library;
    std::unique_ptr<FormationAssignment> m_assignment;
};
