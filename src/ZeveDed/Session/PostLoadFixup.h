// An object with one step left for the end of a saved game's load: once
// every saved object is restored and the island's entities came to life,
// the game object runs the step of each one it was given, in the order
// given, and lets it go.
#pragma once

class PostLoadFixup {
public:
    virtual ~PostLoadFixup() = default;
    virtual void PostLoad() = 0;
};
