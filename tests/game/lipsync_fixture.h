// Lip-sync definitions made in memory for the tests of what speaks: the
// channels' keys written as a definition's form, read and entered into the
// resource manager under a name.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/qlr_stream.h"
#include "resources/lipsync_form.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"

namespace lipsync_test {

struct Channel {
    std::string name;
    std::vector<lipsync_form::Key> keys;
};

// The definition of the channels under the name (the caller releases it).
inline qlr::LipsyncDef* Define(qlr::IResourceManager& manager, const char* name, const std::vector<Channel>& channels)
{
    std::vector<std::pair<std::string, unsigned>> records;
    std::vector<lipsync_form::Key> keys;
    for (const Channel& c : channels) {
        records.emplace_back(c.name, static_cast<unsigned>(c.keys.size()));
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    }
    lipsync_form::IffWriter form;
    form.Hunk("CHAN", lipsync_form::IffWriter::Channels(records));
    form.Hunk("KEYS", lipsync_form::IffWriter::Keys(keys));
    const std::vector<unsigned char> bytes = form.Form();
    auto* def = new qlr::LipsyncDef();
    qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(def->Load(&stream));
    def->SetName(name);
    EXPECT_TRUE(manager.AddVObject(def));
    return def;
}

} // namespace lipsync_test
