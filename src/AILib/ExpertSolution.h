// A need or a solution of the experts' memory: for a need its type, for a
// solution the first value its expert's RunSolution gets; two parameters;
// the priority. A solution whose first value is negative stands for none.
#pragma once

#include <cstdint>

struct ExpertSolution {
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::int32_t third = -1;
    std::int32_t priority = 0;

    bool IsSet() const { return first >= 0; }
};
