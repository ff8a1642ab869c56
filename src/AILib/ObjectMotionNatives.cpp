#include "AILib/ObjectMotionNatives.h"

#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"

namespace tideai {

namespace {

const MotionOutput* MotionAnswer(const Object& self)
{
    const ControlChannel* channel = self.GetChannel(Object::kMotionChannel);
    return channel ? dynamic_cast<const MotionOutput*>(channel->GetOutput()) : nullptr;
}

} // namespace

qlr::Vector3 ObjectMotionNatives::GetOrientation(Object& self)
{
    return self.GetTransform()[0];
}

qlr::Vector3 ObjectMotionNatives::GetUpVector(Object& self)
{
    return self.GetTransform()[2];
}

qlr::Vector3 ObjectMotionNatives::GetRightVector(Object& self)
{
    // The second row points left.
    return self.GetTransform()[1] * -1.0f;
}

qlr::Vector3 ObjectMotionNatives::GetVelocity(Object& self)
{
    const MotionOutput* motion = MotionAnswer(self);
    return motion ? motion->GetState().velocity : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 ObjectMotionNatives::GetRealVelocity(Object& self)
{
    qlr::Vector3 velocity;
    self.GetVelocityLocked(velocity);
    return velocity;
}

qlr::Vector3 ObjectMotionNatives::GetMotionDir(Object& self)
{
    const MotionOutput* motion = MotionAnswer(self);
    return motion ? motion->GetDirection() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

float ObjectMotionNatives::GetSpeed(Object& self)
{
    const MotionOutput* motion = MotionAnswer(self);
    return motion ? motion->GetSpeed() : 0.0f;
}

float ObjectMotionNatives::GetMaxSpeed(Object& self)
{
    const MotionOutput* motion = MotionAnswer(self);
    return motion ? motion->GetState().speedScale : 0.0f;
}

} // namespace tideai
