// Drives the engine's object natives (entities, visual objects, run-time
// meshes, particle effects, bodies, vehicles, ragdolls, joints, geometry,
// blocks, debug shapes, widgets and the styled controls) through a compiled script on a fixture
// world, with byte-chosen values: ints that are indices, rows, slots, axes
// and counts, floats that may be NaN or infinite, entities that may be
// null, without a body, showing a vehicle model or a particle effect,
// handles and widgets the script made, destroyed or the bytes made up, and
// arrays of several lengths. No call may crash, read or write past an array
// or use a freed object. (Widget methods are called on the focused widget
// only: the interpreter itself reads the class of the instance a method is
// called on.)
//
// Each input is a list of operations: a byte chooses the kind (set an int,
// a float, a vector, an entity or a handle slot, fill an array, or call one
// of the script's functions) and the next bytes give its operands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_ifilesystemposix.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshobject.h"
#include "particles/qlr_particleeffect.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/qlr_quellarscript.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_entity.h"
#include "world/qlr_shapes.h"

#include "../tests/physics/coll_writer.h"
#include "../tests/physics/geometry_model.h"
#include "../tests/world/plain_world.h"
#include "script_setup.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {

// One call of a native per function, its arguments taken from the slots.
const char* const kCalls[] = {
    "v0 = GetMatrix(e0, i0);",
    "GetMatrix4(e0, a2);",
    "GetMatrix4(e0, a7);",
    "SetOrigin(e0, v0);",
    "SetAngles(e0, v1);",
    "i1 = SetMatrix(e0, a4);",
    "i1 = SetMatrix(e0, a2);",
    "i2 = SetFlags(e0, i0);",
    "i2 = ClearFlags(e0, i0);",
    "i2 = AddChild(e0, e1, i0);",
    "i2 = RemoveChild(e0, e1);",
    "i2 = UpdateEntity(e0);",
    "Throw(e0, e1, i0, i1);",
    "GetBoundBox(e0, v0, v1);",
    "i2 = SetRenderViewMask(e0, i0);",
    "SetFixedLOD(e0, i0);",
    "CreateModel(e0, v0, v1);",
    "RemoveModel(e0);",
    "i2 = SelectObject(e0, h1);",
    "ReleaseObject(h1, i0);",
    "SetRenderView(e0, i0, 0);",
    "SetWeight(e0, f0);",
    "v2 = e0.CoordToParent(v0);",
    "e2 = e0.GetParent();",
    "i2 = e0.SetObject(h1, \"\");",
    "SetVelocity(e0, v0);",
    "dBodyApplyImpulseAt(e0, v0, v1);",
    "dBodyApplyForceAt(e0, v0, v1);",
    "i2 = dBodyCreateDynamic(e0, v0, i0);",
    "i2 = dBodyCreateStatic(e0, i0);",
    "dBodyDestroy(e0);",
    "e2 = dGetDynamicBody(e0, i0);",
    "dBodySetInertiaTensorM(e0, a2);",
    "h1 = dGeomCreateBox(v0);",
    "dGeomDestroy(h1);",
    "h1 = dBodyCollisionBlock(e0, e1);",
    "dBodyRemoveBlock(e0, h1);",
    "f1 = dBodyGetKineticEnergy(e0);",
    "h0 = dJointCreateHinge(e0, e1, v0, v1, v2, v0, i0);",
    "h0 = dJointCreateBallSocket(e0, e1, v0, v1, i0);",
    "h0 = dJointCreateConeTwist(e0, e1, a4, a4, i0);",
    "h0 = dJointCreateSlider(e0, e1, a4, a7, i0);",
    "h0 = dJointCreate6DOF(e0, e1, a2, a4, i0);",
    "h0 = dJointCreate6DOFSpring(e0, e1, a4, a4, i0);",
    "dJointDestroy(h0);",
    "dJointHingeSetLimits(h0, f0, f1, f2, f0, f1);",
    "dJointHingeSetMotor(h0, i0, f0, f1);",
    "dJointHingeSetAxis(h0, v0);",
    "dJointConeTwistSetLimit(h0, i0, f0);",
    "dJoint6DOFSetLinearLimits(h0, v0, v1);",
    "dJoint6DOFSetLimit(h0, i0, f0, f1);",
    "dJoint6DOFSpringSetSpring(h0, i0, f0, f1);",
    "dJointSliderSetLinearMotor(h0, f0, f1);",
    "dJointSliderSetDirAngular(h0, f0, f1, f2);",
    "s0 = AddDShape(i0, i1, i2, v0, v1);",
    "s0 = AddDSphere(i1, i2, v0, f0);",
    "s0 = AddDLines(i1, i2, a7, i0);",
    "s0 = AddDTris(i1, i2, a7, i0);",
    "s0 = AddDTris(i1, SS_WIREFRAME, a2, i0); s0.SetMatrix(a4);",
    "dJointBreak();",
    "i2 = dBodyCreateVehicle(e0, v0, f0, i0);",
    "i2 = dVehicleAddWheel(e0, v0, v1, v2, f0, wp, \"material/fuzz\");",
    "i2 = dVehicleAddWheel(e0, v0, v1, v2, f0, wq, \"material/fuzz\");",
    "dVehicleApplyEngineForce(e0, i0, f0); dVehicleSetBrake(e0, i1, f1); dVehicleSetSteering(e0, i2, f2);",
    "f1 = dVehicleGetSteering(e0, i0); f2 = dVehicleGetWheelAngle(e0, i1);",
    "f1 = dVehicleGetWheelAngularVelocity(e0, i0); f2 = dVehicleGetWheelSuspensionLength(e0, i1);",
    "v2 = dVehicleGetWheelEndPosition(e0, i0);",
    "i2 = dVehicleHasWheelContact(e0, i0);",
    "i2 = dVehicleGetWheelContact(e0, i0, wc);",
    "h0 = dRagdollCreate(e0, \"Human\", f0, i0);",
    "dRagdollDestroy(e0, h0);",
    "w0 = CreateWidget(i0, i1, i2, 4, 4, i1, i2, 0);",
    "w1 = CreateWidgetEx(w0, i0, 0, 0, i1, i2, 1, 0, 0);",
    "w1 = CreateWidgets(\"ui/fuzz.layout\", w0);",
    "w1 = CreateWidgets(\"../fuzz.layout\", w1);",
    "DestroyWidget(w0);",
    "w0 = FindAnyWidget(w1, \"picture\");",
    "w0 = FindWidget(w1, \"list\");",
    "SetWidgetImage(w0, i0);",
    "i2 = LoadWidgetImage(w0, i0, \"image\");",
    "SetWidgetUV(w0, a2); SetWidgetUV(w1, a4);",
    "i2 = AddListboxItem(w0, \"item\", i0);",
    "SelectListboxRow(w0, i0); i2 = GetSelectedListboxRow(w1); i1 = GetListboxItemsCount(w0);",
    "ClearListboxItems(w0);",
    "i2 = SetWidgetText(w0, i0, \"text\"); i2 = SetWidgetTextEx(w1, i0, i1, \"text\");",
    "SetWidgetWorld(w0, e0, i0);",
    "i2 = SetGUIWidget(e0, i1, w1);",
    "i2 = PlayVideo(w0, i0);",
    "SetFocus(w1); w0 = GetFocus(); SetCursorWidget(w0); i2 = SetActiveWindow(w1, i0);",
    "i2 = CreateFont(\"font\", i0, i1); SetFont(w0, i2); SetFont(w1, i0);",
    "SetWidgetColor(w0, i0); ShowWidget(w1, i1); SetWidgetPos(w0, i0, i1, i2, i0);",
    "w2 = GetFocus(); w2.SetPos(f0, f1); w2.GetScreenPos(f2, f1); i2 = w2.SetFlags(i0); w2.Show(i1);",
    "i2 = SetWidgetEventHandler(w0, hnull); w2 = GetFocus(); i1 = w2.IsVisibleHierarchy();",
    "h1 = CreateXOB(i0, n2, n4, m2);",
    "h1 = CreateXOB(i0, n4, n4, m4);",
    "UpdateVertsEx(e0, i0, a7, c20);",
    "UpdateVertsEx(e0, i0, a2, c7);",
    "UpdateIndices(h1, i0, n4);",
    "UpdateIndices(h1, i0, n2);",
    "SetParticleParm(e0, i0, i1, f0);",
    "SetParticleParm(e0, i0, i1, f0); GetParticleParm(e0, i0, i1, v0);",
    "GetParticleParmOriginal(e0, i0, i1, f1);",
    "i2 = GetParticleEmitors(e0, m2);",
    "i2 = GetParticleEmitors(e0, m4);",
    "i2 = GetParticleEmitors(e0, NULL);",
    "ResetParticlePosition(e0); i2 = GetParticleCount(e0);",
    "i0 = c0.AddItem(\"item\"); c0.SetItem(i1, \"text\"); i2 = c0.GetNumItems();",
    "c0.RemoveItem(i0); c0.SetCurrentItem(i1); i2 = c0.GetCurrentItem();",
    "c0.ClearAll(); i2 = c0.AddItem(\"\");",
    "c1.SetCurrent(f0); f1 = c1.GetCurrent(); f2 = c1.GetMax(); f0 = c1.GetMin();",
    "c2.SetCurrent(f1); f2 = c2.GetCurrent(); f0 = c2.GetMax(); f1 = c2.GetMin();",
    "c3.SetText(\"typed\"); c3.GetText(t0); i2 = SetWidgetText(c3, i0, \"text\");",
    "i2 = c4.AddItem(\"row\", c1, i0); w2 = c4.GetItemData(i1, i0); i1 = c4.GetNumItems();",
    "c4.SelectRow(i0); i2 = c4.GetSelectedRow(); c4.ClearItems(); i1 = AddListboxItem(c4, \"x\", i1);",
};
constexpr uint NUM_CALLS = sizeof kCalls / sizeof kCalls[0];

const char kDeclarations[] =
    "class _entity\n{\n"
    " proto native vector CoordToParent(vector v);\n"
    " proto native _entity GetParent();\n"
    " proto native int SetObject(vobject object, string name);\n"
    "}\n"
    "class Crate extends _entity\n{\n}\n"
    "class Shape\n{\n proto native void SetMatrix(vector m[4]);\n}\n"
    "class WheelParams\n{\n float stiffness; float compression; float damping; float travel; float roll;\n}\n"
    "class WheelContact\n{\n int type; int one; float length; float fraction; int four; string material;"
    " _entity entity;\n float px; float py; float pz; float nx; float ny; float nz;\n}\n"
    "class widget\n{\n proto native void SetPos(float x, float y);\n"
    " proto void GetScreenPos(out float x, out float y);\n proto native int SetFlags(int flags);\n"
    " proto native int Show(int show);\n proto native int IsVisibleHierarchy();\n}\n"
    "class XComboBoxWidget extends widget\n{\n proto native int AddItem(string text);\n"
    " proto native void ClearAll();\n proto native void SetItem(int index, string text);\n"
    " proto native void RemoveItem(int index);\n proto native int GetNumItems();\n"
    " proto native void SetCurrentItem(int index);\n proto native int GetCurrentItem();\n}\n"
    "class SliderWidget extends widget\n{\n proto native float GetMin();\n proto native float GetMax();\n"
    " proto native float GetCurrent();\n proto native void SetCurrent(float v);\n}\n"
    "class SimpleProgressBarWidget extends widget\n{\n proto native float GetMin();\n"
    " proto native float GetMax();\n proto native float GetCurrent();\n proto native void SetCurrent(float v);\n}\n"
    "class EditBoxWidget extends widget\n{\n proto native void SetText(string text);\n"
    " proto void GetText(out string text);\n}\n"
    "class BaseListboxWidget extends widget\n{\n proto native void ClearItems();\n"
    " proto native int GetNumItems();\n proto native void SelectRow(int row);\n"
    " proto native int GetSelectedRow();\n}\n"
    "class TextListboxWidget extends BaseListboxWidget\n{\n"
    " proto native int AddItem(string text, widget data, int column);\n"
    " proto native widget GetItemData(int row, int column);\n}\n"
    "proto native vector GetMatrix(_entity e, int row);\n"
    "proto native void GetMatrix4(_entity e, out vector rows[]);\n"
    "proto native void SetOrigin(_entity e, vector origin);\n"
    "proto native void SetAngles(_entity e, vector angles);\n"
    "proto native int SetMatrix(_entity e, vector matrix[]);\n"
    "proto native int SetFlags(_entity e, int flags);\n"
    "proto native int ClearFlags(_entity e, int flags);\n"
    "proto native int AddChild(_entity parent, _entity child, int pivot);\n"
    "proto native int RemoveChild(_entity parent, _entity child);\n"
    "proto native int UpdateEntity(_entity e);\n"
    "proto native void Throw(_entity target, _entity sender, int event, int extra);\n"
    "proto native void GetBoundBox(_entity e, out vector mins, out vector maxs);\n"
    "proto native int SetRenderViewMask(_entity e, int mask);\n"
    "proto native void SetFixedLOD(_entity e, int lod);\n"
    "proto native void CreateModel(_entity e, vector mins, vector maxs);\n"
    "proto native void RemoveModel(_entity e);\n"
    "proto native int SelectObject(_entity e, vobject object);\n"
    "proto native void ReleaseObject(vobject object, int flag);\n"
    "proto native void SetRenderView(_entity e, int camera, int target);\n"
    "proto native void SetWeight(_entity e, float mass);\n"
    "proto native void SetVelocity(_entity e, vector v);\n"
    "proto void dBodyApplyImpulseAt(_entity e, vector i, vector p);\n"
    "proto void dBodyApplyForceAt(_entity e, vector p, vector f);\n"
    "proto native int dBodyCreateDynamic(_entity e, vector c, int mass);\n"
    "proto native int dBodyCreateStatic(_entity e, int layers);\n"
    "proto native void dBodyDestroy(_entity e);\n"
    "proto native _entity dGetDynamicBody(_entity e, int index);\n"
    "proto native void dBodySetInertiaTensorM(_entity e, vector m[]);\n"
    "proto native float dBodyGetKineticEnergy(_entity e);\n"
    "proto vobject dGeomCreateBox(vector size);\n"
    "proto void dGeomDestroy(vobject geom);\n"
    "proto vobject dBodyCollisionBlock(_entity e1, _entity e2);\n"
    "proto void dBodyRemoveBlock(_entity e, vobject block);\n"
    "proto native int dJointCreateHinge(_entity a, _entity b, vector pa, vector xa, vector pb, vector xb, int nc);\n"
    "proto native int dJointCreateBallSocket(_entity a, _entity b, vector pa, vector pb, int nc);\n"
    "proto native int dJointCreateConeTwist(_entity a, _entity b, vector fa[], vector fb[], int nc);\n"
    "proto native int dJointCreateSlider(_entity a, _entity b, vector fa[], vector fb[], int nc);\n"
    "proto native int dJointCreate6DOF(_entity a, _entity b, vector fa[], vector fb[], int nc);\n"
    "proto native int dJointCreate6DOFSpring(_entity a, _entity b, vector fa[], vector fb[], int nc);\n"
    "proto native void dJointDestroy(int joint);\n"
    "proto native void dJointHingeSetLimits(int joint, float a, float b, float c, float d, float e);\n"
    "proto native void dJointHingeSetMotor(int joint, int enable, float velocity, float impulse);\n"
    "proto native void dJointHingeSetAxis(int joint, vector axis);\n"
    "proto native void dJointConeTwistSetLimit(int joint, int index, float value);\n"
    "proto native void dJoint6DOFSetLinearLimits(int joint, vector lower, vector upper);\n"
    "proto native void dJoint6DOFSetLimit(int joint, int axis, float low, float high);\n"
    "proto native void dJoint6DOFSpringSetSpring(int joint, int index, float stiffness, float damping);\n"
    "proto native void dJointSliderSetLinearMotor(int joint, float velocity, float force);\n"
    "proto native void dJointSliderSetDirAngular(int joint, float a, float b, float c);\n"
    "proto native void dJointBreak();\n"
    "proto native int dBodyCreateVehicle(_entity e, vector c, float mass, int layers);\n"
    "proto native int dVehicleAddWheel(_entity e, vector at, vector dir, vector axle, float radius,"
    " WheelParams p, string material);\n"
    "proto native void dVehicleApplyEngineForce(_entity e, int wheel, float force);\n"
    "proto native void dVehicleSetBrake(_entity e, int wheel, float brake);\n"
    "proto native void dVehicleSetSteering(_entity e, int wheel, float angle);\n"
    "proto native float dVehicleGetSteering(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelAngle(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelAngularVelocity(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelSuspensionLength(_entity e, int wheel);\n"
    "proto native vector dVehicleGetWheelEndPosition(_entity e, int wheel);\n"
    "proto native int dVehicleHasWheelContact(_entity e, int wheel);\n"
    "proto native int dVehicleGetWheelContact(_entity e, int wheel, WheelContact c);\n"
    "proto int dRagdollCreate(_entity e, string name, float mass, int layers);\n"
    "proto void dRagdollDestroy(_entity e, int ragdoll);\n"
    "proto native Shape AddDShape(int type, int colour, int flags, vector a, vector b);\n"
    "proto native Shape AddDSphere(int colour, int flags, vector centre, float radius);\n"
    "proto native Shape AddDLines(int colour, int flags, vector points[], int count);\n"
    "proto native Shape AddDTris(int colour, int flags, vector points[], int count);\n"
    "proto native widget CreateWidget(int type, int x, int y, int w, int h, int flags, int colour, int sort);\n"
    "proto native widget CreateWidgetEx(widget parent, int type, int x, int y, int w, int h, int flags,"
    " int colour, int sort);\n"
    "proto native widget CreateWidgets(string file, widget parent);\n"
    "proto native void DestroyWidget(widget w);\n"
    "proto native widget FindAnyWidget(widget root, string name);\n"
    "proto native widget FindWidget(widget parent, string name);\n"
    "proto native void SetWidgetImage(widget w, int index);\n"
    "proto native int LoadWidgetImage(widget w, int index, string file);\n"
    "proto native void SetWidgetUV(widget w, vector uv[]);\n"
    "proto native int AddListboxItem(widget w, string text, int column);\n"
    "proto native void SelectListboxRow(widget w, int row);\n"
    "proto native int GetSelectedListboxRow(widget w);\n"
    "proto native int GetListboxItemsCount(widget w);\n"
    "proto native void ClearListboxItems(widget w);\n"
    "proto native int SetWidgetText(widget w, int line, string text);\n"
    "proto native int SetWidgetTextEx(widget w, int line, int mode, string text);\n"
    "proto native void SetWidgetWorld(widget w, _entity e, int camera);\n"
    "proto native int SetGUIWidget(_entity e, int unused, widget w);\n"
    "proto native int PlayVideo(widget w, int command);\n"
    "proto native void SetFocus(widget w);\n"
    "proto native widget GetFocus();\n"
    "proto native void SetCursorWidget(widget w);\n"
    "proto native int SetActiveWindow(widget w, int flag);\n"
    "proto native int CreateFont(string name, int a, int b);\n"
    "proto native void SetFont(widget w, int font);\n"
    "proto native void SetWidgetColor(widget w, int colour);\n"
    "proto native void ShowWidget(widget w, int show);\n"
    "proto native void SetWidgetPos(widget w, int x, int y, int width, int height);\n"
    "proto native int SetWidgetEventHandler(widget w, ScriptedWidgetEventHandler handler);\n"
    "proto vobject CreateXOB(int surfaces, int vertices[], int indices[], string materials[]);\n"
    "proto void UpdateVertsEx(_entity e, int surface, vector positions[], float coordinates[]);\n"
    "proto void UpdateIndices(vobject mesh, int surface, int indices[]);\n"
    "proto void SetParticleParm(_entity e, int emitter, int parm, float v);\n"
    "proto void GetParticleParm(_entity e, int emitter, int parm, out vector v);\n"
    "proto void GetParticleParmOriginal(_entity e, int emitter, int parm, out float v);\n"
    "proto int GetParticleEmitors(_entity e, void names);\n"
    "proto native void ResetParticlePosition(_entity e);\n"
    "proto native int GetParticleCount(_entity e);\n"
    "_entity e0; _entity e1; _entity e2; _entity e3; int i0; int i1; int i2; float f0; float f1; float f2;\n"
    "vector v0; vector v1; vector v2; int h0; vobject h1; Shape s0; widget w0; widget w1; widget w2;\n"
    "ScriptedWidgetEventHandler hnull;\n"
    "XComboBoxWidget c0; SliderWidget c1; SimpleProgressBarWidget c2; EditBoxWidget c3; string t0;\n"
    "TextListboxWidget c4;\n"
    "vector a2[2]; vector a4[4]; vector a7[7]; WheelParams wp; WheelParams wq; WheelContact wc;\n"
    "int n2[2]; int n4[4]; float c7[7]; float c20[20];\n"
    "string m2[2] = {\"wood\", \"wood\"}; string m4[4] = {\"wood\", \"metal\", \"missing\", \"wood\"};\n";

// The script: the declarations, one function per call, and the clean-up
// that gives back the box models of the three entities.
std::string Script()
{
    std::string text = kDeclarations;
    for (uint i = 0; i < NUM_CALLS; ++i)
        text += "void F" + std::to_string(i) + "()\n{\n " + kCalls[i] + "\n}\n";
    text += "void Done()\n{\n RemoveModel(e0);\n RemoveModel(e1);\n RemoveModel(e2);\n RemoveModel(e3);\n}\n";
    return text;
}

// The engine as the widget natives see it: a widget manager.
class WidgetEngine : public EngineService {
public:
    double GetTimeSlice() const override { return 0.0; }
    uint GetSignedUsers() override { return 1; }
    SettingsElement* GetSettingsElement(CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    WidgetManagerService* GetWidgetManager() const override { return widgets; }
    IWidgetManager* widgets = nullptr;
};

struct Setup {
    std::string folder;
    WidgetEngine engine;
    StaticBuffer* pool = nullptr;
    IFileSystemPosix* fs = nullptr;
    QuellarScriptContext* context = nullptr;
    fuzz_setup::QuietVM quiet;
    BulletManager* manager = nullptr;
    PhysicsMaterial* material = nullptr;
    // The collision geometry of the model a vehicle is built from, and the
    // script objects of the wheel parameters and the wheel contact.
    ObjectGeometry* geometry = nullptr;
    qlr_test::GeometryModel* model = nullptr;
    Instance* params = nullptr;
    Instance* contact = nullptr;
    IResourceManager* resources = nullptr;
    IMaterialSystem* materials = nullptr;
    ParticleEffect* effect = nullptr;

    Setup()
    {
        SetLogSeamSink(&fuzz_setup::DropLog, nullptr);
        folder = fuzz_scratch::Make("qlr_fuzz_natives");
        Folder() = folder;
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        std::filesystem::create_directories(folder + "/data/scripts");
        std::ofstream(folder + "/data/scripts/natives.c") << Script();
        std::filesystem::create_directories(folder + "/data/ui");
        std::ofstream(folder + "/data/ui/fuzz.layout")
            << "<layout><widget class=\"TextListboxWidget\" name=\"list\">"
               "<widget class=\"ImageWidget\" name=\"picture\"/><widget class=\"MultilineTextWidget\" name=\"lines\"/>"
               "<widget class=\"RTTextureWidget\" name=\"screen\"/></widget></layout>\n";
        std::ofstream(folder + "/fuzz.layout") << "<layout><widget class=\"TextWidget\" name=\"outside\"/></layout>\n";
        engine.widgets = static_cast<IWidgetManager*>(CreateWidgetManager(nullptr, 1024, 768));
        SetEngineService(&engine);
        fs = fuzz_fs::Make(folder + "/profile", 16);
        fs->SetCurrent();
        if (!fs->Add((folder + "/data").c_str(), 1, "data", 0))
            std::abort();
        // The manager registers the joint natives for the compile below.
        manager = new BulletManager();
        manager->SetCurrent();
        material = manager->CloneMaterial(CStr("material/fuzz"), 0, nullptr);
        // Meshes made by the script join the resource manager and take the
        // two materials there are; the particle effect has three emitters.
        resources = new IResourceManager();
        resources->SetCurrent();
        materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        for (const char* name : {"wood", "metal"})
            materials->GetMaterial(name);
        effect = new ParticleEffect();
        effect->SetName("particles/fuzz.ptc");
        {
            std::string text;
            for (const char* name : {"smoke", "sparks", "embers"})
                text += std::string("$EmitorDef \"") + name + "\"\nShader \"wood\"\nMaxNum \"8\"\n";
            CBufferInputStream stream(text.data(), int(text.size()));
            if (!effect->Load(&stream))
                std::abort();
        }
        QuellarScriptContext::SetCompilerOptions(10, false);
        pool = CreateStaticBuffer(1 << 20, 0);
        context = new QuellarScriptContext(pool);
        context->SetVMErrorHandler(&quiet);
        // The script is the program's own: a failed load is its fault.
        if (!context->LoadScript("scripts/natives.c", true))
            std::abort();
        static const char* const names[] = {"hull", "material/fuzz", nullptr};
        qlr_test::CollWriter chassis;
        chassis.Box(0, 1, 64, 32, 8);
        geometry = manager->LoadGeometryData(CStr("models/car.xob"), chassis.bytes.data(),
                                             static_cast<uint>(chassis.bytes.size()), names, Vector3(0, 0, 0));
        if (!geometry)
            std::abort();
        model = new qlr_test::GeometryModel("models/car.xob", geometry);
        params = context->New("WheelParams", true, nullptr);
        contact = context->New("WheelContact", true, nullptr);
        if (!params || !contact)
            std::abort();
        const float wheel[] = {20.0f, 4.4f, 2.3f, 32.0f, 0.1f};
        for (uint i = 0; i < 5; ++i)
            params->GetIVariable(i)->SetFloat(wheel[i]);
        context->GetVariable("wp")->value.SetPtr(params);
        context->GetVariable("wc")->value.SetPtr(contact);
        // The context keeps part of its state in its pool, which the leak
        // check at exit does not read: everything goes before it runs.
        Current() = this;
        std::atexit([] {
            Setup* setup = Current();
            setup->context->GetVariable("wp")->value.SetPtr(nullptr);
            setup->context->GetVariable("wc")->value.SetPtr(nullptr);
            setup->params->Delete();
            setup->contact->Delete();
            delete setup->model;
            setup->geometry->Release();
            delete setup->context;
            // Material names lie in the pool.
            setup->effect->Release();
            delete setup->materials;
            delete setup->resources;
            delete setup->pool;
            SetEngineService(nullptr);
            delete setup->engine.widgets;
            setup->manager->Release();
            delete setup->fs;
        });
    }
    static Setup*& Current()
    {
        static Setup* current = nullptr;
        return current;
    }
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
};

// Reads the input.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_pData(data), m_iSize(size) {}
    bool More() const { return m_iAt < m_iSize; }
    uint8_t Byte() { return m_iAt < m_iSize ? m_pData[m_iAt++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<uint32_t>(Byte()) << (8 * i);
        return w;
    }
    int Int()
    {
        static const int special[] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 31, 32, 95, 96, -5, 255, 256,
                                      std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        const uint8_t pick = Byte();
        if (pick < sizeof special / sizeof special[0])
            return special[pick];
        return static_cast<int>(Word());
    }
    float Float()
    {
        static const float special[] = {0.0f, 1.0f, -1.0f, 0.5f, 32.0f, -64.0f, 1e30f, -1e30f,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity()};
        const uint8_t pick = Byte();
        if (pick < sizeof special / sizeof special[0])
            return special[pick];
        const uint32_t w = Word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }

private:
    const uint8_t* m_pData;
    size_t m_iSize;
    size_t m_iAt = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup();
    QuellarScriptContext* context = setup->context;

    // The fixture world: four entities of the script's class, the first
    // with a dynamic box body, the second with none, the third with a model
    // a vehicle can be built from, the fourth showing the particle effect; a
    // shape collection of this input's own.
    auto* world = new PlainWorld();
    world->SetCurrent();
    auto* physics = static_cast<BulletWorld*>(setup->manager->CreatePhysicsWorld(CStr("fuzz")));
    physics->InitWorld(world, false, AAB(0, 0, 0, 0, 0, 0));
    world->SetPhysics(physics);
    ShapeCollection* savedShapes = ShapeCollection::m_pCurrent;
    auto* shapes = new ShapeCollection();
    shapes->SetCurrent();
    Entity* entities[4];
    for (uint i = 0; i < 4; ++i) {
        entities[i] = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!entities[i])
            std::abort(); // made in the current world, which takes it
        entities[i]->SetOrigin(Vector3(64.0f * static_cast<float>(i + 1), 64.0f, 64.0f));
    }
    PhysicsGeomDef def;
    def.geometry = physics->CreateBoxGeom(Vector3(4, 4, 4));
    def.material = setup->material;
    physics->CreateDynamicBody(entities[0], Vector3(0, 0, 0), &def, 1, 2.0f, 0xFFFFFFFFu);
    entities[2]->SetObject(setup->model, nullptr);
    entities[3]->SetObject(setup->effect, "");

    const char* const entityNames[] = {"e0", "e1", "e2", "e3"};
    const char* const intNames[] = {"i0", "i1", "i2"};
    const char* const floatNames[] = {"f0", "f1", "f2"};
    const char* const vectorNames[] = {"v0", "v1", "v2"};
    const char* const handleNames[] = {"h0", "h1", "w0", "w1"};
    const char* const arrayNames[] = {"a2", "a4", "a7", "n2", "n4", "c7", "c20"};
    const uint arrayLengths[] = {2 * 3, 4 * 3, 7 * 3, 2, 4, 7, 20};
    for (uint i = 0; i < 4; ++i)
        context->GetVariable(entityNames[i])->value.SetPtr(static_cast<Instance*>(entities[i]));
    // One of each control the script's control calls name; they go with
    // the other widgets at the end.
    const char* const controlNames[] = {"c0", "c1", "c2", "c3", "c4"};
    const uint controlTypes[] = {271, 266, 264, 262, 269};
    for (uint i = 0; i < 5; ++i) {
        Widget* control = setup->engine.widgets->Create(controlTypes[i]);
        if (!control)
            std::abort();
        setup->engine.widgets->AddChild(control);
        context->GetVariable(controlNames[i])->value.SetPtr(static_cast<Instance*>(control));
    }

    Bytes in(data, size);
    for (int op = 0; op < 64 && in.More(); ++op) {
        const uint8_t kind = in.Byte();
        const uint8_t slot = in.Byte();
        switch (kind % 8) {
        case 0:
            context->GetVariable(intNames[slot % 3])->value.i = in.Int();
            break;
        case 1:
            context->GetVariable(floatNames[slot % 3])->value.f = in.Float();
            break;
        case 2: {
            auto* v = static_cast<Vector3*>(context->GetVariable(vectorNames[slot % 3])->value.p);
            v->x = in.Float();
            v->y = in.Float();
            v->z = in.Float();
            break;
        }
        case 3: {
            const uint8_t pick = in.Byte() % 5;
            context->GetVariable(entityNames[slot % 4])
                ->value.SetPtr(pick < 4 ? static_cast<Instance*>(entities[pick]) : nullptr);
            break;
        }
        case 4: {
            // A made-up handle: small, odd, or near a live object.
            const uint32_t w = in.Word();
            const uintptr_t base = (slot & 0x80) ? reinterpret_cast<uintptr_t>(entities[0]) : 0;
            context->GetVariable(handleNames[slot % 4])->value.SetPtr(reinterpret_cast<void*>(base + w));
            break;
        }
        case 5: {
            // Vectors and floats, or the ints of counts and indices.
            const uint which = slot % 7;
            void* values = context->GetVariable(arrayNames[which])->value.p;
            for (uint i = 0; i < arrayLengths[which]; ++i) {
                if (which == 3 || which == 4)
                    static_cast<int*>(values)[i] = in.Int();
                else
                    static_cast<float*>(values)[i] = in.Float();
            }
            break;
        }
        default:
            context->CallFunction(("F" + std::to_string(slot % NUM_CALLS)).c_str());
            break;
        }
    }

    context->CallFunction("Done");
    context->GetVariable("s0")->value.SetPtr(nullptr);
    // The widgets go with the input; the script's words stay, and name
    // nothing in the next one.
    while (Widget* top = setup->engine.widgets->GetFirstChild())
        top->DestroyWithChildren();
    for (Entity* e : entities) {
        if (e->GetPhysics())
            physics->DestroyBody(e);
        if (e->GetVObject() == setup->model)
            e->SetObject(nullptr, nullptr);
    }
    world->SetPhysics(nullptr);
    physics->Destroy();
    delete shapes;
    ShapeCollection::m_pCurrent = savedShapes;
    world->UnloadEntities();
    world->Release();
    BaseWorld::m_pCurrent = nullptr;
    // The meshes the script made and still holds: the entities that showed
    // them are gone, so the script's reference is the last.
    context->GetVariable("h1")->value.SetPtr(nullptr);
    std::vector<VObjectResource*> made;
    const Array<VObjectResource*>& objects = setup->resources->GetObjects();
    for (uint i = 0; i < objects.Count(); ++i)
        made.push_back(objects[i]);
    for (VObjectResource* object : made)
        object->Release(true);
    return 0;
}
