// The engine's material classes in registration order, by the type names the
// shell's module table uses ("MatGeneric", "MatVertexLitPerpixDX9" ...), and
// their registration with a material system.
#pragma once
#include "qlr_api.h"

namespace qlr {

class MaterialClass;
class MaterialSystem;

struct MaterialClassRow {
    const char* typeName;
    // Null while the class is not part of the engine yet.
    MaterialClass* (*create)(MaterialSystem* system);
};

// The row of that type name (exact), or null.
QLR_API const MaterialClassRow* FindMaterialClassRow(const char* typeName);

// Hands a made class to the system; a class the system refuses is deleted
// here, since nothing else owns it. False when refused.
QLR_API bool AddOrDeleteMaterialClass(MaterialSystem* system, MaterialClass* cls);

// The makers of material classes that subsystems above the materials
// provide: the subsystem enters its class's maker under the class's row
// name once, when the library loads, and the row makes the class through
// it. False (nothing entered) for a null maker, a name without a row, a row
// that makes its class itself or one that has a maker already.
using MaterialClassMaker = MaterialClass* (*)(MaterialSystem* system);
QLR_API bool SetMaterialClassMaker(const char* typeName, MaterialClassMaker maker);
// The maker entered for the row, or null.
QLR_API MaterialClassMaker GetMaterialClassMaker(const char* typeName);

enum class ClassRegistration { Registered, Refused, NotBuilt };
// Creates the class of that type name and registers it.
QLR_API ClassRegistration RegisterEngineMaterialClass(MaterialSystem* system, const char* typeName);

} // namespace qlr
