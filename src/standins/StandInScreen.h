// Stand-in of the heads-up screens not built yet (command bar, subtitles)
// and of the management screens (equipment, repair,
// production, supplies, statistics, island properties): a screen of its
// kind that keeps its visible state and records in the step log when it is
// shown, hidden or reset. It loads no layout; the layout it would load is
// kept for the record.
#pragma once

#include <string>

#include "ZeveDed/Shell/ScreenHandler.h"

class StandInScreen : public ScreenHandler {
public:
    StandInScreen(int kind, const char* layout);
    ~StandInScreen() override;
    bool IsBuilt() const override { return true; }
    void SetVisible(bool visible) override;
    void Reset() override;
    const std::string& GetLayout() const { return m_layout; }
    float GetUpdateTime() const { return m_updateTime; }
    void Update(float timeSlice) override { m_updateTime += timeSlice; }

private:
    std::string m_layout;
    float m_updateTime = 0.0f;
};
