// Reads arbitrary text as a ragdoll definitions file, after one complete
// definition, against a small bone registry and one physics material.
// Whatever is read: the leading definition stays first and is found by its
// name even when a later statement fails; every definition is found by its
// name (or an earlier one of the same name); skeleton bones are registry
// bones, geometries join bones of their own definition with the material,
// and joints have a known type. A text that does not parse leaves the
// definitions as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "fuzz_models_common.h"
#include "models/qlr_animationsystem.h"
#include "physics/qlr_bulletmanager.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

const char kFirst[] = "ragdoll \"LeadingDef\"\n{\n bone \"Pelvis\", true, 1\n}\n";

struct Fixture {
    AnimationSystem* animation = nullptr;
    BulletManager* manager = nullptr;
    BulletPhysicsMaterial* material = nullptr;
};

Fixture& Get()
{
    static Fixture fixture = [] {
        Fixture f;
        f.animation = new AnimationSystem();
        f.animation->SetCurrent();
        for (const char* bone : {"Pelvis", "Spine", "Head", "L_Arm", "R_Arm", "L_Leg", "R_Leg"})
            f.animation->FindOrCreateBone(CStr(bone));
        f.manager = new BulletManager();
        f.manager->SetCurrent();
        f.material = f.manager->CloneMaterial(CStr("material/flesh"), 0, nullptr);
        return f;
    }();
    return fixture;
}

bool IsBoneOf(const RagdollDef* def, const char* name)
{
    for (const RagdollBoneDef& bone : def->bones)
        if (bone.name == name)
            return true;
    return false;
}

void Check(const Fixture& f)
{
    const Array<RagdollDef*>& defs = f.manager->GetRagdolls();
    for (uint i = 0; i < defs.Count(); ++i) {
        const RagdollDef* def = defs[i];
        if (!def || !def->name.cstr())
            __builtin_trap();
        // The map holds the first definition of each name.
        const RagdollDef* found = f.manager->FindRagdoll(def->name.cstr());
        if (!found || qlr_strcmpi(found->name.cstr(), def->name.cstr()) != 0)
            __builtin_trap();
        for (uint j = 0; j < i; ++j)
            if (qlr_strcmpi(defs[j]->name.cstr(), def->name.cstr()) == 0 && found == def)
                __builtin_trap();
        for (const RagdollBoneDef& bone : def->bones) {
            if (!bone.name)
                __builtin_trap();
            if (!bone.added && f.animation->GetBoneName(CStr(bone.name)) != bone.name)
                __builtin_trap();
            if (!bone.added && (bone.offset.x != 0.0f || bone.offset.y != 0.0f || bone.offset.z != 0.0f))
                __builtin_trap();
        }
        for (const RagdollGeomDef& geometry : def->geometries)
            if (!IsBoneOf(def, geometry.first) || !IsBoneOf(def, geometry.second) || geometry.material != f.material)
                __builtin_trap();
        for (const RagdollJointDef& joint : def->joints)
            if (joint.type < RAGDOLL_JOINT_BALL || joint.type > RAGDOLL_JOINT_FIXED)
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_ragdolls");
    SetLogSeamSink(Quiet, nullptr);
    if (size > (1u << 16))
        return 0;
    Fixture& f = Get();
    const std::vector<RagdollDef*> before(f.manager->GetRagdolls().begin(), f.manager->GetRagdolls().end());

    std::string text(kFirst);
    text.append(reinterpret_cast<const char*>(data), size);
    f.manager->LoadRagdollsText("physics/ragdolls.h", text.c_str(), static_cast<int>(text.size()));

    const Array<RagdollDef*>& defs = f.manager->GetRagdolls();
    const bool unchanged = defs.Count() == before.size() &&
                           std::equal(before.begin(), before.end(), defs.begin());
    if (!unchanged) {
        // Read afresh: the leading definition came first and stays, whatever
        // failed after it.
        if (defs.Count() == 0 || defs[0]->name.cstr() == nullptr ||
            qlr_strcmpi(defs[0]->name.cstr(), "LeadingDef") != 0 || f.manager->FindRagdoll("leadingdef") != defs[0] ||
            defs[0]->bones.Count() != 1)
            __builtin_trap();
    }
    Check(f);
    return 0;
}
