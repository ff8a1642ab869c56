// Set-up of the script bridge tests: the engine's script context over a
// scratch data folder holding the data root's root entity class and the
// game's class declarations, the game's entity manager with definitions
// written by the test, and a game object whose state the test sets.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Bridge/GameEntityManager.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CGameClass.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "scriptapi/scriptapi_fixture.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace bridge_test {

inline std::string ReadDataRoot(const std::string& name)
{
    std::ifstream in(std::string(TIDEGAME_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A game object whose network and save state the test sets.
class StateGame : public CGame {
public:
    bool IsClient() const override { return client; }
    bool IsLoadingGame() const override { return loading; }
    CustomObjectSet* GetWorldCustomObjects() override { return &worldObjects; }
    CustomObjectSet worldObjects;
    bool client = false;
    bool loading = false;
};

// The API module as the game's parts see it: the game mode "full", and
// headless as the test sets it.
class TestApplication : public GameApplication {
public:
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    bool IsHeadless() const override { return headless; }
    bool headless = false;
};

class BridgeTest : public qlr_test::ScriptAPITest {
protected:
    static constexpr const char* kHeader = "#include \"scripts/entity.h\"\n#include \"scripts/gameclasses.h\"\n";

    void SetUp() override
    {
        ScriptAPITest::SetUp();
        savedParts = GetGameParts();
        GameParts parts = savedParts;
        parts.makeGameClass = CGameClass::Make;
        parts.linkGameNatives = ScriptBinding::BindGameClasses;
        SetGameParts(parts);
        fsfix::Write(folder.File("data/scripts/entity.h"), ReadDataRoot("scripts/entity.h"));
        fsfix::Write(folder.File("data/scripts/gameclasses.h"), ReadDataRoot("scripts/gameclasses.h"));
        Definitions("<entdef class=\"GameEntity\"/>");
    }
    void TearDown() override
    {
        SetGame(nullptr);
        delete manager;
        manager = nullptr;
        ScriptAPITest::TearDown();
        SetGameParts(savedParts);
    }

    // A fresh manager with these entity definitions, current.
    void Definitions(const std::string& entdefs)
    {
        delete manager;
        fsfix::Write(folder.File("data/scripts/entities.xml"),
                     "<?xml version=\"1.0\"?>\n<entities version=\"1.0\">\n" + entdefs + "\n</entities>\n");
        manager = new GameEntityManager();
        manager->SetCurrent();
        ASSERT_TRUE(manager->LoadEntityDefinitions(qlr::CStr("scripts/entities.xml")));
    }
    // The game's declarations and the test's own script, loaded without the
    // link check, then bound.
    bool LoadAndBind(const std::string& script)
    {
        return Load(kHeader + script, false) && manager->BindEntityClasses();
    }
    // A new instance of the class through the context.
    template <class T> T* New(const char* cls)
    {
        qlr::Instance* instance = context->New(cls, true, nullptr);
        return dynamic_cast<T*>(instance);
    }

    GameEntityManager* manager = nullptr;
    GameParts savedParts;
};

} // namespace bridge_test
