// The post-process settings a cutscene changes while it plays, on the
// engine's material system and post-process manager: the depth-of-field
// material "postprocess/depthoffield" with its four variables and the copy
// "_saveDOF" taken when a main cutscene plays, the film grain effect of a
// world's post-process slot 5, the ambient-occlusion material of the action
// and bridge worlds. The depth-of-field material is held from the play of
// a main cutscene to its unload, so no reference outlives the material
// system.
#pragma once

#include <string>

namespace qlr {
class BaseWorld;
class Material;
} // namespace qlr

class CutsceneEffects {
public:
    static constexpr const char* DOF_MATERIAL = "postprocess/depthoffield";
    static constexpr const char* SAVED_DOF = "_saveDOF";

    CutsceneEffects() = default;
    CutsceneEffects(const CutsceneEffects&) = delete;
    CutsceneEffects& operator=(const CutsceneEffects&) = delete;
    // Takes back its references (the material system still present).
    ~CutsceneEffects();

    // Finds the depth-of-field material of the current material system
    // (once while it is held); false when there is none.
    bool FindDepthOfField();
    bool HasDepthOfField() const { return m_dof != nullptr; }
    // The material system's depth range: the focus scale and bound (0
    // without a material system).
    float GetFocusScale() const;
    // The material system's far plane; 160000 when it has none set.
    float GetFarDistance() const;
    // A scalar variable of the depth-of-field material ("focal_distance",
    // "hyper_focal", "blur_factor", "hyper_focal_near"); 0 for none.
    float GetDOFVariable(const char* name) const;
    void SetDOFVariable(const char* name, float value);
    // Copies the variables of a material of the depth-of-field class into
    // the depth-of-field material; false when there is no such material.
    bool CopyToDOF(const char* material);
    // The copy "_saveDOF": taken, copied back, dropped.
    void SaveDOF();
    void RestoreDOF();
    void DropSavedDOF();
    // Lets go of the depth-of-field material.
    void ReleaseDOF();

    // The post-process manager's "FilmGrainEffect" in slot 5 of the world
    // (priority -5) with the material; an empty name: the default one
    // ("postprocess/filmgrainHUD" in the bridge world, else
    // "postprocess/filmgrainPC"). Nothing when the effect or the material
    // is missing.
    void SetFilmGrain(qlr::BaseWorld* world, const char* material, bool bridgeWorld);
    // The ambient-occlusion material of a cutscene: the name with "_high"
    // or "_medium" after it, as the game's worlds use the high or medium
    // set; an empty name returns to the worlds' own material. Installed
    // with "SSAOEffect" in slot 0 of the action and bridge worlds.
    void ApplySSAO(const char* material);

private:
    unsigned VariableIndex(const char* name) const;

    qlr::Material* m_dof = nullptr;
    qlr::Material* m_saved = nullptr;
};
