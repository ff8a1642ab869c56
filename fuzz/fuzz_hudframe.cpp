// Reads arbitrary bytes as a save holding HUD frame records: the first byte
// picks the reader (even: a frame's own, odd: the HUD object's, which hands
// the record to its frame), the rest is the save. Frames have no widgets.
// A refused record leaves the frame as a new one is; a read one writes a
// record that reads back to the same frame and the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/hudframe).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kFrame = MakeTypeCode('H', 'U', 'D', 'F');

// The readers' frames: a frame alone, or the frame of a HUD object.
struct Made {
    std::unique_ptr<HudScreen> screen;
    std::unique_ptr<HudFrame> frame;
    bool throughScreen = false;
    HudFrame& Frame() { return throughScreen ? *screen->GetFrame() : *frame; }
};

std::unique_ptr<Made> MakeOne(bool throughScreen)
{
    auto made = std::make_unique<Made>();
    made->throughScreen = throughScreen;
    if (throughScreen) {
        made->screen = std::make_unique<HudScreen>(nullptr, nullptr);
        made->screen->LoadFrom({});
    } else {
        made->frame = std::make_unique<HudFrame>(nullptr, nullptr);
    }
    return made;
}

std::vector<uint8_t> SaveAll(std::vector<std::unique_ptr<Made>>& made)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const std::unique_ptr<Made>& one : made) {
            out.BeginObject(kFrame, "HudFrame", one.get());
            if (one->throughScreen)
                one->screen->Save(out);
            else
                one->frame->Save(out);
            out.EndObject();
        }
    });
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<std::unique_ptr<Made>>& made, bool throughScreen)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_made(made), m_throughScreen(throughScreen)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kFrame || m_made.size() >= 8)
            return nullptr;
        m_made.push_back(MakeOne(m_throughScreen));
        return m_made.back().get();
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        Made& made = *static_cast<Made*>(object);
        const bool before = HasReadError();
        bool read;
        if (made.throughScreen) {
            // The HUD object passes the record on and answers nothing.
            made.screen->LoadState(*this);
            read = !HasReadError();
        } else {
            read = made.frame->ReadState(*this);
        }
        if (before || !read) {
            Check(made.Frame(), true);
            m_refused = true;
        }
    }
    bool Refused() const { return m_refused; }

    // A refused record leaves the frame as a new one.
    static void Check(HudFrame& frame, bool refused)
    {
        if (!refused)
            return;
        const HudWaypointMarker::State fresh;
        if (!frame.GetActionName().empty() || !frame.IsOverlayEnabled() || frame.IsCruiseMissileShown() ||
            !(frame.GetMarker(HudFrame::MARKER_CUSTOM).GetState() == fresh) ||
            !(frame.GetMarker(HudFrame::MARKER_TARGET).GetState() == fresh))
            __builtin_trap();
    }

private:
    std::vector<std::unique_ptr<Made>>& m_made;
    bool m_throughScreen;
    bool m_refused = false;
};

void Records(const uint8_t* data, size_t size, bool throughScreen)
{
    std::vector<std::unique_ptr<Made>> made;
    if (!fuzzsave::LoadWhole<Reader>(data, size, made, throughScreen))
        return;
    const std::vector<uint8_t> first = SaveAll(made);
    std::vector<std::unique_ptr<Made>> again;
    if (!fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again, throughScreen))
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveAll(again));
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (bool throughScreen : {false, true}) {
        std::vector<std::unique_ptr<Made>> made;
        made.push_back(MakeOne(throughScreen));
        made.push_back(MakeOne(throughScreen));
        HudFrame& frame = made[0]->Frame();
        HudWaypointMarker::State custom;
        custom.name = "#waypoint_custom";
        custom.position = Vector3(120.0f, -40.0f, 8.0f);
        custom.enabled = custom.active = custom.requested = custom.shown = custom.showText = true;
        frame.GetMarker(HudFrame::MARKER_CUSTOM).Restore(custom);
        HudWaypointMarker::State target;
        target.name = "Gate";
        target.reserved = 12;
        target.enabled = true;
        frame.GetMarker(HudFrame::MARKER_TARGET).Restore(target);
        frame.StartAction("#hud_hacking");
        frame.SetOverlayEnabled(false);
        inputs.push_back(fuzzsave::WithMode(throughScreen ? 1 : 0, SaveAll(made)));
    }
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0)
        return 0;
    Records(data + 1, size - 1, data[0] % 2 != 0);
    return 0;
}
