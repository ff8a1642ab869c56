// Stand-in: the post-process settings of cutscenes. The depth-of-field
// material is a table of its four variables with a saved copy; the focus
// scale is 1000 and the far distance 160000; every other setting is
// recorded.
#pragma once

#include <map>
#include <string>

#include "ZeveDed/Shell/CutscenePostProcess.h"

namespace gamestandins {

class StandInCutscenePostProcess : public CutscenePostProcess {
public:
    bool FindDepthOfField() override;
    bool HasDepthOfField() const override { return m_found; }
    float GetFocusScale() const override { return 1000.0f; }
    float GetFarDistance() const override { return 160000.0f; }
    float GetDOFVariable(const char* name) const override;
    void SetDOFVariable(const char* name, float value) override;
    bool CopyToDOF(const char* material) override;
    void SaveDOF() override;
    void RestoreDOF() override;
    void DropSavedDOF() override;
    void ReleaseDOF() override;
    void SetFilmGrain(const char* material, bool bridgeWorld) override;
    void ApplySSAO(const char* material) override;
    void SetSmartGammaMaterial(const char* material) override;
    void SetSmartGammaLerp(float value) override;

    // Materials that CopyToDOF finds, with their variables.
    std::map<std::string, std::map<std::string, float>> m_materials;

private:
    bool m_found = false;
    std::map<std::string, float> m_dof;
    std::map<std::string, float> m_saved;
    bool m_hasSaved = false;
};

} // namespace gamestandins
