// Keeps the loading animation moving while a world loads or is destroyed:
// the engine's world-load progress events advance the UI manager's loading
// animation by the milliseconds since the previous report (kept within 10
// to 50) and draw a loading frame at once. World loading and destruction make one
// for their duration. Only one is registered with the engine at a time:
// the first made while none is; it leaves the engine as it ends.
#pragma once

#include "core/qlr_item.h"

class LoadingProgressHandler : public qlr::EventHandler {
public:
    LoadingProgressHandler();
    ~LoadingProgressHandler() override;
    LoadingProgressHandler(const LoadingProgressHandler&) = delete;
    LoadingProgressHandler& operator=(const LoadingProgressHandler&) = delete;

    int HandleEvent(const qlr::Event& event) override;

    // How many exist, and the one that receives the events (null: none).
    static unsigned GetCount() { return s_count; }
    static const LoadingProgressHandler* GetRegistered() { return s_registered; }

private:
    static inline unsigned s_count = 0;
    static inline LoadingProgressHandler* s_registered = nullptr;
};
