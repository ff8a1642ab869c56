// Stand-in: the values of one emitter, three floats per parameter (a
// one-word parameter keeps its word's bits in the first).
#pragma once

#include "common/qlr_memory.h"
#include "world/qlr_emitorparm.h"

namespace qlr {

struct IVariable;

struct QLR_API EmitorParms {
    float values[EP_COUNT][3] = {};

    // Copies the parameter's value from a script word; false for a
    // parameter outside 1-25 or a vector parameter without its floats.
    bool Set(uint parm, const IVariable* value);
    // Writes the parameter's value into a script word; false as for Set.
    bool Get(uint parm, IVariable* value) const;
    // Whether the values hold the parameter (1-25 but 20).
    static bool Takes(uint parm) { return parm >= EP_CONEANGLE && parm < EP_COUNT && parm != 20; }
};

} // namespace qlr
