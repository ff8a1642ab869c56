// The engine's debug-shape natives: shapes made in the current shape
// collection from two corners, a centre and radius, a line list or a
// triangle list, and the methods of the script class "Shape".
//
// Without a current collection nothing is made, and the flag that keeps a
// new shape out of its collection is not taken from scripts: a shape
// outside every collection would be drawn by nobody and freed by nobody. Arrays are
// checked against the count the script gives: a count above the declared
// length, or a negative one, makes nothing. The methods look their object
// up among the live shapes first: a shape destroyed before, or a "Shape" a
// script made itself with "new", does nothing.
#include <cstring>
#include <utility>

#include "math/qlr_vector.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_shapes.h"

namespace qlr {

using namespace scriptlib;

namespace {

constexpr int SHAPE_BBOX = 1;
constexpr int SHAPE_LINE = 2;
constexpr int SHAPE_SPHERE = 9;
constexpr int SHAPE_CYLINDER = 10;
constexpr int SHAPE_DIAMOND = 11;
constexpr int SHAPE_PYRAMID = 12;

void PutShape(Variable* result, Shape* shape)
{
    if (result)
        result->value.SetPtr(static_cast<Instance*>(shape));
}

const Vector3& VectorAt(IVariable** args, uint index)
{
    static const Vector3 zero(0.0f, 0.0f, 0.0f);
    const auto* v = static_cast<const Vector3*>(args[index]->p);
    return v ? *v : zero;
}

// The points of a vector array argument when it holds at least count of
// them; null otherwise.
const Vector3* PointsAt(IVariable** args, uint index, int count)
{
    const Variable* declared = ParmDef(index);
    if (count < 0 || !declared || declared->kind != VT_VECTOR || !args[index]->p)
        return nullptr;
    if (static_cast<uint>(count) > declared->ArraySize() / 3)
        return nullptr;
    return static_cast<const Vector3*>(args[index]->p);
}

// The flags of a script's shape.
uint FlagsAt(IVariable** args, uint index)
{
    return static_cast<uint>(args[index]->i) & ~uint(SS_NOCOLLECTION);
}

bool HaveCollection()
{
    return ShapeCollection::m_pCurrent != nullptr;
}

void Native_AddDShape(IVariable** args, Variable* result)
{
    PutShape(result, nullptr);
    if (!HaveCollection())
        return;
    const int type = args[0]->i;
    const uint colour = static_cast<uint>(args[1]->i);
    const uint flags = FlagsAt(args, 2);
    const Vector3& a = VectorAt(args, 3);
    const Vector3& b = VectorAt(args, 4);
    Shape* shape = nullptr;
    switch (type) {
    case SHAPE_BBOX:
        shape = Shape::CreateBox(a, b, colour, flags);
        break;
    case SHAPE_LINE:
        shape = Shape::CreateLine(a, b, colour, flags);
        break;
    case SHAPE_SPHERE:
        shape = Shape::CreateSphere((a + b) * 0.5f, (a - b).Length() * 0.5f, colour, flags);
        break;
    case SHAPE_CYLINDER:
        shape = Shape::CreateCylinder((a + b) * 0.5f, (b.x - a.x) * 0.5f, (b.z - a.z) * 0.5f, colour, flags);
        break;
    case SHAPE_DIAMOND:
        shape = Shape::CreateDiamond(a, b, colour, flags);
        break;
    case SHAPE_PYRAMID:
        shape = Shape::CreatePyramid(a, b, colour, flags);
        break;
    default:
        break;
    }
    PutShape(result, shape);
}

void Native_AddDSphere(IVariable** args, Variable* result)
{
    PutShape(result, HaveCollection() ? Shape::CreateSphere(VectorAt(args, 2), args[3]->f,
                                                            static_cast<uint>(args[0]->i), FlagsAt(args, 1))
                                      : nullptr);
}

void Native_AddDCylinder(IVariable** args, Variable* result)
{
    PutShape(result, HaveCollection() ? Shape::CreateCylinder(VectorAt(args, 2), args[3]->f, args[4]->f,
                                                              static_cast<uint>(args[0]->i), FlagsAt(args, 1))
                                      : nullptr);
}

void Native_AddDLines(IVariable** args, Variable* result)
{
    PutShape(result, nullptr);
    const int count = args[3]->i;
    const Vector3* points = PointsAt(args, 2, count);
    if (HaveCollection() && points)
        PutShape(result,
                 Shape::CreateLines(points, static_cast<uint>(count), static_cast<uint>(args[0]->i), FlagsAt(args, 1)));
}

// A triangle list: count triangles of three points each. The colour is
// the outline colour of a wireframe shape, else its fill colour.
void Native_AddDTris(IVariable** args, Variable* result)
{
    PutShape(result, nullptr);
    const int count = args[3]->i;
    const Vector3* points = count >= 0 && count <= 0x7FFFFFFF / 3 ? PointsAt(args, 2, count * 3) : nullptr;
    if (!HaveCollection() || !points)
        return;
    const uint colour = static_cast<uint>(args[0]->i);
    const uint flags = FlagsAt(args, 1);
    Shape* shape = Shape::Create(flags);
    if (!shape)
        return;
    if (!shape->AddMesh(points, static_cast<uint>(count))) {
        Shape::Destroy(shape);
        return;
    }
    if (flags & SS_WIREFRAME)
        shape->SetOutlineColor(colour);
    else
        shape->SetColor(colour);
    PutShape(result, shape);
}

// The "Shape" method SetMatrix: twelve floats, refused when fewer.
void Method_SetMatrix(const NativeCall&, Instance* self, IVariable** args, Variable*)
{
    const Variable* declared = ParmDef(0);
    const auto* values = static_cast<const float*>(args[0]->p);
    if (!self || !values || !declared || declared->ArraySize() < 12) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    Shape* shape = Shape::FromInstance(self);
    if (!shape)
        return;
    Matrix43 matrix;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    shape->SetMatrix(matrix);
}

// Calls the method on the live shape the call is made on.
template <class M, class... A> struct ShapeMethodThunk {
    static void Call(const NativeCall& call, Instance* self, IVariable** args, Variable* result)
    {
        Shape* shape = Shape::FromInstance(self);
        if (!shape)
            return;
        M method = call.Target<M>();
        native::Dispatch<void, A...>(
            [shape, method](auto&&... a) { (shape->*method)(std::forward<decltype(a)>(a)...); }, args, result,
            std::index_sequence_for<A...>{});
    }
};

template <class... A> void LinkShapeMethod(ScriptModule* module, const char* methodName, void (Shape::*entry)(A...))
{
    using M = void (Shape::*)(A...);
    module->LinkNativeMethod("Shape", methodName, NativeCall::Make(&ShapeMethodThunk<M, A...>::Call, entry),
                             native::SignatureOf<void, A...>());
}

} // namespace

void QuellarScriptContext::BindShapeNatives()
{
    BindRaw(this, "AddDShape", Native_AddDShape, InstanceArg, {IntArg, IntArg, IntArg, VectorArg, VectorArg});
    BindRaw(this, "AddDSphere", Native_AddDSphere, InstanceArg, {IntArg, IntArg, VectorArg, FloatArg});
    BindRaw(this, "AddDCylinder", Native_AddDCylinder, InstanceArg,
            {IntArg, IntArg, VectorArg, FloatArg, FloatArg});
    BindRaw(this, "AddDLines", Native_AddDLines, InstanceArg, {IntArg, IntArg, FloatsArg, IntArg});
    BindRaw(this, "AddDTris", Native_AddDTris, InstanceArg, {IntArg, IntArg, FloatsArg, IntArg});

    if (FindType("Shape", false)) {
        LinkShapeMethod(this, "Destroy", static_cast<void (Shape::*)()>(&Shape::Destroy));
        LinkShapeMethod(this, "SetColor", &Shape::SetColor);
        LinkShapeMethod(this, "SetFlags", &Shape::SetFlags);
        natives::BindRawMethod(this, "Shape", "SetMatrix", &Method_SetMatrix, VoidResult, {FloatsArg});
    }
}

} // namespace qlr
