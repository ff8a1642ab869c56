// Set-up shared by the sound fuzz programs: the models' scratch data folder,
// file system and string pool, with a log that keeps nothing.
#pragma once
#include "core/qlr_logseam.h"
#include "fuzz_models_common.h"

namespace fuzz_sound {

inline void Setup(const char* tag)
{
    fuzz_models::Setup(tag);
    qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
}

} // namespace fuzz_sound
