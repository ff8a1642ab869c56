// Which object a material test sees, told by what it is rather than by
// where it lives: a class by its name, a material by its name and the
// creation flags of its variant, a device object (shader, buffer, texture)
// by the id the device gave it, and any reference-counted object by a
// reference taken through one handle showing through the other. Each
// answers "" or 0 for none, so a missing object fails the comparison
// instead of crashing the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_strings.h"

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "plat_gfx9.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_texture.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"

namespace material_identity {

inline std::string ClassName(const qlr::MaterialClass* cls)
{
    return cls && cls->GetName() ? std::string(cls->GetName()) : std::string();
}

// "<name>@<creation flags>": a root and each of its variants differ.
inline std::string MaterialKey(const qlr::Material* m)
{
    if (!m)
        return std::string();
    return std::string(m->GetName() ? m->GetName() : "") + "@" + std::to_string(m->GetCreationFlags());
}

// A script variable by its name; "" for none.
inline std::string VariableName(const qlr::Variable* variable)
{
    return variable && variable->GetName() ? std::string(variable->GetName()) : std::string();
}

// A script type or class by its name; "" for none.
inline std::string ScriptTypeName(const qlr::VarType* type)
{
    return type && type->GetName() ? std::string(type->GetName()) : std::string();
}

// The device's number of the object, unique while it lives; 0 for none.
inline uint32_t DeviceId(const plat::gfx9::Object* object)
{
    return object ? object->GetId() : 0u;
}

// The device number of a texture's device texture; 0 for none.
inline uint32_t TextureId(const qlr::Texture* texture)
{
    return texture ? DeviceId(texture->GetD3DTexture()) : 0u;
}

// The device number of an engine shader's device shader; 0 for none.
template <class S> uint32_t ShaderId(const S* shader)
{
    return shader ? DeviceId(shader->GetD3DShader()) : 0u;
}

// Whether two handles reach one reference-counted object: a reference taken
// through the first shows in the count read through the second. The
// reference is given back without anything else happening; two nulls are
// one (no) object, a null and an object are not.
template <class A, class B> bool SameCounted(A* a, B* b)
{
    if (!a || !b)
        return !a && !b;
    const int before = b->RefCount();
    a->AddRef();
    const bool same = b->RefCount() == before + 1;
    a->Unref();
    return same;
}

// Whether a text is the engine's pooled copy: it lies in the string pool,
// and interning an equal text again hands back equal contents without the
// pool growing.
inline ::testing::AssertionResult Pooled(const char* text)
{
    if (!text)
        return ::testing::AssertionFailure() << "no text";
    qlr::StaticBuffer* pool = qlr::g_pStatic;
    if (!pool)
        return ::testing::AssertionFailure() << "no string pool";
    if (!pool->IsAllocated(text))
        return ::testing::AssertionFailure() << '"' << text << "\" is not in the string pool";
    const std::string copy(text); // outside the pool, so the pool looks it up
    const unsigned used = pool->Allocated();
    const char* again = qlr::CStr(copy.c_str()).Static().cstr();
    if (pool->Allocated() != used)
        return ::testing::AssertionFailure() << "interning \"" << copy << "\" again grew the pool";
    if (!again || std::strcmp(again, text) != 0)
        return ::testing::AssertionFailure() << "interning \"" << copy << "\" again gave other text";
    return ::testing::AssertionSuccess();
}

} // namespace material_identity
