#include "standins/StandInCutscenePostProcess.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

bool StandInCutscenePostProcess::FindDepthOfField()
{
    if (!m_found) {
        m_found = true;
        m_dof = {{"focal_distance", 0.0f}, {"hyper_focal", 0.0f}, {"blur_factor", 0.0f}, {"hyper_focal_near", 0.0f}};
    }
    return true;
}

float StandInCutscenePostProcess::GetDOFVariable(const char* name) const
{
    auto it = m_dof.find(name ? name : "");
    return it == m_dof.end() ? 0.0f : it->second;
}

void StandInCutscenePostProcess::SetDOFVariable(const char* name, float value)
{
    if (m_found && name)
        m_dof[name] = value;
}

bool StandInCutscenePostProcess::CopyToDOF(const char* material)
{
    auto it = m_materials.find(material ? material : "");
    if (it == m_materials.end())
        return false;
    for (const auto& [name, value] : it->second)
        m_dof[name] = value;
    return true;
}

void StandInCutscenePostProcess::SaveDOF()
{
    m_saved = m_dof;
    m_hasSaved = true;
}

void StandInCutscenePostProcess::RestoreDOF()
{
    if (m_hasSaved)
        m_dof = m_saved;
}

void StandInCutscenePostProcess::DropSavedDOF()
{
    m_saved.clear();
    m_hasSaved = false;
}

void StandInCutscenePostProcess::ReleaseDOF()
{
    StepLog().push_back("PostProcess release depthoffield");
}

void StandInCutscenePostProcess::SetFilmGrain(const char* material, bool bridgeWorld)
{
    const std::string name = material && *material
                                 ? material
                                 : (bridgeWorld ? "postprocess/filmgrainHUD" : "postprocess/filmgrainPC");
    StepLog().push_back("PostProcess FilmGrainEffect " + name);
}

void StandInCutscenePostProcess::ApplySSAO(const char* material)
{
    StepLog().push_back(std::string("PostProcess SSAO ") + (material && *material ? material : "default"));
}

void StandInCutscenePostProcess::SetSmartGammaMaterial(const char* material)
{
    StepLog().push_back(std::string("PostProcess SmartGamma ") + (material ? material : ""));
}

void StandInCutscenePostProcess::SetSmartGammaLerp(float value)
{
    NoteValue("PostProcess SmartGamma lerp", value);
}

CutscenePostProcess* MakeCutscenePostProcess()
{
    return new StandInCutscenePostProcess();
}

} // namespace gamestandins
