// Reads arbitrary bytes through the cameras' record readers: a save whose
// "INST" objects become cameras, each reading its whole record. The first
// byte picks the reader.
//
// Strategy camera (mode 0): the camera is made with its zoom levels (eight
// rows) before it reads; a refused record leaves it as a new camera is, a
// read one shows a level of its list with finite values.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/camerasave).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

// ---- the strategy camera

class ZoomRows : public game::StrategyCameraServices {
public:
    ZoomRows()
    {
        for (int i = 0; i < 8; ++i) {
            CCameraZoomTemplate row;
            row.ID = i + 1;
            row.Name = "ZOOM_" + std::to_string(i);
            row.Zoom = 1000.0f + 2000.0f * static_cast<float>(i);
            row.ScrollLimit = 1000.0f;
            row.ScaleIsland = static_cast<float>(i);
            m_rows.push_back(row);
        }
    }
    std::vector<const CCameraZoomTemplate*> GetZoomRecords() const override
    {
        std::vector<const CCameraZoomTemplate*> records;
        for (const CCameraZoomTemplate& row : m_rows)
            records.push_back(&row);
        return records;
    }
    bool GetIsland(int area, Vector3& position, float& size) const override
    {
        position = Vector3(0.0f, 0.0f, 0.0f);
        size = 2.0f;
        return area == 0;
    }

private:
    std::vector<CCameraZoomTemplate> m_rows;
};

ZoomRows& Rows()
{
    static ZoomRows rows;
    return rows;
}

game::StrategyCamera* NewStrategyCamera()
{
    auto* camera = new game::StrategyCamera(nullptr, nullptr);
    camera->InitFromSource(nullptr);
    return camera;
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckStrategyCamera(game::StrategyCamera& camera, bool refused)
{
    const int levels = static_cast<int>(camera.GetLevels().size());
    if (refused) {
        if (camera.GetCurrentLevel() != 5 || camera.GetPreviousLevel() != -1 || camera.GetRegion() != 0 ||
            camera.GetTrackedIsland() != -1 || camera.GetPosition() != Vector3(0.0f, 0.0f, 0.0f) ||
            camera.GetZoomHeight() != camera.GetLevels()[5].Zoom || camera.GetPendingSteps() != 0.0f)
            __builtin_trap();
        return;
    }
    const int current = camera.GetCurrentLevel();
    if (current < 0 || current >= levels || camera.GetPreviousLevel() != -1 ||
        camera.GetZoomHeight() != camera.GetLevels()[static_cast<size_t>(current)].Zoom ||
        camera.GetZoomLevel(game::StrategyCamera::ScaleIsland) != static_cast<float>(current) ||
        !Finite(camera.GetPosition()) || !std::isfinite(camera.GetPendingSteps()) || camera.GetRegion() < 0 ||
        camera.GetRegion() > 3 || camera.GetTrackedIsland() < -1 || camera.GetTrackedIsland() > 0)
        __builtin_trap();
}

class StrategyReader : public SerializeInputAdapter {
public:
    StrategyReader(CInputStream* stream, StaticBuffer* pool, fuzzsave::Owned<game::StrategyCamera>& objects)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::StrategyCamera* camera = NewStrategyCamera();
        m_objects.made.push_back(camera);
        return static_cast<Instance*>(camera);
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        auto* camera = static_cast<game::StrategyCamera*>(static_cast<Instance*>(object));
        camera->Serialize(static_cast<SerializeInputAdapter&>(*this));
        CheckStrategyCamera(*camera, before || HasReadError());
    }

private:
    fuzzsave::Owned<game::StrategyCamera>& m_objects;
};

std::vector<uint8_t> StrategySave(void (*shape)(game::StrategyCamera&))
{
    return fuzzsave::SaveWhole(kSave, [shape](SerializeOutputAdapter& out) {
        game::StrategyCamera* camera = NewStrategyCamera();
        shape(*camera);
        out.BeginObject(Entity::INSTANCE_TAG, "StrategyCamera", static_cast<Instance*>(camera));
        camera->Serialize(out);
        out.EndObject();
        delete camera;
    });
}

void AddStrategySeeds(std::vector<std::vector<uint8_t>>& inputs)
{
    inputs.push_back(fuzzsave::WithMode(0, StrategySave([](game::StrategyCamera&) {})));
    inputs.push_back(fuzzsave::WithMode(0, StrategySave([](game::StrategyCamera& camera) {
        camera.SetLevel(2);
        camera.MoveTo(Vector3(300.0f, -200.0f, 0.0f), true);
        camera.Update(0.05f);
        camera.NextLevel(false);
        camera.Update(0.05f);
    })));
}

void FuzzStrategyCamera(const uint8_t* data, size_t size)
{
    game::StrategyCamera::SetServices(&Rows());
    fuzzsave::Owned<game::StrategyCamera> objects;
    fuzzsave::LoadWhole<StrategyReader>(data, size, objects);
    game::StrategyCamera::SetServices(nullptr);
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    game::StrategyCamera::SetServices(&Rows());
    std::vector<std::vector<uint8_t>> inputs;
    AddStrategySeeds(inputs);
    game::StrategyCamera::SetServices(nullptr);
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"StrategyCamera"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    switch (data[0]) {
    case 0: FuzzStrategyCamera(data + 1, size - 1); break;
    default: break;
    }
    return 0;
}
