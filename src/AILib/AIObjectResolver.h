// The AI object a script instance of the class "Object" stands for, when
// the instance is not an AI object itself (the game's own AI objects each
// carry one). The game chooses one resolver for the process as it sets its
// AI up; none before.
#pragma once

class Object;

namespace qlr {
class Instance;
}

namespace tideai {

class AIObjectResolver {
public:
    virtual ~AIObjectResolver() = default;
    // Null when the instance stands for no AI object.
    virtual Object* Resolve(qlr::Instance* instance) = 0;

    // An AI object itself, else what the chosen resolver makes of it.
    static Object* ObjectOf(qlr::Instance* instance);

    static AIObjectResolver* Get() { return Chosen(); }
    static void Choose(AIObjectResolver* resolver) { Chosen() = resolver; }

private:
    static AIObjectResolver*& Chosen()
    {
        static AIObjectResolver* chosen = nullptr;
        return chosen;
    }
};

} // namespace tideai
