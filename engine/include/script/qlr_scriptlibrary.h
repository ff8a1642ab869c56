// The script native library: the natives every script context offers
// (types and instances, threads, strings, mathematics, variables by name,
// random numbers, sorting, the clock), bound by ScriptContext::AfterCompile
// to the functions the scripts declare; and the helpers that natives of the
// engine share with them.
#pragma once
#include <initializer_list>

#include "script/qlr_scriptcontext.h"

namespace qlr {

// The pseudo-random generator of the natives "rand", "frand" and
// "randomize": a linear congruential sequence of 15-bit values (0 to
// 32767), the same for the same seed on every platform and independent of
// the C library's generator. Process-wide; the seed starts at 1.
QLR_API void SeedScriptRandom(uint seed);
QLR_API int NextScriptRandom();

// The leading number of a text as C's atof and atol read it (blanks, a
// sign, digits, a fraction and an exponent), without regard to the
// process's locale: the decimal point is always '.'. No number gives 0.
QLR_API double ScriptAtof(const char* text);
// The same with the end of the number read (text itself when there is none).
QLR_API double ScriptStrtod(const char* text, const char** end);
QLR_API int ScriptAtoi(const char* text);

namespace scriptlib {

// The context of the native call in progress.
inline ScriptContext* Context()
{
    return ScriptContext::m_pCurrent;
}
// Reports a run-time error through the running context.
QLR_API void Error(const char* text);
// The declaration of argument index of the native call in progress, or null
// (outside an interpreted call).
QLR_API const Variable* ParmDef(uint index);
// Whether a declared argument may be written: not "const", not "protected".
inline bool IsWritable(const Variable* declared)
{
    return declared && !(declared->flags & (VF_CONST | VF_PROTECTED));
}
// Stores length bytes of text (which may lie inside the word's own text)
// and a terminator into a string word by the string rule: into the word's
// own block when it holds an allocated text with room, else into a new
// block, the old one given back. False, the word unchanged, when no block
// can be had.
QLR_API bool StoreText(IVariable* word, const char* text, uint length);
// The same for a zero-terminated text; a text in a module's pool is shared.
QLR_API bool StoreText(IVariable* word, const char* text);

// Splits one token off the text at *cursor by the script tokenizer's rules
// (numbers, operator signs, quoted strings with their quotes, words), after
// blanks and tabs. Stops (answers false) at the end of the text, at a line
// end and at "//"; "/*" to "*/" is skipped. On success *cursor moves past
// the token, which is [*start, *start + *length) of kind *type (a
// TokenType).
QLR_API bool NextToken(const char** cursor, const char** start, uint* length, int* type);

// Kinds a declared parameter or result may have, for natives written in the
// argument-array form (they read the words themselves).
QLR_API bool AnyArg(const Variable* v);
QLR_API bool IntArg(const Variable* v);
QLR_API bool FloatArg(const Variable* v);
QLR_API bool StringArg(const Variable* v);
QLR_API bool StringArrayArg(const Variable* v);
QLR_API bool InstanceArg(const Variable* v);
// One vector (three floats behind the word).
QLR_API bool VectorArg(const Variable* v);
// Floats behind the word: a vector, a vector array or a float array.
QLR_API bool FloatsArg(const Variable* v);
// An int array.
QLR_API bool IntsArg(const Variable* v);
// A type value: the address of a VarType in a word of its own.
QLR_API bool TypeArg(const Variable* v);
// A handle of one of the kinds 11 to 18, or an int, in a word of its own.
QLR_API bool HandleArg(const Variable* v);
// Any array.
QLR_API bool ArrayArg(const Variable* v);
QLR_API bool VoidResult(const Variable* v);

// The function the scripts declared under the name, when a native may take
// it: declared in the module or an ancestor, and without a script body.
QLR_API Funct* DeclaredNative(ScriptModule* module, const char* name);

// Binds a native of the argument-array form to the declared function of
// that name when there is one (see DeclaredNative) and every parameter and
// the result fit the kinds given; a declaration that does not fit is logged
// and left unbound.
QLR_API Funct* BindRaw(ScriptModule* module, const char* name, void (*entry)(IVariable** args, Variable* result),
                       native::Accepts result, std::initializer_list<native::Accepts> params);

// Binds a native with a C++ signature (script/qlr_scriptnative.h) to the
// declared function of that name when there is one.
template <class R, class... A> Funct* BindTyped(ScriptModule* module, const char* name, R (*entry)(A...))
{
    return DeclaredNative(module, name) ? module->LinkFunction(name, entry) : nullptr;
}

} // namespace scriptlib

} // namespace qlr
