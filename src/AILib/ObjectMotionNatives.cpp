#include "AILib/ObjectMotionNatives.h"

#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace tideai {

namespace {

const MotionOutput* MotionAnswer(const Object& self)
{
    const ControlChannel* channel = self.GetChannel(Object::kMotionChannel);
    return channel ? dynamic_cast<const MotionOutput*>(channel->GetOutput()) : nullptr;
}

MoveTarget* MotionRequest(const Object& self)
{
    const ControlChannel* channel = self.GetChannel(Object::kMotionChannel);
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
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

void ObjectMotionNatives::SetMotionTarget(Object& self, const qlr::Vector3& point)
{
    if (MoveTarget* request = MotionRequest(self))
        request->SetPoint(point);
}

void ObjectMotionNatives::SetMotionOrientation(Object& self, const qlr::Vector3& orientation)
{
    if (MoveTarget* request = MotionRequest(self))
        request->SetOrientation(orientation);
}

void ObjectMotionNatives::SetMotionAimTarget(Object& self, const qlr::Vector3& point)
{
    if (MoveTarget* request = MotionRequest(self))
        request->SetLookAtPoint(point);
}

void ObjectMotionNatives::SetMotionSpeed(Object& self, float speed)
{
    if (MoveTarget* request = MotionRequest(self))
        request->SetSpeed(speed);
}

void ObjectMotionNatives::SetMotionBehavior(Object& self, int bits)
{
    if (MoveTarget* request = MotionRequest(self)) {
        request->ClearBehaviour();
        request->AddBehaviour(static_cast<std::uint32_t>(bits));
    }
}

void ObjectMotionNatives::UsePath(Object& self, bool use)
{
    if (MoveTarget* request = MotionRequest(self))
        request->SetUsePath(use);
}

bool ObjectMotionNatives::PointInActionRadius(Object& self, const qlr::Vector3&)
{
    const MoveTarget* request = MotionRequest(self);
    if (!request)
        return true;
    qlr::Vector3 position;
    self.GetPositionLocked(position);
    return request->IsInActionArea(position);
}

} // namespace tideai
