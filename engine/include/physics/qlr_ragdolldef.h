// Ragdoll definitions: how the skeleton of an animated mesh becomes rigid
// bodies joined by joints. The physics manager reads them from one text
// file ("physics/ragdolls.h"):
//
//   ragdoll "Human"
//   {
//       bone "Pelvis", true, 3
//       {
//           bone "Spine", true, 2
//           {
//               hingejoint "1 0 0", -30, 60, 0.9
//           }
//       }
//       geometry "Pelvis", "Spine", 8, "material/flesh"
//   }
//
// Each line is one statement: a keyword, then its parameters separated by
// commas. Braces open and close blocks; a bone (or an added bone) owns the
// block that follows it, and the joints in that block tie it to its parent.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "math/qlr_vector.h"

namespace qlr {

class BulletPhysicsMaterial;

enum RagdollJointType : int {
    RAGDOLL_JOINT_BALL = 1,
    RAGDOLL_JOINT_HINGE = 2,
    RAGDOLL_JOINT_FIXED = 3,
};

// One "bone" or "addbone" line.
struct RagdollBoneDef {
    const char* name = nullptr;   // interned; a skeleton bone's name as the bone registry spells it
    const char* parent = nullptr; // the bone of the enclosing block; null at the top
    Vector3 offset = Vector3(0.0f, 0.0f, 0.0f); // engine units; zero for a skeleton bone
    bool added = false;           // not a skeleton bone ("addbone")
    float mass = 0.0f;            // share of the ragdoll's mass
    bool dynamic = false;         // simulated, and driving its skeleton node
};

// A capsule of the radius from the first bone to the second.
struct RagdollGeomDef {
    const char* first = nullptr;
    const char* second = nullptr;
    float radius = 0.0f; // engine units
    BulletPhysicsMaterial* material = nullptr;
};

// The joint that ties a bone to its parent. Hinge: the vector is its axis,
// a and b its limits in degrees, c its softness. Ball: a is both swing
// spans, b the twist span (degrees), c the softness. Fixed: nothing.
struct RagdollJointDef {
    int type = 0;
    const char* bone = nullptr;
    Vector3 vector = Vector3(0.0f, 0.0f, 0.0f);
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

class QLR_API RagdollDef {
public:
    QLR_SMALLBLOCK_OPERATORS

    explicit RagdollDef(const char* name);
    RagdollDef(const RagdollDef&) = delete;
    RagdollDef& operator=(const RagdollDef&) = delete;

    // The bone of this definition by name, without regard to case; null
    // when absent.
    const RagdollBoneDef* FindBone(const char* name) const;

    Array<RagdollBoneDef> bones;
    Array<RagdollGeomDef> geometries;
    Array<RagdollJointDef> joints;
    CStr name;
};

} // namespace qlr
