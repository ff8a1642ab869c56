// The slot of one face of services. The game's set-up chooses the services
// that answer (Choose); the session may install its own over them for its
// lifetime (Install) and take them back with null, after which the chosen
// ones answer again. Asking before anything was chosen is a fault of the
// program's set-up. Each face keeps its own slot.
#pragma once

#include "common/qlr_assert.h"

namespace game {

template <class Face>
class ChosenService {
public:
    static Face& Get()
    {
        Face* services = s_installed ? s_installed : s_chosen;
        QLR_ASSERT(services);
        return *services;
    }
    static void Choose(Face* services) { s_chosen = services; }
    static void Install(Face* services) { s_installed = services; }

private:
    static inline Face* s_chosen = nullptr;
    static inline Face* s_installed = nullptr;
};

} // namespace game
