// The widget natives: widgets made one by one or from layout files, the
// mouse pointer and cursor, focus and active window, position, colour,
// visibility, texts, fonts, images, videos, render targets and list boxes;
// the methods of the script widget classes; and the widget an entity's
// visual object renders into. With them, the script classes "widget" and
// "ScriptedWidgetEventHandler", declared with the sizes of their native
// objects, and the widgets' script constants. The engine's script context
// declares the classes and constants and binds the natives through the
// declarers and the binder entered here when the library loads.
//
// A widget word from a script is looked up among the widget manager's live
// widgets before anything is done with it: a destroyed or made-up widget
// does nothing and gives the neutral result, as a widget of the wrong kind
// does. Where a widget must be given, null raises "NULL pointer to widget".
// Image indices are checked against the widget's images and texture
// coordinates against the array's declared length. Layout file names are
// taken through the file system's checked entry, so a script cannot leave
// the mounts.
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "input/qlr_inputdevice.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_panelwidget.h"
#include "widgets/qlr_progressbarwidget.h"
#include "widgets/qlr_scriptedwidgeteventhandler.h"
#include "widgets/qlr_scriptedwidgeteventhandlerclass.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_rttexturewidget.h"
#include "widgets/qlr_windowwidget.h"
#include "widgets/qlr_xcomboboxwidget.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;

namespace {

const char* const RTE_NullWidgetError = "NULL pointer to widget";

IWidgetManager* Manager()
{
    EngineService* engine = GetEngineService();
    return dynamic_cast<IWidgetManager*>(engine ? engine->GetWidgetManager() : nullptr);
}

InputDevice* Input()
{
    EngineService* engine = GetEngineService();
    InputDeviceService* service = engine ? engine->GetInputDevice() : nullptr;
    return service ? InputDevice::SafeCast(static_cast<BaseItem*>(service)) : nullptr;
}

// The live widget at the address, or null.
// (Only a live widget's address is read through: one that ended is no
// longer among them, and its memory is never another widget's.)
Widget* LiveWidget(const void* address)
{
    IWidgetManager* manager = address ? Manager() : nullptr;
    if (!manager || !manager->IsLive(address))
        return nullptr;
    return static_cast<Widget*>(static_cast<Instance*>(const_cast<void*>(address)));
}

// The live widget at the address when it is of kind T.
template <class T> T* LiveOf(const void* address)
{
    Widget* widget = LiveWidget(address);
    return widget && widget->HasType(T::TYPE_ID) ? static_cast<T*>(widget) : nullptr;
}

// The widget check: null raises the error; any other address gives the
// live widget there, or null.
Widget* CheckedWidget(const Instance* word)
{
    if (!word) {
        Error(RTE_NullWidgetError);
        return nullptr;
    }
    return LiveWidget(word);
}

template <class T> T* CheckedOf(const Instance* word)
{
    Widget* widget = CheckedWidget(word);
    return widget && widget->HasType(T::TYPE_ID) ? static_cast<T*>(widget) : nullptr;
}

// A widget argument that may be null: true with *out set (null for null),
// false for an address that names no live widget.
bool OptionalWidget(const Instance* word, Widget** out)
{
    *out = word ? LiveWidget(word) : nullptr;
    return !word || *out;
}

// A rectangle of the natives' integers.
Rect2D WidgetRectOf(int x, int y, int width, int height)
{
    Rect2D rect;
    rect.x = static_cast<float>(x);
    rect.y = static_cast<float>(y);
    rect.width = static_cast<float>(width);
    rect.height = static_cast<float>(height);
    return rect;
}

// --- making and finding widgets

Instance* Native_CreateWidget(int type, int x, int y, int width, int height, int flags, int colour, int sort)
{
    IWidgetManager* manager = Manager();
    if (!manager)
        return nullptr;
    return manager->CreateWidget(static_cast<uint>(type), nullptr, WidgetRectOf(x, y, width, height),
                                 static_cast<uint>(flags), static_cast<uint>(colour), sort);
}

Instance* Native_CreateWidgetEx(Instance* parent, int type, int x, int y, int width, int height, int flags,
                                int colour, int sort)
{
    IWidgetManager* manager = Manager();
    Widget* owner = nullptr;
    if (!manager || !OptionalWidget(parent, &owner))
        return nullptr;
    return manager->CreateWidget(static_cast<uint>(type), owner, WidgetRectOf(x, y, width, height),
                                 static_cast<uint>(flags), static_cast<uint>(colour), sort);
}

Instance* Native_CreateWidgets(const char* file, Instance* parent)
{
    IWidgetManager* manager = Manager();
    Widget* owner = nullptr;
    if (!manager || !OptionalWidget(parent, &owner))
        return nullptr;
    FileSystem* fs = GetFileSystem();
    VFile* opened = fs && file ? fs->OpenChecked(file, FILEMODE_READ) : nullptr;
    if (!opened) {
        LogSeamF(4, "Cannot open layout '%s'", file ? file : "");
        return nullptr;
    }
    CFileInputStream stream(opened, false);
    WidgetSource* layout = manager->LoadLayout(stream, nullptr);
    if (!layout) {
        LogSeamF(4, "Cannot load layout '%s'", file);
        return nullptr;
    }
    Widget* root = manager->CreateWidgets(layout, nullptr);
    if (root) {
        if (owner)
            owner->AddChild(root, true);
        else
            manager->AddChild(root);
    }
    layout->Release();
    return root;
}

Instance* Native_FindWidget(Instance* parent, const char* name)
{
    IWidgetManager* manager = Manager();
    Widget* owner = nullptr;
    if (!manager || !OptionalWidget(parent, &owner))
        return nullptr;
    return manager->FindWidget(owner, CStr(name));
}

Instance* Native_FindAnyWidget(Instance* root, const char* name)
{
    Widget* widget = CheckedWidget(root);
    return widget && name ? widget->FindAnyWidget(CStr(name)) : nullptr;
}

void Native_DestroyWidget(Instance* word)
{
    if (Widget* widget = LiveWidget(word))
        widget->DestroyWithChildren();
}

// --- the manager's pointer, cursor, focus and files

void Native_SetCursorWidget(Instance* word)
{
    IWidgetManager* manager = Manager();
    Widget* widget = nullptr;
    if (manager && OptionalWidget(word, &widget))
        manager->SetMousePointer(widget);
}

int Native_ShowCursorWidget(int show)
{
    IWidgetManager* manager = Manager();
    return manager && manager->ShowCursor(show != 0) ? 1 : 0;
}

void Native_ReportMouse(int x, int y, Instance* word)
{
    IWidgetManager* manager = Manager();
    InputDevice* input = Input();
    Widget* widget = nullptr;
    if (!manager || !input || !OptionalWidget(word, &widget))
        return;
    uint buttons[3];
    for (uint i = 0; i < 3; ++i)
        buttons[i] = input->GetMouseButton(i);
    float mx = 0.0f, my = 0.0f, wheel = 0.0f;
    input->GetMouseState(&mx, &my, &wheel);
    manager->ReportMouse(x, y, buttons, static_cast<int>(wheel), widget);
}

int Native_LoadWidgetImageSet(const char* name)
{
    IWidgetManager* manager = Manager();
    return manager && name && *name && manager->LoadImageSet(CStr(name)) ? 1 : 0;
}

void Native_LoadWidgetStyles(const char* name)
{
    if (IWidgetManager* manager = Manager())
        manager->LoadStyles(CStr(name));
}

int Native_SetActiveWindow(Instance* word, int flag)
{
    Widget* widget = CheckedWidget(word);
    IWidgetManager* manager = Manager();
    return widget && manager && manager->SetActiveWindow(widget, flag != 0) ? 1 : 0;
}

void Native_SetFocus(Instance* word)
{
    IWidgetManager* manager = Manager();
    Widget* widget = nullptr;
    if (manager && OptionalWidget(word, &widget))
        manager->SetFocus(widget, false);
}

Instance* Native_GetFocus()
{
    IWidgetManager* manager = Manager();
    return manager ? manager->GetFocus() : nullptr;
}

// The name only: the two words after it are not read. The font is the
// manager's, which keeps every font it loaded until it ends.
void Native_CreateFont(IVariable** args, Variable* result)
{
    IWidgetManager* manager = Manager();
    const char* name = args[0]->GetString();
    RenderFont* font = manager && name ? manager->GetFont(CStr(name), 0.0f) : nullptr;
    if (result)
        result->value.SetPtr(font);
}

// A word that is no font the manager gave changes nothing; none gives a
// text or console widget the manager's default font.
void Native_SetFont(Instance* word, IVariable font)
{
    Widget* widget = CheckedWidget(word);
    if (!widget)
        return;
    IWidgetManager* manager = Manager();
    auto* chosen = static_cast<RenderFont*>(font.p);
    if (chosen && (!manager || !manager->HasFont(chosen)))
        return;
    if (auto* text = TextWidget::SafeCast(widget))
        text->SetFont(chosen);
    else if (widget->HasType(ConsoleWidget::TYPE_ID))
        static_cast<ConsoleWidget*>(widget)->SetFont(chosen);
}

// --- one widget

int Native_SetWidgetEventHandler(Instance* word, Instance* handler)
{
    Widget* widget = CheckedWidget(word);
    if (!widget)
        return 0;
    if (!handler) {
        widget->SetHandler(nullptr);
        return 1;
    }
    // Only instances of the handler class (or a script class derived from
    // it) carry a handler part.
    ScriptContext* context = Context();
    VarType* type = context ? context->FindType("ScriptedWidgetEventHandler", false) : nullptr;
    if (!type || type->GetVType() != VT_CLASS || !handler->InstanceOf(static_cast<Class*>(type)))
        return 0;
    widget->SetHandler(static_cast<ScriptedWidgetEventHandler*>(handler));
    return 1;
}

void Native_SetWidgetPos(Instance* word, int x, int y, int width, int height)
{
    if (Widget* widget = CheckedWidget(word))
        widget->SetPos(WidgetRectOf(x, y, width, height), true);
}

void Native_SetWidgetColor(Instance* word, int colour)
{
    Widget* widget = LiveWidget(word);
    if (!widget)
        return;
    // The drawing reads the colour under the manager's mutex.
    IWidgetManager* manager = widget->GetManager();
    WidgetLock guard(manager ? &manager->GetMutex() : nullptr);
    widget->SetColor(static_cast<uint>(colour));
}

void Native_ShowWidget(Instance* word, int show)
{
    if (Widget* widget = LiveWidget(word))
        widget->Show(show != 0);
}

// The text of a kind that shows one; false for the others.
bool SetKindText(Widget* widget, const char* text)
{
    if (auto* shown = TextWidget::SafeCast(widget))
        shown->SetText(text);
    else if (auto* button = ButtonWidget::SafeCast(widget))
        button->SetText(CStr(text));
    else if (auto* check = CheckBoxWidget::SafeCast(widget))
        check->SetText(CStr(text));
    else if (auto* edit = EditBoxWidget::SafeCast(widget))
        edit->SetText(CStr(text));
    else
        return false;
    return true;
}

int Native_SetWidgetText(Instance* word, int line, const char* text)
{
    Widget* widget = CheckedWidget(word);
    if (!widget)
        return 0;
    if (auto* lines = MultilineTextWidget::SafeCast(widget))
        return line < 0 ? 0 : lines->SetText(uint(line), text);
    return SetKindText(widget, text) ? 1 : 0;
}

int Native_SetWidgetTextEx(Instance* word, int line, int mode, const char* text)
{
    Widget* widget = CheckedWidget(word);
    if (!widget)
        return 0;
    if (auto* lines = MultilineTextWidget::SafeCast(widget))
        return line < 0 ? 0 : lines->SetTextEx(uint(line), text, uint(mode), nullptr);
    if (auto* shown = TextWidget::SafeCast(widget))
        shown->SetTextEx(text, nullptr);
    else
        SetKindText(widget, text);
    return 0;
}

// --- kinds of widgets

int Native_PlayVideo(Instance* word, int command)
{
    VideoWidget* video = LiveOf<VideoWidget>(word);
    return video ? video->Play(command) : 0;
}

// Texture coordinates: the array must hold all of them.
void Native_SetWidgetUV(IVariable** args, Variable*)
{
    ImageWidget* image = LiveOf<ImageWidget>(args[0]->p);
    const Variable* declared = ParmDef(1);
    const auto* coordinates = static_cast<const float*>(args[1]->p);
    if (!image || !coordinates || !declared || declared->ArraySize() < ImageWidget::UV_FLOATS)
        return;
    image->SetUV(coordinates);
}

bool ImageIndex(int index)
{
    return static_cast<uint>(index) < ImageWidget::MAX_IMAGES;
}

int Native_LoadWidgetImage(Instance* word, int index, const char* file)
{
    ImageWidget* image = LiveOf<ImageWidget>(word);
    return image && ImageIndex(index) && image->LoadImageFile(static_cast<uint>(index), file) ? 1 : 0;
}

void Native_SetWidgetImage(Instance* word, int index)
{
    ImageWidget* image = LiveOf<ImageWidget>(word);
    if (image && ImageIndex(index))
        image->SetImage(static_cast<uint>(index));
}

// A null entity takes the world away; a camera outside the world's slots
// changes nothing.
void Native_SetWidgetWorld(Instance* word, Entity* entity, int camera)
{
    RenderTargetWidget* target = LiveOf<RenderTargetWidget>(word);
    if (!target || (entity && !CheckEntity(entity)))
        return;
    if (static_cast<uint>(camera) >= BaseWorld::NUM_CAMERAS)
        return;
    // The widget draws with the widget manager's default pipeline.
    target->SetWorld(entity ? entity->GetWorld() : nullptr, static_cast<uint>(camera), nullptr);
}

// --- list boxes

int Native_AddListboxItem(Instance* word, const char* text, int column)
{
    Widget* widget = CheckedWidget(word);
    if (!widget || !widget->HasType(TextListboxWidget::TYPE_ID))
        return -1;
    return static_cast<TextListboxWidget*>(widget)->_AddItem(text, nullptr, column);
}

void Native_ClearListboxItems(Instance* word)
{
    if (auto* list = CheckedOf<TextListboxWidget>(word))
        list->ClearItems();
}

int Native_GetListboxItemsCount(Instance* word)
{
    auto* list = CheckedOf<TextListboxWidget>(word);
    return list ? static_cast<int>(list->GetNumItems()) : 0;
}

int Native_GetSelectedListboxRow(Instance* word)
{
    auto* list = CheckedOf<TextListboxWidget>(word);
    return list ? list->GetSelectedRow() : -1;
}

void Native_SelectListboxRow(Instance* word, int row)
{
    if (auto* list = CheckedOf<TextListboxWidget>(word))
        list->SetSelected(static_cast<uint>(row), static_cast<uint>(list->GetSelectedColumn()));
}

// --- entities

// The entity's visual object renders into the widget when it is a
// render-target texture widget; any other widget (or none) takes that
// away. 1 when the widget was given.
int Native_SetGUIWidget(Entity* entity, IVariable, Instance* word)
{
    if (!CheckEntity(entity))
        return 0;
    Widget* widget = nullptr;
    if (!OptionalWidget(word, &widget))
        return 0;
    auto* texture = RTTextureWidget::SafeCast(widget);
    entity->SetRTTexture(texture);
    return texture ? 1 : 0;
}

// --- methods of the widget classes

// What a method gives when its widget is not there.
template <class R> void NeutralResult(Variable* result)
{
    if (!result)
        return;
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, float>) {
        result->value.SetFloat(0.0f);
    } else if constexpr (std::is_same_v<R, const char*>) {
        native::StoreTextResult(result, "");
    } else if constexpr (std::is_pointer_v<R>) {
        result->value.SetPtr(nullptr);
    } else {
        result->value.SetInt(0);
    }
}

// Calls the method on the live widget of kind T that the call is made on.
template <class T, class M, class R, class... A> struct WidgetMethodThunk {
    static void Call(const NativeCall& call, Instance* self, IVariable** args, Variable* result)
    {
        T* object = LiveOf<std::remove_const_t<T>>(self);
        if (!object) {
            NeutralResult<R>(result);
            return;
        }
        M method = call.Target<M>();
        native::Dispatch<R, A...>(
            [object, method](auto&&... a) -> R { return (object->*method)(std::forward<decltype(a)>(a)...); }, args,
            result, std::index_sequence_for<A...>{});
    }
};

template <class T, class R, class... A>
void LinkWidgetMethod(ScriptModule* module, const char* className, const char* methodName, R (T::*entry)(A...))
{
    using M = R (T::*)(A...);
    module->LinkNativeMethod(className, methodName,
                             NativeCall::Make(&WidgetMethodThunk<T, M, R, A...>::Call, entry),
                             native::SignatureOf<R, A...>());
}

template <class T, class R, class... A>
void LinkWidgetMethod(ScriptModule* module, const char* className, const char* methodName,
                      R (T::*entry)(A...) const)
{
    using M = R (T::*)(A...) const;
    module->LinkNativeMethod(className, methodName,
                             NativeCall::Make(&WidgetMethodThunk<const T, M, R, A...>::Call, entry),
                             native::SignatureOf<R, A...>());
}

// The two floats of a position or size into the two out parameters.
template <void (Widget::*Get)(float*, float*) const>
void Method_GetPair(const NativeCall&, Instance* self, IVariable** args, Variable*)
{
    Widget* widget = LiveWidget(self);
    if (!widget)
        return;
    float a = 0.0f, b = 0.0f;
    (widget->*Get)(&a, &b);
    if (IsWritable(ParmDef(0)))
        args[0]->SetFloat(a);
    if (IsWritable(ParmDef(1)))
        args[1]->SetFloat(b);
}

// The edit box's text, into the out parameter when the method declares
// one, else as its result.
void Method_EditBoxGetText(const NativeCall&, Instance* self, IVariable** args, Variable* result)
{
    auto* box = LiveOf<EditBoxWidget>(self);
    const String narrow = box ? box->_GetText() : String();
    const char* text = narrow.cstr() ? narrow.cstr() : "";
    if (const Variable* declared = ParmDef(0)) {
        if (IsWritable(declared) && declared->kind == VT_STRING && !declared->IsPtr())
            StoreText(args[0], text);
    } else if (result) {
        native::StoreTextResult(result, text);
    }
}

// "SetTransform": a 4x3 matrix (three axes, then the translation) of twelve
// floats; fewer raise "Wrong parameter value".
void Method_SetTransform(const NativeCall&, Instance* self, IVariable** args, Variable*)
{
    const Variable* declared = ParmDef(0);
    const auto* values = static_cast<const float*>(args[0]->p);
    if (!values || !declared || declared->ArraySize() < 12) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    Widget* widget = LiveWidget(self);
    if (!widget)
        return;
    Matrix43 matrix;
    std::memcpy(&matrix, values, sizeof(float) * 12);
    widget->SetTransform(matrix);
}

template <class T> void LinkRangeMethods(ScriptModule* module, const char* className)
{
    LinkWidgetMethod(module, className, "GetMin", &T::GetMin);
    LinkWidgetMethod(module, className, "GetMax", &T::GetMax);
    LinkWidgetMethod(module, className, "GetCurrent", &T::GetCurrent);
    LinkWidgetMethod(module, className, "SetCurrent", &T::SetCurrent);
}

void BindWidgetNatives(QuellarScriptContext* context)
{
    BindTyped(context, "CreateWidget", Native_CreateWidget);
    BindTyped(context, "CreateWidgetEx", Native_CreateWidgetEx);
    BindTyped(context, "CreateWidgets", Native_CreateWidgets);
    BindTyped(context, "SetCursorWidget", Native_SetCursorWidget);
    BindTyped(context, "ShowCursorWidget", Native_ShowCursorWidget);
    BindTyped(context, "ReportMouse", Native_ReportMouse);
    BindTyped(context, "LoadWidgetImageSet", Native_LoadWidgetImageSet);
    BindTyped(context, "LoadWidgetStyles", Native_LoadWidgetStyles);
    BindTyped(context, "FindWidget", Native_FindWidget);
    BindTyped(context, "FindAnyWidget", Native_FindAnyWidget);
    BindTyped(context, "SetWidgetEventHandler", Native_SetWidgetEventHandler);
    BindTyped(context, "PlayVideo", Native_PlayVideo);
    BindTyped(context, "SetWidgetPos", Native_SetWidgetPos);
    BindRaw(context, "SetWidgetUV", Native_SetWidgetUV, VoidResult, {InstanceArg, FloatsArg});
    BindTyped(context, "DestroyWidget", Native_DestroyWidget);
    BindTyped(context, "SetWidgetColor", Native_SetWidgetColor);
    BindTyped(context, "ShowWidget", Native_ShowWidget);
    BindTyped(context, "LoadWidgetImage", Native_LoadWidgetImage);
    BindTyped(context, "SetWidgetImage", Native_SetWidgetImage);
    BindTyped(context, "SetWidgetWorld", Native_SetWidgetWorld);
    BindTyped(context, "SetWidgetText", Native_SetWidgetText);
    BindTyped(context, "SetWidgetTextEx", Native_SetWidgetTextEx);
    BindTyped(context, "SetActiveWindow", Native_SetActiveWindow);
    BindTyped(context, "SetFocus", Native_SetFocus);
    BindTyped(context, "GetFocus", Native_GetFocus);
    BindRaw(context, "CreateFont", Native_CreateFont, HandleArg, {StringArg, AnyArg, AnyArg});
    BindTyped(context, "SetFont", Native_SetFont);
    BindTyped(context, "AddListboxItem", Native_AddListboxItem);
    BindTyped(context, "ClearListboxItems", Native_ClearListboxItems);
    BindTyped(context, "GetListboxItemsCount", Native_GetListboxItemsCount);
    BindTyped(context, "GetSelectedListboxRow", Native_GetSelectedListboxRow);
    BindTyped(context, "SelectListboxRow", Native_SelectListboxRow);
    BindTyped(context, "SetGUIWidget", Native_SetGUIWidget);

    LinkWidgetMethod(context, "TextWidget", "SetTextOffset", &TextWidget::SetTextOffset);
    LinkWidgetMethod(context, "TextWidget", "SetTextSpacing", &TextWidget::SetTextSpacing);

    LinkWidgetMethod(context, "widget", "GetName", &Widget::_GetName);
    LinkWidgetMethod(context, "widget", "GetTypeName", &Widget::_GetTypeName);
    LinkWidgetMethod(context, "widget", "GetTypeID", &Widget::_GetTypeID);
    LinkWidgetMethod(context, "widget", "Show", &Widget::_Show);
    LinkWidgetMethod(context, "widget", "Enable", &Widget::_Enable);
    LinkWidgetMethod(context, "widget", "GetFlags", &Widget::_GetFlags);
    LinkWidgetMethod(context, "widget", "SetFlags", &Widget::_SetFlags);
    LinkWidgetMethod(context, "widget", "ClearFlags", &Widget::ClearFlags);
    LinkWidgetMethod(context, "widget", "IsControlClass", &Widget::_IsControlClass);
    LinkWidgetMethod(context, "widget", "GetStyleName", &Widget::_GetStyleName);
    LinkWidgetMethod(context, "widget", "GetUserID", &Widget::GetUserID);
    natives::BindRawMethod(context, "widget", "GetPos", &Method_GetPair<&Widget::_GetPos>, VoidResult,
                           {FloatArg, FloatArg});
    natives::BindRawMethod(context, "widget", "GetSize", &Method_GetPair<&Widget::_GetSize>, VoidResult,
                           {FloatArg, FloatArg});
    natives::BindRawMethod(context, "widget", "GetScreenPos", &Method_GetPair<&Widget::_GetScreenPos>, VoidResult,
                           {FloatArg, FloatArg});
    natives::BindRawMethod(context, "widget", "GetScreenSize", &Method_GetPair<&Widget::_GetScreenSize>,
                           VoidResult, {FloatArg, FloatArg});
    natives::BindRawMethod(context, "widget", "SetTransform", &Method_SetTransform, VoidResult, {FloatsArg});
    LinkWidgetMethod(context, "widget", "IsVisible", &Widget::_IsVisible);
    LinkWidgetMethod(context, "widget", "IsVisibleHierarchy", &Widget::_IsVisibleHierarchy);
    LinkWidgetMethod(context, "widget", "SetPos", &Widget::_SetPos);
    LinkWidgetMethod(context, "widget", "SetSize", &Widget::_SetSize);
    LinkWidgetMethod(context, "widget", "SetColor", &Widget::SetColor);

    LinkWidgetMethod(context, "BaseListboxWidget", "ClearItems", &BaseListboxWidget::_ClearItems);
    LinkWidgetMethod(context, "BaseListboxWidget", "GetNumItems", &BaseListboxWidget::_GetNumItems);
    LinkWidgetMethod(context, "BaseListboxWidget", "SelectRow", &BaseListboxWidget::_SelectRow);
    LinkWidgetMethod(context, "BaseListboxWidget", "GetSelectedRow", &BaseListboxWidget::GetSelectedRow);

    LinkWidgetMethod(context, "TextListboxWidget", "AddItem", &TextListboxWidget::_AddItem);
    LinkWidgetMethod(context, "TextListboxWidget", "GetItemData", &TextListboxWidget::_GetItemData);

    LinkWidgetMethod(context, "XComboBoxWidget", "AddItem", &XComboBoxWidget::_AddItem);
    LinkWidgetMethod(context, "XComboBoxWidget", "ClearAll", &XComboBoxWidget::ClearAll);
    LinkWidgetMethod(context, "XComboBoxWidget", "SetItem", &XComboBoxWidget::_SetItem);
    LinkWidgetMethod(context, "XComboBoxWidget", "RemoveItem", &XComboBoxWidget::RemoveItem);
    LinkWidgetMethod(context, "XComboBoxWidget", "GetNumItems", &XComboBoxWidget::GetNumItems);
    LinkWidgetMethod(context, "XComboBoxWidget", "SetCurrentItem", &XComboBoxWidget::SetCurrentItem);
    LinkWidgetMethod(context, "XComboBoxWidget", "GetCurrentItem", &XComboBoxWidget::GetCurrentItem);

    LinkRangeMethods<SliderWidget>(context, "SliderWidget");
    LinkRangeMethods<SimpleProgressBarWidget>(context, "SimpleProgressBarWidget");

    LinkWidgetMethod(context, "EditBoxWidget", "SetText", &EditBoxWidget::_SetText);
    natives::BindRawMethod(context, "EditBoxWidget", "GetText", &Method_EditBoxGetText, VoidResult, {StringArg});
    natives::BindRawMethod(context, "EditBoxWidget", "GetText", &Method_EditBoxGetText, StringArg, {});

    LinkWidgetMethod(context, "CheckBoxWidget", "IsChecked", &CheckBoxWidget::_IsChecked);
    LinkWidgetMethod(context, "CheckBoxWidget", "SetChecked", &CheckBoxWidget::SetChecked_);
    LinkWidgetMethod(context, "CheckBoxWidget", "SetText", &CheckBoxWidget::_SetText);

    LinkWidgetMethod(context, "ButtonWidget", "SetText", &ButtonWidget::_SetText);
    LinkWidgetMethod(context, "ButtonWidget", "SetTextOffset", &ButtonWidget::SetTextOffset);
    LinkWidgetMethod(context, "ButtonWidget", "SetHorizontalAlignment", &ButtonWidget::_SetHorizontalAlignment);
    LinkWidgetMethod(context, "ButtonWidget", "SetVerticalAlignment", &ButtonWidget::_SetVerticalAlignment);
    LinkWidgetMethod(context, "ButtonWidget", "SetState", &ButtonWidget::_SetState);
    LinkWidgetMethod(context, "ButtonWidget", "GetState", &ButtonWidget::_GetState);
}

struct WidgetConstant {
    const char* name;
    uint value;
};

// The widgets' script constants in their order of declaration: the type ids
// (the multiline text widget has none; the kinds still standing in give
// theirs as numbers), the flags (three pairs share a bit: what it means
// depends on the widget), the caption alignments and the video commands.
const WidgetConstant kWidgetConstants[] = {
    {"WidgetTypeID", WIDGETTYPE_WIDGET},
    {"TextWidgetTypeID", WIDGETTYPE_TEXTWIDGET},
    {"RenderTargetWidgetTypeID", WIDGETTYPE_RENDERTARGETWIDGET},
    {"ImageWidgetTypeID", WIDGETTYPE_IMAGEWIDGET},
    {"ConsoleWidgetTypeID", WIDGETTYPE_CONSOLEWIDGET},
    {"VideoWidgetTypeID", WIDGETTYPE_VIDEOWIDGET},
    {"RTTextureWidgetTypeID", WIDGETTYPE_RTTEXTUREWIDGET},
    {"FrameWidgetTypeID", WIDGETTYPE_FRAMEWIDGET},
    {"PanelWidgetTypeID", PanelWidget::TYPE_ID},
    {"ButtonWidgetTypeID", ButtonWidget::TYPE_ID},
    {"CheckBoxWidgetTypeID", CheckBoxWidget::TYPE_ID},
    {"WindowWidgetTypeID", WindowWidget::TYPE_ID},
    {"ComboBoxWidgetTypeID", 263},
    {"SimpleProgressBarWidgetTypeID", SimpleProgressBarWidget::TYPE_ID},
    {"ProgressBarWidgetTypeID", ProgressBarWidget::TYPE_ID},
    {"SliderWidgetTypeID", SliderWidget::TYPE_ID},
    {"BaseListboxWidgetTypeID", 267},
    {"TextListboxWidgetTypeID", 269},
    {"GenericListboxWidgetTypeID", 270},
    {"XComboBoxWidgetTypeID", XComboBoxWidget::TYPE_ID},
    {"EditBoxWidgetTypeID", EditBoxWidget::TYPE_ID},
    {"WF_SOURCEALPHA", WF_SOURCEALPHA},
    {"WF_BLEND", WF_BLEND},
    {"WF_ADDITIVE", WF_ADDITIVE},
    {"WF_VISIBLE", WF_VISIBLE},
    {"WF_NOWRAP", WF_NOWRAP},
    {"WF_CENTER", TextWidget::WF_CENTER},
    {"WF_VCENTER", TextWidget::WF_VCENTER},
    {"WF_EXACTPOS", WF_EXACTPOS},
    {"WF_EXACTSIZE", WF_EXACTSIZE},
    {"WF_NOFILTER", WF_NOFILTER},
    {"WF_RALIGN", TextWidget::WF_RALIGN},
    {"WF_STRETCH", WF_STRETCH},
    {"WF_FLIPU", WF_FLIPU},
    {"WF_FLIPV", WF_FLIPV},
    {"WF_CUSTOMUV", WF_CUSTOMUV},
    {"WF_IGNOREPOINTER", WF_IGNOREPOINTER},
    {"WF_DISABLED", WF_DISABLED},
    {"WF_NOFOCUS", WF_NOFOCUS},
    {"ALIGN_CENTER", ALIGN_CENTER},
    {"ALIGN_LEFT", ALIGN_LEFT},
    {"ALIGN_RIGHT", ALIGN_RIGHT},
    {"ALIGN_TOP", ALIGN_TOP},
    {"ALIGN_BOTTOM", ALIGN_BOTTOM},
    {"VP_PLAY", VP_PLAY},
    {"VP_STOP", VP_STOP},
    {"VP_REWIND", VP_REWIND},
    {"VP_POSITION", VP_POSITION},
    {"VP_REPEAT", VP_REPEAT},
    {"VP_ISPLAYING", VP_ISPLAYING},
};

// Declared by the engine's script context where its order of constants has
// them, so the globals keep the places scripts were compiled against.
void DeclareWidgetConstants(QuellarScriptContext* context)
{
    for (const WidgetConstant& c : kWidgetConstants)
        context->DeclareIntConstant(c.name, static_cast<int>(c.value));
}

// The script classes of the widgets, declared with the engine's root
// classes; the class "widget" is the one new widgets are instances of.
void DeclareWidgetClasses(QuellarScriptContext* context)
{
    if (!context->FindType("ScriptedWidgetEventHandler", false)) {
        auto* handlerClass = new ScriptedWidgetEventHandlerClass(context, "ScriptedWidgetEventHandler", nullptr);
        if (handlerClass && !context->AddClass(handlerClass, CF_OPEN))
            delete handlerClass;
    }
    if (!context->FindType("widget", false)) {
        auto* widgetClass = new Class(context, "widget", static_cast<uint>(sizeof(Widget)), nullptr);
        if (widgetClass && context->AddClass(widgetClass, CF_OPEN))
            Widget::m_pClassPtr = widgetClass;
        else
            delete widgetClass;
    }
}

void ForgetWidgetClasses(QuellarScriptContext* context)
{
    if (Widget::m_pClassPtr && Widget::m_pClassPtr->GetModule() == context)
        Widget::m_pClassPtr = nullptr;
}

// Entered when the library loads: every declaration of the engine's API
// declares the classes and the constants, every load of the context's
// scripts binds the natives.
[[maybe_unused]] const bool g_bWidgetNativesEntered = [] {
    QuellarScriptContext::AddClassDeclarer(DeclareWidgetClasses, ForgetWidgetClasses);
    QuellarScriptContext::AddConstantDeclarer(DeclareWidgetConstants);
    QuellarScriptContext::AddNativeBinder(BindWidgetNatives);
    return true;
}();

} // namespace

} // namespace qlr
