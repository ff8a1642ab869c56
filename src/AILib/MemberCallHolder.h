// A callable made of an object and one of its member functions, as the AI
// posts its callbacks: Invoke forwards its arguments to the member function
// of the object it holds, and does nothing while it holds none; Rebind
// takes over the object another holder of the same kind holds. The
// argument list names the variant (none, one or two 32-bit values, two
// values and a float, a value and a byte, four values). Holders come from
// the small-block allocator; the owner that binds one frees it.
#pragma once

#include "common/qlr_memoryallocator.h"

template <class... Args> class MemberCallHolder {
public:
    QLR_SMALLBLOCK_OPERATORS

    MemberCallHolder() = default;
    MemberCallHolder(const MemberCallHolder&) = delete;
    MemberCallHolder& operator=(const MemberCallHolder&) = delete;
    virtual ~MemberCallHolder() = default;

    // Takes the object of the other holder when it is of this holder's
    // kind; false (nothing changed) when it is not.
    virtual bool Rebind(const MemberCallHolder& other) = 0;
    virtual void Invoke(Args... args) = 0;
};
