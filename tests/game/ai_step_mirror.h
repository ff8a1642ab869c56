// The AI's set-up steps as the game's AI tells them in the log ("AI
// SetWorldScript", "AI LoadGameData ...", "AI AfterRestore ...", "AI
// ResetWorldGlobals"), copied into the stand-ins' step log in the order
// they come, so that a session test reads them beside the other parts'
// steps. Every line still reaches the sink that was installed before.
#pragma once

#include <cstring>

#include "core/qlr_logseam.h"
#include "standins/GameStandIns.h"

class AIStepMirror {
public:
    AIStepMirror() { m_previous = qlr::SetLogSeamSink(&Sink, this, &m_previousUser); }
    ~AIStepMirror() { qlr::SetLogSeamSink(m_previous, m_previousUser); }
    AIStepMirror(const AIStepMirror&) = delete;
    AIStepMirror& operator=(const AIStepMirror&) = delete;

private:
    static void Sink(int level, const char* text, void* user)
    {
        auto* self = static_cast<AIStepMirror*>(user);
        if (text && IsStep(text))
            gamestandins::StepLog().emplace_back(text);
        if (self->m_previous)
            self->m_previous(level, text, self->m_previousUser);
    }
    static bool IsStep(const char* text)
    {
        for (const char* step : {"AI SetWorldScript", "AI LoadGameData ", "AI AfterRestore ", "AI ResetWorldGlobals"})
            if (std::strncmp(text, step, std::strlen(step)) == 0 &&
                (step[std::strlen(step) - 1] == ' ' || text[std::strlen(step)] == '\0'))
                return true;
        return false;
    }

    qlr::LogSeamSink m_previous = nullptr;
    void* m_previousUser = nullptr;
};
