// The holder of a member function of T and the object it is called on.
// Target is T; Owner is the class that declares the member function, T
// itself or a base of it (the "base part" form: the call goes to that part
// of the bound object).
#pragma once

#include <type_traits>

#include "AILib/MemberCallHolder.h"

template <class T, class Owner, class... Args> class MemberCall : public MemberCallHolder<Args...> {
    static_assert(std::is_base_of_v<Owner, T>, "the member function belongs to the object or a base of it");

public:
    using Function = void (Owner::*)(Args...);

    MemberCall(T* target, Function function) : m_target(target), m_function(function) {}

    bool Rebind(const MemberCallHolder<Args...>& other) override
    {
        const auto* same = dynamic_cast<const MemberCall*>(&other);
        if (!same)
            return false;
        m_target = same->m_target;
        return true;
    }
    void Invoke(Args... args) override
    {
        if (m_target && m_function)
            (static_cast<Owner*>(m_target)->*m_function)(args...);
    }

    T* GetTarget() const { return m_target; }

private:
    T* m_target;
    Function m_function;
};

// A holder made for the object and its member function (or one of a base).
template <class T, class Owner, class... Args>
MemberCall<T, Owner, Args...>* MakeMemberCall(T* target, void (Owner::*function)(Args...))
{
    return new MemberCall<T, Owner, Args...>(target, function);
}
