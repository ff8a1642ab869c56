// What the balloon tip asks of the game each frame: whether it may show
// (a game world, the live feed in its corner, the strategic map shown and
// the strategic camera taking the pointer) and where the pointer is.
#pragma once

class BalloonHost {
public:
    virtual ~BalloonHost() = default;
    virtual bool AllowsBalloonTip() const = 0;
    virtual void GetPointer(float& x, float& y) const = 0;
};
