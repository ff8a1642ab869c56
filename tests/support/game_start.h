// The game's start in this process, headless, as the program runs it up to
// its main loop: the engine on a data root, its set-up with the definition
// files and the main script, the framework, then the start-up sequence with
// the command line's parameters. Dialogs get an answer that goes on and
// assertions go on too (their report stays in the assertion context), so
// that a failure comes back as a result instead of ending the process. The
// destructor tears everything down as the program's end does.
#pragma once

#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>

#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Core/AssertContext.h"
#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "plat_shell.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_winengine.h"

class InProcessGame {
public:
    InProcessGame()
    {
        plat::SetHeadless(true);
        m_previousHook = plat::SetDialogHook(Answer, nullptr);
        GetAssertContext().SetDialog(nullptr);
        ChooseGameParts();
        m_api = new CQuellarAPI();
    }
    ~InProcessGame()
    {
        if (GameSession* game = GetGame()) {
            game->DestroyWorld();
            game->ClearSessionState();
            game->ResetSession();
        }
        ShutdownFramework();
        if (m_api->GetWinEngine())
            m_api->Shutdown();
        delete m_api;
        plat::SetDialogHook(m_previousHook, nullptr);
        if (!m_oldFolder.empty()) {
            std::error_code ec;
            std::filesystem::current_path(m_oldFolder, ec);
        }
    }
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // The engine with its set-up on the root and the framework; false (with
    // the set-up's message in Message()) when one of them fails.
    bool Create(const std::string& root, const std::string& commandLine)
    {
        m_result.Clear();
        // The engine reads its settings file from the working folder, as
        // the program started in its root does.
        std::error_code ec;
        if (m_oldFolder.empty())
            m_oldFolder = std::filesystem::current_path(ec).string();
        std::filesystem::current_path(root, ec);
        if (ec)
            return false;
        if (!m_api->CreateEngine(commandLine.c_str(), nullptr, "Varnhold", false))
            return false;
        m_api->InitEngine(m_result, commandLine.c_str(), root.c_str(), true);
        if (!m_result.ok)
            return false;
        qlr::WinEngine* engine = m_api->GetWinEngine();
        engine->SetRuntimeMode(true);
        if (engine->GetScriptContext())
            engine->GetScriptContext()->SetNoCrashMode(true);
        CreateFramework(engine);
        return true;
    }
    bool RunStartupSequence() { return m_api->RunStartupSequence(); }

    CQuellarAPI& Api() { return *m_api; }
    const char* Message() const { return m_result.Message(); }

private:
    static int Answer(int kind, const char* caption, const char*, void*)
    {
        if (caption && std::strcmp(caption, "ASSERT") == 0)
            return plat::MB_ANSWER_IGNORE;
        switch (kind) {
        case plat::MB_KIND_RETRYCANCEL:
            return plat::MB_ANSWER_RETRY;
        case plat::MB_KIND_YESNO:
        case plat::MB_KIND_YESNOCANCEL:
            return plat::MB_ANSWER_YES;
        case plat::MB_KIND_ABORTRETRYIGNORE:
            return plat::MB_ANSWER_IGNORE;
        default:
            return plat::MB_ANSWER_OK;
        }
    }

    CQuellarAPI* m_api;
    InitResult m_result;
    plat::DialogHook m_previousHook = nullptr;
    std::string m_oldFolder;
};
