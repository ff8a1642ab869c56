// A strategic view for the session's tests: the stand-in's own answers, and
// it records in the step log what the session asks of the strategic
// interface (the island labels) and answers as the
// test sets it (the command bar, the island information opened).
#pragma once

#include <string>
#include <vector>

#include "standins/GameStandIns.h"
#include "standins/StandInStrategicView.h"
#include "support/recording_hud.h"

class RecordingStrategicView : public gamestandins::StandInStrategicView {
public:
    void ShowIslandLabels(bool show) override
    {
        gamestandins::StepLog().push_back(show ? "ShowIslandLabels" : "HideIslandLabels");
    }
    void MarkIslandLabelsDirty() override { gamestandins::StepLog().push_back("MarkIslandLabelsDirty"); }
    void ShowIslandInformation() override { ++m_islandInformation; }
    bool IsCommandBarOpen() const override { return m_commandBarOpen; }

    int m_islandInformation = 0;
    bool m_commandBarOpen = false;
};

inline StrategicView* MakeRecordingStrategicView()
{
    return new RecordingStrategicView();
}
