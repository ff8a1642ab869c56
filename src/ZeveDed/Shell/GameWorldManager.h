// The game's world manager: which world each world class name makes, with
// which script module, and which post-process effects and materials each
// world gets. The game's own world classes come from the game's parts.
// Worlds of the full set (every class but the strategic map, the model
// preview, the bridge, the HUD and the time warp) get rain and ambient
// occlusion when the program is headless, depth of field, smart gamma and film grain;
// the strategic map, the bridge and the time warp get their own smart
// gamma. Without a post-process manager no world gets effects.
#pragma once

#include <string>

#include "world/qlr_worldmanager.h"

namespace qlr {
class PostProcessManagerBase;
class WidgetManagerService;
} // namespace qlr

class GameWorldManager : public qlr::WorldManager {
public:
    // Loads the sky presets "worlds/sky.xml".
    GameWorldManager();
    ~GameWorldManager() override;

    // A world of the class: "ActionWorld", "BridgeWorld" and
    // "GameEditorWorld" with a script module made from the script file
    // under the game module, the others without one. Added to the manager
    // with its effects; null when no world can be made.
    qlr::BaseWorld* CreateWorld(qlr::CStr className, qlr::CStr scriptFile) override;

    // Has the game's parts teach the widget manager (when there is one) the
    // game's own widget kinds, logging how many it knows, then runs the
    // engine script context's "InitGUI".
    static void InitGUI(qlr::WidgetManagerService* widgets);

    // Puts the effect of the manager (made when missing) with the material
    // into the world's post-process slot; the slot takes its own
    // references. With needMaterial nothing is attached when the material
    // does not exist. False when nothing was attached (or would be, for a
    // null world).
    static bool AttachEffect(qlr::BaseWorld* world, qlr::PostProcessManagerBase* effects, qlr::uint slot,
                             const char* effect, const char* material, int priority, bool needMaterial);

    // The ambient-occlusion material the last full set chose, and whether
    // that was the high-quality one.
    std::string m_ssaoMaterial;
    bool m_ssaoHigh = false;

private:
    void SetEffects(qlr::BaseWorld* world, const char* className);
};
