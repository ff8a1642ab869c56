// The post-process settings a cutscene changes while it plays: the
// depth-of-field material "postprocess/depthoffield" with its variables and
// a saved copy, the film grain effect, the SSAO material and the smart-gamma
// effect of the current camera. The game's parts choose it
// (GameParts::createCutscenePostProcess).
#pragma once

class CutscenePostProcess {
public:
    virtual ~CutscenePostProcess() = default;

    // Finds the depth-of-field material (once); false when there is none.
    virtual bool FindDepthOfField() = 0;
    virtual bool HasDepthOfField() const = 0;
    // The material system's global scalar 26: the focus scale and bound.
    virtual float GetFocusScale() const = 0;
    // The material system's far distance.
    virtual float GetFarDistance() const = 0;
    // A variable of the depth-of-field material ("focal_distance",
    // "hyper_focal", "blur_factor", "hyper_focal_near").
    virtual float GetDOFVariable(const char* name) const = 0;
    virtual void SetDOFVariable(const char* name, float value) = 0;
    // Copies the variables of a material into the depth-of-field material;
    // false when it is not found.
    virtual bool CopyToDOF(const char* material) = 0;
    // The copy "_saveDOF" of the depth-of-field material: taken, copied
    // back, dropped; and the depth-of-field material released.
    virtual void SaveDOF() = 0;
    virtual void RestoreDOF() = 0;
    virtual void DropSavedDOF() = 0;
    virtual void ReleaseDOF() = 0;

    // The film grain effect of the world's post-process slot 5 (priority
    // −5) with the material; empty: the default one.
    virtual void SetFilmGrain(const char* material, bool bridgeWorld) = 0;
    // The game's SSAO material (empty: the default one).
    virtual void ApplySSAO(const char* material) = 0;
    // The smart-gamma effect of the game's current camera.
    virtual void SetSmartGammaMaterial(const char* material) = 0;
    virtual void SetSmartGammaLerp(float value) = 0;
};
