// A throttle's callback that calls one member function of one object, both
// fixed when it is made, with up to four arguments kept in it: filled when
// it is made, replaceable before each run. The binding lives in a small
// record on the small-block allocator that the callback frees when it goes.
// The owner keeps the object alive while the callback may run.
#pragma once

#include <tuple>

#include "ZeveDed/Core/Helpers.h"

template <class T, class... Args> class MemberFunctionCallback : public ICallback {
    static_assert(sizeof...(Args) <= 4, "at most four arguments");

public:
    using Method = void (T::*)(Args...);

    MemberFunctionCallback(T* object, Method method, Args... args) : m_arguments(args...)
    {
        m_binding.Assign(object, method);
    }

    // The arguments of the next runs.
    void SetArguments(Args... args) { m_arguments = std::tuple<Args...>(args...); }
    const std::tuple<Args...>& GetArguments() const { return m_arguments; }

    // Calls the member with the kept arguments; the words given are not
    // used.
    void Invoke(CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0,
                CallWord = 0) override
    {
        std::apply([this](Args... args) { m_binding(args...); }, m_arguments);
    }

private:
    CallbackHolder m_binding;
    std::tuple<Args...> m_arguments;
};
