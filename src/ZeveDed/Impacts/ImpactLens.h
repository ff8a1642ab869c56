// What a hit asks of the camera the player looks through (the controlled
// entity's camera): where it is, and the water drops and dirt a hit near it
// throws onto its lens. The game's set-up chooses the one in use; without
// one, or while nobody is controlled, no lens effect is shown.
#pragma once

#include "math/qlr_vector.h"

class ImpactLens {
public:
    virtual ~ImpactLens() = default;

    // The one in use; null while none is chosen.
    static ImpactLens* Get() { return Chosen(); }
    // The game's set-up (ChooseGameParts); tests choose their own.
    static void Choose(ImpactLens* lens) { Chosen() = lens; }

    // The camera's position; false without a controlled entity.
    virtual bool GetCameraPosition(qlr::Vector3& position) const = 0;
    // Strength 0 to 1; add keeps what the lens shows already.
    virtual void AddLensWater(float strength, bool add) = 0;
    virtual void AddLensDirt(float strength, bool add) = 0;

private:
    static ImpactLens*& Chosen()
    {
        static ImpactLens* chosen = nullptr;
        return chosen;
    }
};
