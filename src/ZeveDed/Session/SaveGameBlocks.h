// The small blocks of a save's body that other parts of the game own: the
// music player's state among the leading values, and the environment
// manager's and the time-warp controller's inside the game object's
// content. Each is written from its owner's saved state (the defaults when
// the owner does not exist) and read whole into a state the caller hands on
// once the load goes ahead.
#pragma once

#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "core/qlr_serialize.h"

class SaveGameBlocks {
public:
    // String, String, Bool, Bool, Float, Float, Float, UInt8, UInt8.
    static void WriteMusic(qlr::SerializeOutputAdapter& out, const MusicPlayer::SavedState& state);
    static bool ReadMusic(qlr::SerializeInputAdapter& in, MusicPlayer::SavedState& state);
    // Bool, UInt32, UInt32, String.
    static void WriteEnvironment(qlr::SerializeOutputAdapter& out, const EnvironmentManager::SavedState& state);
    static bool ReadEnvironment(qlr::SerializeInputAdapter& in, EnvironmentManager::SavedState& state);
    // Float, Int32, Float, Float, UInt32, Bool, then the two islands as
    // UInt8 numbers (255 for none).
    static void WriteTimeWarp(qlr::SerializeOutputAdapter& out, const TimeWarpController::SavedState& state);
    static bool ReadTimeWarp(qlr::SerializeInputAdapter& in, TimeWarpController::SavedState& state);

    // Whether the bytes left to read can hold count values of the size: a
    // count read from a file is taken only then.
    static bool Fits(qlr::SerializeInputAdapter& in, qlr::uint count, qlr::uint valueSize);
};
