// The one place a face of services is chosen: the game installs its own
// implementation, and until it does (or after it takes it back) a stand-in
// made on first use answers. Each face keeps its own slot.
#pragma once

namespace game {

template <class Face, class StandIn>
class ChosenService {
public:
    static Face& Get()
    {
        static StandIn standIn;
        return s_installed ? *s_installed : standIn;
    }
    static void Install(Face* services) { s_installed = services; }

private:
    static inline Face* s_installed = nullptr;
};

} // namespace game
