// The game's constants as the AI reads them, by kind: floats and integers.
// The game chooses one provider for the process as it sets its AI up; none
// before.
#pragma once

#include <cstdint>

class AIConstantsProvider {
public:
    virtual float GetFloat(int kind) = 0;
    virtual std::int32_t GetInt(int kind) = 0;
    virtual ~AIConstantsProvider() = default;

    // The chosen provider (not owned); null for none.
    static AIConstantsProvider* Get() { return Chosen(); }
    static void Choose(AIConstantsProvider* provider) { Chosen() = provider; }

private:
    static AIConstantsProvider*& Chosen()
    {
        static AIConstantsProvider* chosen = nullptr;
        return chosen;
    }
};
