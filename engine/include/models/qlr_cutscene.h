// Cutscenes and their XML camera animations. A camera animation file holds
// timed keys (orientation, position, place on the path); the camera moves
// along a smooth path through the key positions, sampled at fixed steps into
// an ordinary animation with one channel, "camera". The cutscene itself is
// the game's: the engine gives its resource base.
#pragma once

#include "common/qlr_containers.h"
#include "math/qlr_matrix.h"
#include "models/qlr_animation.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

// Reads the camera animation file and builds its animation (the caller owns
// the one reference); null after the message "Cannot load XML animation".
QLR_API Animation* CreateAnimationFromXML(CStr path);

// The resource base of the game's cutscenes: the game defines loading and
// playing; the engine calls none of these.
class QLR_API Cutscene : public VObjectResource {
public:
    Cutscene() = default;
    Cutscene(const Cutscene&) = default;
    Cutscene& operator=(const Cutscene&) = default;
    ~Cutscene() override = default;

    void Unload() override = 0;
    bool Load(CInputStream* stream) override = 0;

    // The name of the entity that owns the cutscene.
    virtual CStr GetOwnerName() const = 0;
    // Starts playing with the camera of that index; the other settings are
    // the game's.
    virtual bool Play(int camera, int, bool, int, bool) = 0;
    // Advances the cutscene clock by the time slice.
    virtual float Update(float timeSlice) = 0;
    virtual bool IsPlaying() const = 0;
    virtual const Matrix43& GetOwnerTransform() const = 0;
    // Puts each actor at its actor point.
    virtual void PlaceActors() = 0;
};

class SmoothHermitePath;

// One key of a camera animation file.
struct CameraXmlKey {
    QKey key;
    float parameter; // where on the path, 0 at the start to 1 at the end
    float time;      // the file's time × 0.1
};

// The camera pose at time t over the keys (at least one) and the path
// through their positions.
QLR_API QKey EvaluateCameraKey(const Array<CameraXmlKey>& keys, SmoothHermitePath& path, float t);
// The rotation blend factor: c eased by how far apart the two rotations are
// (g, their clamped dot product): linear when they agree.
QLR_API float CameraRotationFactor(float c, float g);

} // namespace qlr
