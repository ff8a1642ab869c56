// A headless renderer over a file system whose "data" mount holds shader
// sources ("shaders/") and their cache ("shadercache/"), with a string pool
// of its own (shader names live in it). Fixtures call Make first and
// Free last, after releasing what they made over the renderer.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "support/fs_fixture.h"
#include "support/render_fixture.h"

struct ShaderRoot {
    qlr::StaticBuffer* savedPool = nullptr;
    qlr::StaticBuffer* pool = nullptr;
    TempFolder root;
    std::optional<render_fixture::FakeEngine> engine;
    qlr::FileSystem* fileSystem = nullptr;
    qlr::IRenderer* renderer = nullptr;

    void Make()
    {
        savedPool = qlr::g_pStatic;
        pool = qlr::CreateStaticBuffer(1 << 16, qlr::SBF_THREADSAFE);
        qlr::g_pStatic = pool;
        qlr::ResetShaderCacheState();
        engine.emplace("");
        fileSystem = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_NE(fileSystem, nullptr);
        std::filesystem::create_directories(root / "data/shaders");
        std::filesystem::create_directories(root / "data/shadercache");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fileSystem)->Add((root / "data").c_str(), 0, "data", 0));
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
    }
    // Make, with the repository's shader sources in the "data" mount, and
    // the renderer current.
    void MakeWithRepositoryShaders()
    {
        Make();
        CopyRepositoryShaders();
        if (renderer)
            renderer->SetCurrent();
    }
    void CopyRepositoryShaders()
    {
        const std::filesystem::path sources = std::filesystem::path(QLR_TEST_DATA_DIR) / "../../data/shaders";
        std::filesystem::copy(sources, root / "data/shaders",
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
    }
    void Free()
    {
        if (renderer)
            renderer->Release();
        delete fileSystem;
        engine.reset();
        qlr::g_pStatic = savedPool;
        delete pool;
    }
    void Source(const char* name, const char* text)
    {
        fsfix::Write(std::string(root / "data/shaders") + "/" + name, text);
    }
};
