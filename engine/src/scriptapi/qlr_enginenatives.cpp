// The engine's natives of output, files, text parsing, scripts, input,
// sound, screenshots, video and the diagnostic menu. Files, directory
// searches and parsers reach the scripts as ids of the context's handle
// table; every file name a script gives goes through the file system's
// checked entry.
#include <cstdio>
#include <cstring>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "core/qlr_timer.h"
#include "files/qlr_findfileflags.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_tparser.h"
#include "input/qlr_inputdevice.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_resources.h"
#include "plat_shell.h"
#include "render/qlr_renderer.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptthread.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_quellarscript.h"

namespace qlr {

using namespace scriptlib;

namespace {

QuellarScriptContext* Engine()
{
    return static_cast<QuellarScriptContext*>(ScriptContext::m_pCurrent);
}

ScriptHandleTable* Handles()
{
    QuellarScriptContext* context = Engine();
    return context ? &context->GetHandles() : nullptr;
}

// The object an id names, or null.
template <class T> T* Handle(ScriptHandleTable::Kind kind, const IVariable* word)
{
    ScriptHandleTable* handles = Handles();
    return handles ? static_cast<T*>(handles->Find(kind, static_cast<uint>(word->i))) : nullptr;
}

void PutHandle(Variable* result, uint id)
{
    if (result)
        result->value.SetInt(static_cast<int>(id));
}

void PutInt(Variable* result, int value)
{
    if (result)
        result->value.SetInt(value);
}

// The file system's verdict on a script's file name; no file system, no
// name.
bool CheckedName(const char* name, uint mode)
{
    FileSystem* fs = GetFileSystem();
    return fs && name && fs->CheckName(name, mode);
}

InputDevice* Input()
{
    EngineService* engine = GetEngineService();
    InputDeviceService* service = engine ? engine->GetInputDevice() : nullptr;
    return service ? InputDevice::SafeCast(static_cast<BaseItem*>(service)) : nullptr;
}

SoundSystemService* Sound()
{
    EngineService* engine = GetEngineService();
    Module* module = engine ? engine->GetSoundSystem() : nullptr;
    return module ? SoundSystemService::SafeCast(static_cast<BaseItem*>(module)) : nullptr;
}

bool EngineObjectArg(const Variable* v)
{
    return v && !v->IsPtr() && IsHandleKind(v->kind);
}

// --- output, errors and scripts

ScriptModule* Native_LoadScript(ScriptModule* parent, const char* file, IVariable)
{
    QuellarScriptContext* context = Engine();
    if (!context || !CheckedName(file, FILEMODE_READ))
        return nullptr;
    ScriptModule* module = context->CreateModule(file, parent, 0x40000);
    if (!module)
        return nullptr;
    if (!context->CompileModule(file, module, true)) {
        module->Release();
        return nullptr;
    }
    return module;
}

void Native_DumpStack(IVariable**, Variable*)
{
    if (QuellarScriptContext* context = Engine())
        context->DumpStack();
}

// The declared argument index with the value the call passes.
bool ArgumentValue(IVariable** args, uint index, Variable* out)
{
    const Variable* declared = ParmDef(index);
    if (!declared)
        return false;
    *out = *declared;
    out->value = *args[index];
    return true;
}

// Hands the text to the message receiver of the module whose script
// function made the call; false when that module has none.
bool DeliverToCallingModule(const char* text, bool flagged)
{
    QuellarScriptContext* context = Engine();
    const ScriptThread* thread = context ? context->GetCurrThread() : nullptr;
    if (!thread || thread->GetStackPos() < 1)
        return false;
    const Funct* caller = thread->GetStack(thread->GetStackPos())->function;
    const ScriptModule* module = caller ? caller->GetModule() : nullptr;
    return module && module->DeliverMessage({text, flagged});
}

void Native_Print(IVariable** args, Variable*)
{
    Variable value;
    if (!ArgumentValue(args, 0, &value))
        return;
    char text[4096];
    FormatScriptValue(&value, text, sizeof text, false);
    if (!DeliverToCallingModule(text, false))
        LogSeamText(0, text);
}

void Native_DPrint(IVariable** args, Variable*)
{
    const char* text = args[0]->GetString();
    if (DeliverToCallingModule(text ? text : "", true))
        return;
    LogSeamText(1, text ? text : "");
    char path[4096];
    if (plat::GetExecutablePath(path, sizeof path) && std::strstr(path, "Dornloft"))
        return;
    if (QuellarScriptContext* context = Engine())
        context->DumpStack();
}

void Native_Error2(const char* a, const char* b)
{
    // As text, however long: a '%' in it is no format.
    String message(a ? a : "");
    message += "\n";
    message += b ? b : "";
    LogSeamFatal(message.cstr());
}

void Native_vtoa(IVariable** args, Variable* result)
{
    const auto* item = static_cast<const BaseItem*>(args[0]->p);
    native::StoreTextResult(result, item ? item->GetTypeName() : nullptr);
}

// --- files and directory search

void Native_OpenFile(IVariable** args, Variable* result)
{
    PutHandle(result, 0);
    FileSystem* fs = GetFileSystem();
    ScriptHandleTable* handles = Handles();
    const char* name = args[0]->GetString();
    const uint mode = static_cast<uint>(args[1]->i);
    if (!fs || !handles || !name)
        return;
    VFile* file = fs->OpenChecked(name, mode);
    if (!file)
        return;
    const uint id = handles->Add(ScriptHandleTable::FILE, file);
    if (!id) {
        file->Close();
        return;
    }
    PutHandle(result, id);
}

// Where ReadFile may write and how many bytes the argument holds.
void* WritableBuffer(IVariable* word, uint index, uint* capacity)
{
    *capacity = 0;
    const Variable* declared = ParmDef(index);
    if (!declared || !word->p)
        return nullptr;
    if (declared->IsPtr()) {
        *capacity = declared->StorageBytes();
        return word->p;
    }
    if (declared->kind == VT_STRING) {
        // A text of the script's own (never a shared literal), its
        // terminator kept.
        ScriptContext* context = Context();
        char* text = static_cast<char*>(word->p);
        if (text == context->GetEmptyString() || context->IsStatic(text))
            return nullptr;
        const uint size = ScriptContext::MemSize(text);
        *capacity = size ? size - 1 : 0;
        return text;
    }
    return nullptr;
}

void Native_ReadFile(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    VFile* file = Handle<VFile>(ScriptHandleTable::FILE, args[0]);
    uint capacity = 0;
    void* buffer = WritableBuffer(args[1], 1, &capacity);
    const int size = args[2]->i;
    if (!file || !buffer || size <= 0)
        return;
    const int count = static_cast<uint>(size) > capacity ? static_cast<int>(capacity) : size;
    const int n = count > 0 ? file->Read(buffer, count) : 0;
    const Variable* declared = ParmDef(1);
    if (declared && declared->kind == VT_STRING && !declared->IsPtr())
        static_cast<char*>(buffer)[n > 0 ? n : 0] = 0;
    PutInt(result, n > 0 ? n : 0);
}

void Native_CloseFile(IVariable** args, Variable*)
{
    ScriptHandleTable* handles = Handles();
    if (auto* file = handles ? static_cast<VFile*>(handles->Remove(ScriptHandleTable::FILE, args[0]->i)) : nullptr)
        file->Close();
}

// The text "FPrint" writes for the declared kind of its value.
void WriteValue(VFile* file, const Variable* declared, const IVariable& value)
{
    char text[96];
    int n = 0;
    const char* out = text;
    switch (declared->kind) {
    case VT_INT:
        n = std::snprintf(text, sizeof text, "%d", value.i);
        break;
    case VT_FLOAT:
        n = std::snprintf(text, sizeof text, "%g", static_cast<double>(value.f));
        break;
    case VT_VECTOR: {
        const auto* v = static_cast<const float*>(value.p);
        if (v)
            n = std::snprintf(text, sizeof text, "%g %g %g", static_cast<double>(v[0]), static_cast<double>(v[1]),
                              static_cast<double>(v[2]));
        break;
    }
    case VT_STRING:
        out = value.GetString() ? value.GetString() : "";
        n = static_cast<int>(qlr::strlen(out));
        break;
    default:
        n = std::snprintf(text, sizeof text, "%x", static_cast<uint>(value.w));
        break;
    }
    if (n > 0)
        file->Write(out, n);
}

void Native_FPrint(IVariable** args, Variable*)
{
    VFile* file = Handle<VFile>(ScriptHandleTable::FILE, args[0]);
    const Variable* declared = ParmDef(1);
    if (file && declared)
        WriteValue(file, declared, *args[1]);
}

void Native_FPrintln(IVariable** args, Variable*)
{
    VFile* file = Handle<VFile>(ScriptHandleTable::FILE, args[0]);
    const Variable* declared = ParmDef(1);
    if (!file || !declared)
        return;
    WriteValue(file, declared, *args[1]);
    file->Write("\n", 1);
}

void Native_FGets(IVariable** args, Variable* result)
{
    PutInt(result, -1);
    VFile* file = Handle<VFile>(ScriptHandleTable::FILE, args[0]);
    if (!file)
        return;
    static constexpr int kLine = 65536;
    auto* buffer = static_cast<char*>(MemoryManager::Alloc(kLine + 1));
    if (!buffer)
        return;
    // One line with its line end, or what is left of the file when its
    // last line has none; nothing read is a failure.
    int length = 0;
    while (length < kLine && file->Read(buffer + length, 1) == 1) {
        if (buffer[length++] == '\n')
            break;
    }
    if (length == 0)
        length = -1;
    if (length >= 0) {
        auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
        if (length >= 2 && isEnd(buffer[length - 2]))
            length -= 2;
        else if (length >= 1 && isEnd(buffer[length - 1]))
            length -= 1;
        if (StoreText(args[1], buffer, static_cast<uint>(length)))
            PutInt(result, length);
    }
    MemoryManager::Free(buffer);
}

// "FILEATTR_" bits of a description.
int Attributes(const SFileDescription& description)
{
    if (description.attributes == FILEATTR_INVALID)
        return -1;
    return static_cast<int>(description.attributes & (FILEATTR_DIRECTORY | FILEATTR_HIDDEN | FILEATTR_READONLY));
}

void Native_FindFile(IVariable** args, Variable* result)
{
    PutHandle(result, 0);
    FileSystem* fs = GetFileSystem();
    ScriptHandleTable* handles = Handles();
    const char* pattern = args[0]->GetString();
    if (!fs || !handles || !CheckedName(pattern, FILEMODE_READ))
        return;
    SFileDescription description;
    // A script's search always answers sizes and read-only marks.
    VFindFile* search = fs->FindFile(pattern, description, static_cast<uint>(args[3]->i) & ~FINDFILE_NAMES_ONLY);
    if (!search)
        return;
    const uint id = handles->Add(ScriptHandleTable::SEARCH, search);
    if (!id) {
        delete search;
        return;
    }
    StoreText(args[1], description.name);
    args[2]->SetInt(Attributes(description));
    PutHandle(result, id);
}

void Native_FindNextFile(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    VFindFile* search = Handle<VFindFile>(ScriptHandleTable::SEARCH, args[0]);
    SFileDescription description;
    if (!search || !search->GetNext(description))
        return;
    StoreText(args[1], description.name);
    args[2]->SetInt(Attributes(description));
    PutInt(result, 1);
}

void Native_CloseFindFile(IVariable** args, Variable*)
{
    ScriptHandleTable* handles = Handles();
    delete (handles ? static_cast<VFindFile*>(handles->Remove(ScriptHandleTable::SEARCH, args[0]->i)) : nullptr);
}

// --- text parsing

void Native_BeginParse(IVariable** args, Variable* result)
{
    PutHandle(result, 0);
    ScriptHandleTable* handles = Handles();
    const char* file = args[0]->GetString();
    if (!handles || !CheckedName(file, FILEMODE_READ))
        return;
    auto* parser = new EParser();
    if (!parser)
        return;
    if (parser->Parse(CStr(file), true) != PE_OK) {
        delete parser;
        return;
    }
    const uint id = handles->Add(ScriptHandleTable::PARSER, parser);
    if (!id) {
        delete parser;
        return;
    }
    PutHandle(result, id);
}

void Native_ParseLine(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    auto* parser = Handle<CParser>(ScriptHandleTable::PARSER, args[0]);
    const int line = args[1]->i;
    if (!parser || line < 0 || line >= parser->GetNumLines())
        return;
    parser->BeginLine(line);
    TLine* record = parser->GetLine(line);
    const Variable* declared = ParmDef(2);
    const uint capacity =
        declared && declared->IsPtr() && declared->kind == VT_STRING && args[2]->p ? declared->ArraySize() : 0;
    auto* elements = static_cast<IVariable*>(args[2]->p);
    for (uint i = 0; i < record->numTokens && i < capacity; ++i) {
        const TToken* token = parser->GetToken(record, static_cast<int>(i));
        if (!StoreText(&elements[i], token && token->text ? token->text : "",
                       token && token->text ? qlr::strlen(token->text) : 0)) {
            Error("Out of memory!");
            break;
        }
    }
    PutInt(result, record->numTokens);
}

void Native_EndParse(IVariable** args, Variable*)
{
    ScriptHandleTable* handles = Handles();
    delete (handles ? static_cast<CParser*>(handles->Remove(ScriptHandleTable::PARSER, args[0]->i)) : nullptr);
}

// --- input

int Native_KeyState(int key)
{
    InputDevice* input = Input();
    return input && input->KeyState(static_cast<uint>(key), false) ? 1 : 0;
}

int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

int Native_MouseState(int code)
{
    InputDevice* input = Input();
    if (!input)
        return 0;
    switch (code) {
    case 1:
    case 2:
    case 3:
        return static_cast<int>(input->GetMouseButton(static_cast<uint>(code - 1)));
    case 4:
    case 5: {
        float x = 0.0f, y = 0.0f, wheel = 0.0f;
        input->GetMouseState(&x, &y, &wheel);
        return TruncateToInt(code == 4 ? x : y);
    }
    default:
        return 0;
    }
}

void Native_GetMousePos(IVariable** args, Variable*)
{
    EngineService* engine = GetEngineService();
    WidgetManagerService* widgets = engine ? engine->GetWidgetManager() : nullptr;
    if (!widgets)
        return;
    int x = 0, y = 0;
    widgets->GetLastMousePos(&x, &y);
    args[0]->SetInt(x);
    args[1]->SetInt(y);
}

void Native_ClearKey(int key)
{
    if (InputDevice* input = Input())
        input->KeyClear(static_cast<uint>(key));
}

int Native_ResetInputDevice()
{
    if (InputDevice* input = Input())
        input->Reset(7);
    return 0;
}

// --- sound handles

int Native_SetSoundVolume(void* sound, float volume)
{
    SoundSystemService* system = Sound();
    return system && system->SetVolume(sound, volume) ? 1 : 0;
}

int Native_SetSoundFrequency(void* sound, int frequency)
{
    SoundSystemService* system = Sound();
    return system && system->SetFrequency(sound, frequency) ? 1 : 0;
}

float Native_GetSoundLength(void* sound)
{
    SoundSystemService* system = Sound();
    return system ? system->GetLength(sound) : 0.0f;
}

float Native_GetSoundPosition(void* sound)
{
    SoundSystemService* system = Sound();
    return system ? system->GetPosition(sound) : 0.0f;
}

int Native_EndSound(void* sound)
{
    SoundSystemService* system = Sound();
    return system && system->EndSound(sound) ? 1 : 0;
}

// --- time, screenshots and video

int Native_TickCount(int start)
{
    const uint64 now = Timer::GetTicks();
    return static_cast<int>(static_cast<uint>(now - static_cast<uint64>(static_cast<uint>(start))));
}

void Native_MakeScreenshot(const char* name)
{
    FileSystem* fs = GetFileSystem();
    Renderer* renderer = g_pRender;
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!fs || !name)
        return;
    // Written into the profile or the saves only.
    VFile* file = fs->OpenChecked(name, FILEMODE_CREATE);
    if (!file)
        return;
    namespace gfx = plat::gfx9;
    gfx::Surface* back = nullptr;
    gfx::Surface* copy = nullptr;
    if (device && device->GetBackBuffer(0, 0, gfx::BACKBUFFER_TYPE_MONO, &back) == gfx::OK && back &&
        device->CreateOffscreenPlainSurface(back->GetWidth(), back->GetHeight(), back->GetFormat(),
                                            gfx::POOL_SYSTEMMEM, &copy, nullptr) == gfx::OK &&
        copy && device->GetRenderTargetData(back, copy) == gfx::OK) {
        gfx::LockedRect locked{};
        if (copy->LockRect(&locked, nullptr, gfx::LOCK_READONLY) == gfx::OK) {
            const uint width = copy->GetWidth();
            const uint height = copy->GetHeight();
            uchar header[18] = {};
            header[2] = 2; // true colour, uncompressed
            header[12] = static_cast<uchar>(width);
            header[13] = static_cast<uchar>(width >> 8);
            header[14] = static_cast<uchar>(height);
            header[15] = static_cast<uchar>(height >> 8);
            header[16] = 32;
            header[17] = 32; // origin top left
            file->Write(header, sizeof header);
            const uint64 bytes = static_cast<uint64>(static_cast<uint>(locked.pitch)) * height;
            if (bytes <= 0x7FFFFFFF)
                file->Write(locked.bits, static_cast<int>(bytes));
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    if (back)
        back->Release();
    file->Close();
}

void Native_StartVideo(const char* name)
{
    EngineService* engine = GetEngineService();
    if (!engine || IsRecordingVideo())
        return;
    // A named file lies in the profile or the saves; without a name the
    // engine picks one in the profile.
    if (name && *name && !CheckedName(name, FILEMODE_CREATE))
        return;
    if (engine->OpenVideo(nullptr, CStr(name)))
        SetRecordingVideo(true);
}

void Native_StopVideo()
{
    EngineService* engine = GetEngineService();
    if (!engine || !IsRecordingVideo())
        return;
    engine->CloseVideo();
    SetRecordingVideo(false);
}

// --- the diagnostic menu: present for the scripts, without effect

void Native_DiagRegisterMenu(IVariable, IVariable, IVariable) {}
void Native_DiagRegister(IVariable, IVariable, IVariable, IVariable, IVariable) {}
void Native_DiagUnregister(IVariable) {}
void Native_DiagRegisterBool(IVariable, IVariable, IVariable, IVariable, IVariable) {}
int Native_DiagBool(IVariable, IVariable value)
{
    return value.i != 0 ? 1 : 0;
}
int Native_DiagGetValue(IVariable)
{
    return 0;
}
void Native_DiagSetValue(IVariable, IVariable) {}

} // namespace

void QuellarScriptContext::BindEngineNatives()
{
    // Output, errors and scripts.
    BindTyped(this, "LoadScript", Native_LoadScript);
    BindRaw(this, "DumpStack", Native_DumpStack, VoidResult, {});
    BindRaw(this, "Print", Native_Print, VoidResult, {AnyArg});
    BindRaw(this, "DPrint", Native_DPrint, VoidResult, {StringArg});
    BindTyped(this, "Error2", Native_Error2);
    BindRaw(this, "vtoa", Native_vtoa, StringArg, {EngineObjectArg});
    // Files and directory search.
    BindRaw(this, "OpenFile", Native_OpenFile, HandleArg, {StringArg, IntArg});
    BindRaw(this, "ReadFile", Native_ReadFile, IntArg, {HandleArg, AnyArg, IntArg});
    BindRaw(this, "CloseFile", Native_CloseFile, VoidResult, {HandleArg});
    BindRaw(this, "FPrint", Native_FPrint, VoidResult, {HandleArg, AnyArg});
    BindRaw(this, "FGets", Native_FGets, IntArg, {HandleArg, StringArg});
    BindRaw(this, "FindFile", Native_FindFile, HandleArg, {StringArg, StringArg, IntArg, IntArg});
    BindRaw(this, "FindNextFile", Native_FindNextFile, IntArg, {HandleArg, StringArg, IntArg});
    BindRaw(this, "CloseFindFile", Native_CloseFindFile, VoidResult, {HandleArg});
    BindRaw(this, "FPrintln", Native_FPrintln, VoidResult, {HandleArg, AnyArg});
    // Text parsing.
    BindRaw(this, "BeginParse", Native_BeginParse, HandleArg, {StringArg});
    BindRaw(this, "ParseLine", Native_ParseLine, IntArg, {HandleArg, IntArg, StringArrayArg});
    BindRaw(this, "EndParse", Native_EndParse, VoidResult, {HandleArg});
    // Input.
    BindTyped(this, "KeyState", Native_KeyState);
    BindTyped(this, "MouseState", Native_MouseState);
    BindRaw(this, "GetMousePos", Native_GetMousePos, VoidResult, {IntArg, IntArg});
    BindTyped(this, "ClearKey", Native_ClearKey);
    BindTyped(this, "ResetInputDevice", Native_ResetInputDevice);
    // Sound handles.
    BindTyped(this, "SetSoundVolume", Native_SetSoundVolume);
    BindTyped(this, "SetSoundFrequency", Native_SetSoundFrequency);
    BindTyped(this, "GetSoundLength", Native_GetSoundLength);
    BindTyped(this, "GetSoundPosition", Native_GetSoundPosition);
    BindTyped(this, "EndSound", Native_EndSound);
    // Time, screenshots and video.
    BindTyped(this, "TickCount", Native_TickCount);
    BindTyped(this, "MakeScreenshot", Native_MakeScreenshot);
    BindTyped(this, "StartVideo", Native_StartVideo);
    BindTyped(this, "StopVideo", Native_StopVideo);
}

void QuellarScriptContext::BindDiagnosticNatives()
{
    BindTyped(this, "DiagRegisterMenu", Native_DiagRegisterMenu);
    BindTyped(this, "DiagRegister", Native_DiagRegister);
    BindTyped(this, "DiagUnregister", Native_DiagUnregister);
    BindTyped(this, "DiagRegisterBool", Native_DiagRegisterBool);
    BindTyped(this, "DiagBool", Native_DiagBool);
    BindTyped(this, "DiagGetValue", Native_DiagGetValue);
    BindTyped(this, "DiagSetValue", Native_DiagSetValue);
}

} // namespace qlr
