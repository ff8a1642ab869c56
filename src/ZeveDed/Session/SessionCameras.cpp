#include "ZeveDed/Session/SessionCameras.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_baseworld.h"

namespace {

// A matrix's twelve floats as the bits they hold, row by row.
std::string MatrixBits(const qlr::Matrix43& matrix)
{
    std::string text;
    for (int row = 0; row < 4; ++row)
        for (const float value : {matrix.m[row].x, matrix.m[row].y, matrix.m[row].z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            char word[12];
            std::snprintf(word, sizeof word, "%s%08x", text.empty() ? "" : " ", bits);
            text += word;
        }
    return text;
}

} // namespace

SessionCameras::SessionCameras(CGame& game) : m_game(game), m_actionHost(game), m_strategyServices(game) {}

SessionCameras::~SessionCameras()
{
    Withdraw();
    if (m_mapZoom && strategymap::MapZoom::Get() == m_mapZoom.get())
        strategymap::MapZoom::Choose(nullptr);
}

void SessionCameras::Install(PlayerController* controller)
{
    game::ActionCamera::SetHost(&m_actionHost);
    game::StrategyCamera::SetServices(&m_strategyServices);
    game::CameraController::SetPlayerController(controller);
    m_installed = true;
}

void SessionCameras::Withdraw()
{
    if (!m_installed)
        return;
    if (game::ActionCamera::GetHost() == &m_actionHost)
        game::ActionCamera::SetHost(nullptr);
    game::StrategyCamera::SetServices(nullptr);
    game::CameraController::SetPlayerController(nullptr);
    m_installed = false;
}

game::ActionCamera* SessionCameras::GetActionCamera() const
{
    game::ActionCamera* camera = game::ActionCamera::GetCurrent();
    return camera && camera->GetWorld() && camera->GetWorld() == m_game.GetActionWorld() ? camera : nullptr;
}

bool SessionCameras::CreateStrategyCamera(qlr::BaseWorld* world)
{
    if (m_strategyCamera)
        return true;
    qlr::ScriptModule* module = SaveGameReader::GameModule();
    if (!world || !module || !boundclass::StrategyCamera)
        return false;
    {
        CurrentWorldScope scope(world);
        qlr::Instance* made = module->New(boundclass::StrategyCamera, false, nullptr);
        m_strategyCamera = dynamic_cast<game::StrategyCamera*>(made);
        if (!m_strategyCamera && made)
            made->Delete();
    }
    if (!m_strategyCamera)
        return false;
    m_strategyCamera->InitFromSource(nullptr);
    m_strategyCamera->SetupWorldCamera();
    m_strategyCamera->ApplyCamera();
    m_zoomLevels.assign(1, m_strategyCamera->GetCurrentLevel());
    // The map's entities read their screen scale from this camera's zoom.
    m_mapZoom = std::make_unique<game::StrategyCameraZoom>(*m_strategyCamera);
    strategymap::MapZoom::Choose(m_mapZoom.get());
    return true;
}

void SessionCameras::ForgetStrategyCamera()
{
    if (m_mapZoom && strategymap::MapZoom::Get() == m_mapZoom.get())
        strategymap::MapZoom::Choose(nullptr);
    m_mapZoom.reset();
    m_strategyCamera = nullptr;
    m_zoomLevels.clear();
}

void SessionCameras::StepActionCamera()
{
    game::ActionCamera* camera = GetActionCamera();
    if (!camera)
        return;
    // The free camera steps itself in its post-frame event; a unit under
    // control gives the camera its view.
    auto* unit = dynamic_cast<game::GameEntity*>(m_game.GetCurrentUnit());
    if (unit && !m_game.InCutscene())
        camera->UpdateFor(unit);
    ++m_actionFrames;
    const char* name = unit && unit->GetName() ? unit->GetName() : "";
    if (unit && m_followed != name) {
        m_followed = name;
        qlr::LogSeamF(0, "Action camera: follows %s", name);
    }
    for (const unsigned frame : ToldFrames)
        if (m_actionFrames == frame)
            qlr::LogSeamF(0, "Action camera: frame %u matrix %s", frame,
                          MatrixBits(camera->GetCameraMatrixBeforeShakes()).c_str());
}

void SessionCameras::ActivateStrategyCamera()
{
    if (!m_strategyCamera)
        return;
    m_strategyCamera->TakeControl();
    m_strategyCamera->ApplyCamera();
    const qlr::Vector3& at = m_strategyCamera->GetPosition();
    qlr::LogSeamF(0, "Strategy camera: shows level %d, %.2f units high, from %.2f %.2f",
                  m_strategyCamera->GetCurrentLevel(), m_strategyCamera->GetZoomHeight(), at.x, at.y);
}

void SessionCameras::StepStrategyCamera()
{
    if (!m_strategyCamera)
        return;
    m_strategyCamera->Update();
    m_strategyCamera->ApplyCamera();
    const int level = m_strategyCamera->GetCurrentLevel();
    if (m_zoomLevels.empty() || m_zoomLevels.back() == level || m_zoomTold)
        return;
    m_zoomLevels.push_back(level);
    if (m_zoomLevels.size() == 3) {
        m_zoomTold = true;
        qlr::LogSeamF(0, "Strategy camera: zoom level %d -> %d -> %d", m_zoomLevels[0], m_zoomLevels[1],
                      m_zoomLevels[2]);
    }
}

void SessionCameras::WriteStrategyCamera(qlr::SerializeOutputAdapter& out) const
{
    if (m_strategyCamera)
        m_strategyCamera->Serialize(out);
}

void SessionCameras::ReadStrategyCamera(qlr::SerializeInputAdapter& in)
{
    if (m_strategyCamera)
        m_strategyCamera->Serialize(in);
}
