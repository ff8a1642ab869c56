// A temporary profile whose "saves" mount is a folder of its own, with a
// game manager installed while it is open: what the save and achievement
// tests write into.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "ZeveDed/Shell/GameManager.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "support/temp_folder.h"

struct SavesFolder {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;
    CGameManager* manager = nullptr;

    void Open()
    {
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_TRUE(fs);
        std::filesystem::create_directories(root / "saves");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "saves").c_str(), 0, "saves", 1001));
        manager = new CGameManager();
        SetGameManager(manager);
    }
    void Close()
    {
        SetGameManager(nullptr);
        delete manager;
        delete fs;
    }
};
