// Small helpers the whole game shares: rounding, the factor 32, bit tests,
// the game's random generator, and callbacks that call a member function of
// an object later.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>

// The nearest integer; halfway values go to the even neighbour.
int Round(double x);
// The value with its fraction cut off.
int TruncateToInt(double x);
// x * 32 as a float.
float ScaleBy32(float x);

namespace BitSet {
// Bit (index mod 8) of byte (index / 8).
bool Test(const uint8_t* bits, unsigned index);
} // namespace BitSet

// The game's random generator: seed := seed * 214013 + 2531011 (32-bit), the
// result is bits 16 to 30 of the new seed (0 to 32767).
void SetRandomSeed(uint32_t seed);
int RandomValue();
// n * RandomValue() / 32768.
int RandomInt(int n);

// A call that can be queued and run later.
class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void Invoke() = 0;
};

// Holds a member function of an object; calling it with a null object does
// nothing.
template <typename T, typename... Args>
class MemberCallback {
public:
    using Method = void (T::*)(Args...);
    MemberCallback() = default;
    MemberCallback(T* object, Method method) : m_Object(object), m_Method(method) {}
    void Assign(T* object, Method method)
    {
        m_Object = object;
        m_Method = method;
    }
    bool IsEmpty() const { return !m_Method; }
    void operator()(Args... args) const
    {
        if (m_Object && m_Method)
            (m_Object->*m_Method)(args...);
    }

private:
    T* m_Object = nullptr;
    Method m_Method = nullptr;
};

// A member callback with its arguments saved, run by Invoke.
template <typename T, typename... Args>
class BoundCall : public ICallback {
public:
    BoundCall(T* object, typename MemberCallback<T, Args...>::Method method, Args... args)
        : m_Call(object, method), m_Args(args...)
    {
    }
    void Invoke() override { std::apply(m_Call, m_Args); }

private:
    MemberCallback<T, Args...> m_Call;
    std::tuple<Args...> m_Args;
};
