// The set-up the animated-instance fuzz programs share: the engine's file
// root, a silent log, an animation system whose skeleton file gives the
// bones Spine, Head and Layer1 their indices, a material system, and the
// slot model of the instance tests loaded as a mesh object.
#pragma once

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshobject.h"

#include "../tests/models/instance_save.h"
#include "fuzz_models_common.h"

namespace fuzz_models {

inline qlr::MeshObject* LoadSlotModel(const char* program)
{
    using namespace qlr;
    Setup(program);
    SetLogSeamSink([](int, const char*, void*) {}, nullptr);
    auto* animation = new AnimationSystem();
    animation->SetCurrent();
    const char skeletons[] =
        "<skeletons><skeleton name='A'><bone name='Spine'/><bone name='Head'/><bone name='Layer1'/></skeleton>"
        "</skeletons>";
    WriteInput("anm/skeletons.xml", skeletons, sizeof(skeletons) - 1);
    if (!animation->LoadSkeletons("anm/skeletons.xml"))
        __builtin_trap();
    auto* materials = new IMaterialSystem(nullptr);
    materials->SetCurrent();
    materials->GetMaterial("wood");
    const xob6::Bytes bytes = xob6::Write(instance_save::SlotModel());
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    auto* model = new MeshObject();
    if (!model->Load(&stream))
        __builtin_trap();
    return model;
}

} // namespace fuzz_models
