// Thunks for native functions and methods: LinkFunction and LinkMethod take
// a plain C++ function or member function, and a thunk made here for its
// signature unpacks the argument words and stores the result. When the
// native is bound, every parameter type and the result type is checked
// against the kind the script declared; a contradiction refuses the binding.
//
// C++ types and the declarations they accept:
//   int, unsigned, bool         int (also the handle kinds)
//   float                       float
//   int&, float&                int, float: written through to the argument
//   const char*                 string (the text; read only)
//   Vector3&, const Vector3&    one vector
//   Vector3*, const Vector3*    a vector or an array of vectors
//   float*, const float*        a vector, a vector array or a float array
//   int*, const int*            an int array
//   const char**                a string array
//   T* (T derived from Instance) a class value; T** an array of them
//   Variable*                   class& (the referenced Variable)
//   Funct*                      func
//   other pointers              a handle kind (11 to 18); U** a handle array
//   IVariable, IVariable*       anything (the word, or the word's address)
// Results: void (a void or no result), int, unsigned, bool, float, Vector3,
// const char* (copied into the result, a module literal shared, an "owned"
// result kept as given), and the pointer types above.
//
// The argument-array form void (IVariable** args, Variable* result), as a
// function or as a member of an Instance class, is bound as it is.
#pragma once
#include <tuple>
#include <type_traits>
#include <utility>

#include "math/qlr_vector.h"
#include "script/qlr_funct.h"

namespace qlr {

class ScriptContext;

namespace native {

using Accepts = bool (*)(const Variable* declared);

// What a native's C++ signature asks of the declaration.
struct Signature {
    bool raw; // the argument-array form: nothing to check
    uint numArgs;
    const Accepts* args; // one per parameter
    Accepts result;
};

inline bool IsKind(const Variable* v, uint kind, bool isInline)
{
    return v && v->kind == kind && v->IsPtr() == isInline;
}
inline bool IsSingleVector(const Variable* v)
{
    return IsKind(v, VT_VECTOR, true) && v->arrayLength <= 1;
}

// Stores a text result: kept as given for an "owned" result, else shared
// when it lies in a module's pool and copied otherwise (defined with the
// script context).
QLR_API void StoreTextResult(Variable* result, const char* text);

template <class T> inline constexpr bool kIsInstance = std::is_base_of_v<Instance, std::remove_cv_t<T>>;

template <class T, class = void> struct Arg; // unsupported types do not compile

template <class T> struct Arg<T, std::enable_if_t<std::is_integral_v<T>>> {
    static bool Accepts(const Variable* v)
    {
        return IsKind(v, VT_INT, false) || (v && IsHandleKind(v->kind) && !v->IsPtr());
    }
    static T Get(IVariable* w)
    {
        if constexpr (std::is_same_v<T, bool>)
            return w->i != 0;
        else
            return static_cast<T>(w->i);
    }
};

template <> struct Arg<float> {
    static bool Accepts(const Variable* v) { return IsKind(v, VT_FLOAT, false); }
    static float Get(IVariable* w) { return w->f; }
};

template <> struct Arg<int&> {
    static bool Accepts(const Variable* v) { return IsKind(v, VT_INT, false); }
    static int& Get(IVariable* w) { return w->i; }
};

template <> struct Arg<float&> {
    static bool Accepts(const Variable* v) { return IsKind(v, VT_FLOAT, false); }
    static float& Get(IVariable* w) { return w->f; }
};

template <> struct Arg<IVariable> {
    static bool Accepts(const Variable* v) { return v != nullptr; }
    static IVariable Get(IVariable* w) { return *w; }
};

template <class T> struct Arg<T&, std::enable_if_t<std::is_same_v<std::remove_cv_t<T>, Vector3>>> {
    static bool Accepts(const Variable* v) { return IsSingleVector(v); }
    static T& Get(IVariable* w) { return *static_cast<T*>(w->p); }
};

template <class T> struct Arg<T*> {
    using P = std::remove_cv_t<T>;
    static bool Accepts(const Variable* v)
    {
        if (!v)
            return false;
        if constexpr (std::is_same_v<P, IVariable>) {
            return true;
        } else if constexpr (std::is_same_v<P, char>) {
            return IsKind(v, VT_STRING, false);
        } else if constexpr (std::is_same_v<P, float>) {
            return IsKind(v, VT_VECTOR, true) || IsKind(v, VT_FLOAT, true);
        } else if constexpr (std::is_same_v<P, int>) {
            return IsKind(v, VT_INT, true);
        } else if constexpr (std::is_same_v<P, Vector3>) {
            return IsKind(v, VT_VECTOR, true);
        } else if constexpr (std::is_same_v<P, Variable>) {
            return IsKind(v, VT_CLASSREF, false);
        } else if constexpr (std::is_same_v<P, Funct>) {
            return IsKind(v, VT_FUNC, false);
        } else if constexpr (std::is_pointer_v<P>) {
            using E = std::remove_cv_t<std::remove_pointer_t<P>>;
            if constexpr (std::is_same_v<E, char>)
                return IsKind(v, VT_STRING, true);
            else if constexpr (kIsInstance<E>)
                return IsKind(v, VT_CLASS, true);
            else
                return IsHandleKind(v->kind) && v->IsPtr();
        } else if constexpr (kIsInstance<P>) {
            return IsKind(v, VT_CLASS, false);
        } else {
            return IsHandleKind(v->kind) && !v->IsPtr();
        }
    }
    static T* Get(IVariable* w)
    {
        if constexpr (std::is_same_v<P, IVariable>)
            return w;
        else if constexpr (kIsInstance<P>)
            return static_cast<T*>(static_cast<Instance*>(w->p));
        else
            return static_cast<T*>(w->p);
    }
};

template <class R, class = void> struct Result;

template <> struct Result<void> {
    static bool Accepts(const Variable* v) { return !v || v->kind == VT_VOID; }
};

template <class R> struct Result<R, std::enable_if_t<std::is_integral_v<R>>> {
    static bool Accepts(const Variable* v) { return IsKind(v, VT_INT, false); }
    static void Put(R value, Variable* r) { r->value.SetInt(static_cast<int>(value)); }
};

template <> struct Result<float> {
    static bool Accepts(const Variable* v) { return IsKind(v, VT_FLOAT, false); }
    static void Put(float value, Variable* r) { r->value.SetFloat(value); }
};

template <> struct Result<Vector3> {
    static bool Accepts(const Variable* v) { return IsSingleVector(v); }
    static void Put(const Vector3& value, Variable* r)
    {
        if (r->value.p)
            *static_cast<Vector3*>(r->value.p) = value;
    }
};

template <class T> struct Result<T*> {
    using P = std::remove_cv_t<T>;
    static bool Accepts(const Variable* v)
    {
        if constexpr (std::is_same_v<P, char>)
            return IsKind(v, VT_STRING, false);
        else if constexpr (std::is_same_v<P, Variable>)
            return IsKind(v, VT_CLASSREF, false);
        else if constexpr (std::is_same_v<P, Funct>)
            return IsKind(v, VT_FUNC, false);
        else if constexpr (kIsInstance<P>)
            return IsKind(v, VT_CLASS, false);
        else
            return v && IsHandleKind(v->kind) && !v->IsPtr();
    }
    static void Put(T* value, Variable* r)
    {
        if constexpr (std::is_same_v<P, char>)
            StoreTextResult(r, value);
        else if constexpr (kIsInstance<P>)
            r->value.SetPtr(static_cast<const Instance*>(value));
        else
            r->value.SetPtr(value);
    }
};

template <class R, class... A> inline const Signature& SignatureOf()
{
    static constexpr bool raw =
        std::is_void_v<R> && std::is_same_v<std::tuple<A...>, std::tuple<IVariable**, Variable*>>;
    if constexpr (raw) {
        static const Signature sig{true, 2, nullptr, nullptr};
        return sig;
    } else {
        static const Accepts args[sizeof...(A) + 1] = {&Arg<A>::Accepts..., nullptr};
        static const Signature sig{false, static_cast<uint>(sizeof...(A)), args, &Result<R>::Accepts};
        return sig;
    }
}

template <class R, class... A, class Call, size_t... I>
inline void Dispatch(Call&& call, IVariable** args, Variable* result, std::index_sequence<I...>)
{
    if constexpr (std::is_same_v<std::tuple<A...>, std::tuple<IVariable**, Variable*>> && std::is_void_v<R>) {
        call(args, result);
    } else if constexpr (std::is_void_v<R>) {
        call(Arg<A>::Get(args[I])...);
    } else {
        R value = call(Arg<A>::Get(args[I])...);
        if (result)
            Result<R>::Put(value, result);
    }
    (void)args;
}

template <class R, class... A> struct FunctionThunk {
    using F = R (*)(A...);
    static void Call(const NativeCall& call, Instance*, IVariable** args, Variable* result)
    {
        F f = call.Target<F>();
        Dispatch<R, A...>([f](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); }, args, result,
                          std::index_sequence_for<A...>{});
    }
};

template <class T, class M, class R, class... A> struct MethodThunk {
    static void Call(const NativeCall& call, Instance* self, IVariable** args, Variable* result)
    {
        M m = call.Target<M>();
        T* object = static_cast<T*>(self);
        Dispatch<R, A...>([object, m](auto&&... a) -> R { return (object->*m)(std::forward<decltype(a)>(a)...); },
                          args, result, std::index_sequence_for<A...>{});
    }
};

} // namespace native
} // namespace qlr
