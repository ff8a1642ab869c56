// Small helpers the whole game shares: rounding, the factor 32, bit tests,
// the game's random generator, and callbacks that call a member function of
// an object later.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/qlr_memoryallocator.h"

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

// One machine word of a callback's arguments. Integers, booleans, enums,
// floats and pointers travel in it by their bytes (in the low bytes of the
// word) and come back unchanged.
using CallWord = uintptr_t;
using CallWords = std::array<CallWord, 8>;

template <typename A>
CallWord ToCallWord(A value)
{
    static_assert(std::is_trivially_copyable_v<A> && sizeof(A) <= sizeof(CallWord), "a call argument is one word");
    CallWord word = 0;
    std::memcpy(&word, &value, sizeof(A));
    return word;
}

template <typename A>
A FromCallWord(CallWord word)
{
    static_assert(std::is_trivially_copyable_v<A> && sizeof(A) <= sizeof(CallWord), "a call argument is one word");
    A value;
    std::memcpy(&value, &word, sizeof(A));
    return value;
}

// A call that can be queued and run later: up to eight word-sized
// arguments, no result.
class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void Invoke(CallWord a0 = 0, CallWord a1 = 0, CallWord a2 = 0, CallWord a3 = 0, CallWord a4 = 0,
                        CallWord a5 = 0, CallWord a6 = 0, CallWord a7 = 0) = 0;
};

// What a callback holder owns: something to call with eight words. Made on
// the engine's small-block allocator.
class CallbackDelegate {
public:
    virtual ~CallbackDelegate() = default;
    // Nothing to do; a delegate may use it to drop what it refers to.
    virtual void Clear() {}
    virtual void Call(const CallWords& words) const = 0;

    QLR_SMALLBLOCK_OPERATORS
};

// Holds a member function of an object; calling it with a null object does
// nothing. The member takes up to eight word-sized arguments: called with
// words, it takes the first ones it needs.
template <typename T, typename... Args>
class MemberCallback : public CallbackDelegate {
    static_assert(sizeof...(Args) <= 8, "at most eight arguments");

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
    void Clear() override { m_Object = nullptr; }
    void operator()(Args... args) const
    {
        if (m_Object && m_Method)
            (m_Object->*m_Method)(args...);
    }
    void Call(const CallWords& words) const override { CallWith(words, std::index_sequence_for<Args...>{}); }

private:
    template <size_t... I>
    void CallWith(const CallWords& words, std::index_sequence<I...>) const
    {
        (*this)(FromCallWord<Args>(words[I])...);
    }

    T* m_Object = nullptr;
    Method m_Method = nullptr;
};

// The same with one data word kept with the callback and passed to the
// member before the call's own arguments.
template <typename T, typename... Args>
class MemberDataCallback : public CallbackDelegate {
    static_assert(sizeof...(Args) <= 8, "at most eight arguments");

public:
    using Method = void (T::*)(CallWord, Args...);
    MemberDataCallback(T* object, Method method, CallWord data) : m_Object(object), m_Method(method), m_Data(data) {}
    void Clear() override { m_Object = nullptr; }
    void operator()(Args... args) const
    {
        if (m_Object && m_Method)
            (m_Object->*m_Method)(m_Data, args...);
    }
    void Call(const CallWords& words) const override { CallWith(words, std::index_sequence_for<Args...>{}); }

private:
    template <size_t... I>
    void CallWith(const CallWords& words, std::index_sequence<I...>) const
    {
        (*this)(FromCallWord<Args>(words[I])...);
    }

    T* m_Object = nullptr;
    Method m_Method = nullptr;
    CallWord m_Data = 0;
};

// Owns one delegate, or none. Assigning makes a new delegate (the holder
// stays empty when it cannot be made); calling an empty holder does nothing.
class CallbackHolder {
public:
    CallbackHolder() = default;
    CallbackHolder(const CallbackHolder&) = delete;
    CallbackHolder& operator=(const CallbackHolder&) = delete;
    CallbackHolder(CallbackHolder&& other) noexcept : m_Delegate(other.m_Delegate) { other.m_Delegate = nullptr; }
    CallbackHolder& operator=(CallbackHolder&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_Delegate = other.m_Delegate;
            other.m_Delegate = nullptr;
        }
        return *this;
    }
    ~CallbackHolder() { Reset(); }

    template <typename T, typename... Args>
    void Assign(T* object, void (T::*method)(Args...))
    {
        Reset();
        m_Delegate = new MemberCallback<T, Args...>(object, method);
    }
    template <typename T, typename... Args>
    void Assign(T* object, void (T::*method)(CallWord, Args...), CallWord data)
    {
        Reset();
        m_Delegate = new MemberDataCallback<T, Args...>(object, method, data);
    }
    void Reset()
    {
        delete m_Delegate;
        m_Delegate = nullptr;
    }
    bool IsEmpty() const { return !m_Delegate; }

    void Call() const { Call(CallWords{}); }
    void Call(const CallWords& words) const
    {
        if (m_Delegate)
            m_Delegate->Call(words);
    }
    template <typename... A>
    void operator()(A... args) const
    {
        static_assert(sizeof...(A) <= 8, "at most eight arguments");
        Call(CallWords{ToCallWord(args)...});
    }

private:
    CallbackDelegate* m_Delegate = nullptr;
};

// A member call with its argument words saved, run by Invoke (whose own
// words are not used), so that it can be queued and run later.
template <typename T, typename... Args>
class BoundCall : public ICallback {
public:
    BoundCall(T* object, typename MemberCallback<T, Args...>::Method method, Args... args)
        : m_Words{ToCallWord(args)...}
    {
        m_Call.Assign(object, method);
    }
    void Invoke(CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0,
                CallWord = 0) override
    {
        m_Call.Call(m_Words);
    }

private:
    CallbackHolder m_Call;
    CallWords m_Words;
};
