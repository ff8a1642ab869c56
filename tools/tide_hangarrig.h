// A hangar of a run's slot building: the stand-in hangar with a door of its
// own for every bay row of a content, its bays' game events noted in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "math/qlr_vector.h"

namespace tiderun {

class RunHangar : public game::Hangar {
public:
    RunHangar() : Hangar(nullptr, nullptr) {}
    void CallOnGameEvent(const char* event) override
    {
        events.push_back(event);
        Hangar::CallOnGameEvent(event);
    }
    std::vector<std::string> events;
};

// The doors stand 100 units apart along x from `at`, facing +x.
struct HangarRig {
    static constexpr float Tick = 0.1f;

    std::unique_ptr<RunHangar> hangar = std::make_unique<RunHangar>();
    std::vector<std::unique_ptr<game::Door2>> doors;

    HangarRig(int content, int firstRow, int rows, const qlr::Vector3& at = qlr::Vector3(0.0f, 0.0f, 0.0f))
    {
        for (int i = 0; i < rows; ++i) {
            doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
            doors.back()->SetEntityContentId(firstRow + i);
            doors.back()->SetOrigin(at + qlr::Vector3(100.0f * float(i), 0.0f, 0.0f));
            hangar->AddDoor(doors.back().get());
        }
        hangar->BuildBays(content);
    }
    game::HangarBays& Bays() { return *game::HangarBays::Of(*hangar); }
    // Ticks until the bay is in the state; the ticks taken, -1 after 60 s.
    int TickUntil(int bay, int state)
    {
        for (int ticks = 0; ticks < 600; ++ticks) {
            if (Bays().GetBay(bay)->GetState() == state)
                return ticks;
            hangar->UpdateBays(Tick);
        }
        return -1;
    }
};

// Names joined by spaces.
inline std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace tiderun
