// Where a long graph operation (a flood fill) reports how far it is: a text
// naming the stage and the stage's fraction done, 0 to 1.
#pragma once

class NavProgress {
public:
    virtual ~NavProgress() = default;

    virtual void SetText(const char* text) = 0;
    virtual void SetFraction(float fraction) = 0;
};
