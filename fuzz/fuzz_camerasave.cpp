// Reads arbitrary bytes through the cameras' readers: the first byte picks
// the reader (0 the camera controller's save record, 1 the action camera's,
// 2 the camera message of the network game), the rest is a save whose
// entity objects become cameras of that class, or the message's payload. A
// refused record leaves the camera as a new one is; one that is read gives
// a perspective or orthographic camera with finite values. A message moves
// the camera only to a finite matrix; one that does not read moves nothing.
// Mode 3 reads strategy cameras, made with eight zoom levels before they
// read: a refused record leaves the camera as a new one is, a read one
// shows a level of its list with finite values.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/camerasave).
#include <enet/enet.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

void CheckCamera(game::CameraController& camera, bool refused)
{
    if (refused) {
        if (!camera.IsEnabled() || camera.GetProjectionType() != 1 ||
            camera.GetStoredAngles() != Vector3(0.0f, 0.0f, 0.0f) ||
            camera.GetStoredOrigin() != Vector3(0.0f, 0.0f, 0.0f))
            __builtin_trap();
        return;
    }
    if ((camera.GetProjectionType() != 1 && camera.GetProjectionType() != 2) ||
        !game::CameraController::IsFinite(camera.GetStoredAngles()) ||
        !game::CameraController::IsFinite(camera.GetStoredOrigin()))
        __builtin_trap();
}

void CheckActionCamera(game::ActionCamera& camera, bool refused)
{
    CheckCamera(camera, refused);
    if (refused) {
        if (camera.IsFreeFly() || !camera.IsFreeCamera() || camera.GetFlySpeed() != 2500.0f ||
            camera.GetZoomFactor() != 1.0f || !(camera.GetCameraMatrixBeforeShakes() == Matrix43(true)))
            __builtin_trap();
        return;
    }
    if (!std::isfinite(camera.GetFlySpeed()) || !std::isfinite(camera.GetZoomFactor()) ||
        !game::CameraController::IsFinite(camera.GetCameraMatrixBeforeShakes()))
        __builtin_trap();
    for (float angle : {camera.GetFlyYaw(), camera.GetFlyPitch(), camera.GetLookYaw(), camera.GetLookPitch()})
        if (!(angle > -180.0f && angle <= 180.0f))
            __builtin_trap();
}

using Cameras = fuzzsave::Owned<game::CameraController>;
using ActionCameras = fuzzsave::Owned<game::ActionCamera>;
using CameraReader = fuzzsave::RecordReader<game::CameraController, CheckCamera>;
using ActionCameraReader = fuzzsave::RecordReader<game::ActionCamera, CheckActionCamera>;

template <class T> std::vector<uint8_t> Saved(uint8_t mode, const char* className, T& camera)
{
    return fuzzsave::WithMode(mode, fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, className, static_cast<Instance*>(&camera));
        camera.Serialize(out);
        out.EndObject();
    }));
}

std::vector<uint8_t> Message(const Matrix43& matrix)
{
    std::vector<uint8_t> input{2};
    ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
    if (!packet)
        return input;
    {
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::ActionCamera::WriteCameraMessage(writer, matrix);
        input.insert(input.end(), packet->data, packet->data + writer.GetLength());
    }
    enet_packet_destroy(packet);
    return input;
}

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
    inputs.push_back(fuzzsave::WithMode(3, StrategySave([](game::StrategyCamera&) {})));
    inputs.push_back(fuzzsave::WithMode(3, StrategySave([](game::StrategyCamera& camera) {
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

// The canonical inputs: a new camera's record and a placed orthographic
// one, a new action camera's record and one that flew, and a camera message.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    game::CameraController plain(nullptr, nullptr);
    inputs.push_back(Saved(0, "CameraController", plain));
    game::CameraController placed(nullptr, nullptr);
    placed.Disable();
    placed.SetStoredPlacement(Vector3(100.0f, -50.0f, 900.0f), Vector3(10.0f, 45.0f, 0.0f));
    inputs.push_back(Saved(0, "CameraController", placed));
    game::ActionCamera action(nullptr, nullptr);
    inputs.push_back(Saved(1, "ActionCamera", action));
    action.FlySlower();
    action.SetZoomFactor(0.4f);
    action.TakeControl();
    inputs.push_back(Saved(1, "ActionCamera", action));
    Matrix43 matrix(true);
    matrix.SetAngles(Vector3(0.0f, 30.0f, 0.0f));
    matrix.m[3] = Vector3(1000.0f, 2000.0f, 300.0f);
    inputs.push_back(Message(matrix));
    game::StrategyCamera::SetServices(&Rows());
    AddStrategySeeds(inputs);
    game::StrategyCamera::SetServices(nullptr);
    return inputs;
}

void ReadMessage(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(data, size, 0);
    if (!packet)
        return;
    {
        game::ActionCamera camera(nullptr, nullptr);
        const Matrix43 before = camera.IGetMatrix();
        PacketSerializeInputAdapter reader(packet, nullptr);
        const bool read = camera.ReceiveCameraMessage(reader, true);
        if (!read && !(camera.IGetMatrix() == before))
            __builtin_trap();
        if (!game::CameraController::IsFinite(camera.IGetMatrix()))
            __builtin_trap();
    }
    enet_packet_destroy(packet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"CameraController", "ActionCamera", "StrategyCamera"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    switch (data[0] % 4) {
    case 0: {
        Cameras objects;
        fuzzsave::LoadWhole<CameraReader>(data + 1, size - 1, objects);
        break;
    }
    case 1: {
        ActionCameras objects;
        fuzzsave::LoadWhole<ActionCameraReader>(data + 1, size - 1, objects);
        break;
    }
    case 2: ReadMessage(data + 1, size - 1); break;
    default: FuzzStrategyCamera(data + 1, size - 1); break;
    }
    return 0;
}
