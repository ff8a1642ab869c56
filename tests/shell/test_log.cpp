#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <cstring>
#include <string>

#include "core/qlr_logseam.h"
#include "support/engine_fixture.h"
#include "files/qlr_filesystem.h"
#include "plat_shell.h"
#include "script/qlr_scriptlibrary.h"
#include "scriptapi/qlr_quellarscript.h"

using namespace qlr;

namespace {

struct Console {
    TempFolder folder; // error-level messages land in its error.log
    std::unique_ptr<TestEngine, EngineDeleter> engine{new TestEngine()};
    WidgetManager* widgets = CreateWidgetManager(nullptr, 1280, 720);
    ConsoleWidget* console = nullptr;
    std::unique_ptr<ConsoleCapture> capture; // from after the set-up's messages

    Console()
    {
        engine->InsertModule(NewFileSystem(folder.Path()));
        engine->InsertModule(widgets);
        console = static_cast<ConsoleWidget*>(engine->GetConsoleWidget());
        capture = std::make_unique<ConsoleCapture>(engine.get());
    }
    // What reached the output stream: texts each followed by their zero byte.
    std::string Output() const { return capture->Output(); }
};

struct ErrorRecorder : ErrorHandler {
    int calls = 0;
    int type = -1;
    std::string text;
    void HandleError(int t, const char* message) override
    {
        ++calls;
        type = t;
        text = message;
    }
};

} // namespace

// The level rules, newline handling and the unformatted long text, checked
// on the console channel.
TEST(Log, LevelsAndNewlines)
{
    Console console;
    struct Case {
        int level;
        const char* format;
        const char* output; // what the stream receives ("" for nothing)
    } cases[] = {
        {0, "plain %d", "plain 7\n"},
        {2, "has newline %d\n", "has newline 7\n"},
        {1, "formatted only %d", ""},
        {-1, "dropped %d", ""},
        {0, "", ""},
        {3, "to the error log %d", ""},
    };
    for (const Case& c : cases) {
        console.capture->buffer.Seek(0);
        console.capture->buffer.Reallocate(1024);
        size_t before = console.Output().size();
        LogF(c.level, c.format, 7);
        std::string got = console.Output().substr(before);
        std::string expected = *c.output ? std::string(c.output) + '\0' : std::string();
        EXPECT_EQ(got, expected) << "level " << c.level << " " << c.format;
    }
}

TEST(Log, LongFormatIsTakenUnformatted)
{
    Console console;
    std::string format(20000, 'x');
    format[5] = '%';
    format[6] = 'd';   // would need an argument if it were formatted
    LogF(0, "%s", ""); // nothing
    LogF(0, format.c_str(), 0);
    std::string out = console.Output();
    ASSERT_EQ(out.size(), 16002u);
    EXPECT_EQ(out.substr(0, 16000), format.substr(0, 16000));
    EXPECT_EQ(out[16000], '\n');
    EXPECT_EQ(out[16001], '\0');
}

TEST(Log, ConsoleLineCutTo255)
{
    Console console;
    // Wide enough for 255 characters of 8 pixels (it has no font): the
    // console breaks nothing itself.
    console.console->SetSize(4000.0f, 100.0f, true);
    const int before = console.console->GetStoredRows();
    std::string line(300, 'c');
    console.engine->ConsoleMessage(line.c_str());
    const int last = console.console->GetNextRow() - 1;
    EXPECT_EQ(std::string(console.console->GetRow(uint(last))), line.substr(0, 255));
    console.engine->ConsoleMessage("");
    console.engine->ConsoleMessage(nullptr);
    EXPECT_EQ(console.console->GetStoredRows(), before + 1);
}

// The error log opens on its first write with a file system: the name is
// made absolute in the profile folder. Before a file system exists writes go
// to standard error, and no file is made under the bare name.
TEST(Log, LogFileFirstOpen)
{
    TempFolder folder;
    {
        LogFile early("early.log", LogFile::FLAG_NEWFILE);
        std::string bare = folder.File("bare.log");
        early.SetName(bare.c_str());
        testing::internal::CaptureStderr();
        early.Write("first\n"); // no engine, no file system
        early.WriteF("second %d\n", 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond 2\n");
        early.Close();
        EXPECT_FALSE(std::filesystem::exists(bare));
        EXPECT_EQ(early.GetFlags() & LogFile::FLAG_OPENATTEMPTED, 0u);
    }
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    engine->InsertModule(NewFileSystem(folder.Path()));
    LogFile log("profile.log", LogFile::FLAG_NEWFILE);
    log.WriteF("value %d\n", 5);
    log.Write(3);
    log.Write('!');
    log.Close();
    EXPECT_EQ(std::string(log.GetName()), folder.File("profile.log"));
    std::string text = ReadWholeFile(folder.File("profile.log"));
    EXPECT_EQ(text.rfind("---------------------------------------------\nLog " + folder.File("profile.log") +
                             " started at ",
                         0),
              0u);
    EXPECT_NE(text.find("\n\nvalue 5\n3!"), std::string::npos);
}

// The error log opens once per process: checked in a fresh one.
TEST(LogDeathTest, ErrorLevelsReachErrorLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("QLR_TEST_ERRORLOG_FOLDER");
    EXPECT_EXIT(
        {
            TestEngine* engine = new TestEngine();
            IFileSystemPosix* files = NewFileSystem(folder.Path());
            engine->InsertModule(files);
            LogF(4, "disk %s", "full");
            LogF(0, "console only");
            // The file system's messages come through the log seam.
            files->Add(folder.File("missing").c_str(), IFileSystem::MOUNT_LOG_INVALID, nullptr, 7);
            std::_Exit(0); // every log write is flushed already
        },
        testing::ExitedWithCode(0), "");
    std::string text = ReadWholeFile(folder.File("error.log"));
    EXPECT_NE(text.find("disk full\n"), std::string::npos);
    EXPECT_EQ(text.find("console only"), std::string::npos);
    EXPECT_NE(text.find("FileSystem: Path '" + folder.File("missing") + "' is not valid\n"), std::string::npos);
}

TEST(Errors, ContinueReturnsAndHandlerSeesIt)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    ErrorRecorder recorder;
    engine->SetErrorHandler(&recorder);
    engine->Error(2, "go on");
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.type, 2);
    EXPECT_EQ(recorder.text, "go on");
}

TEST(ErrorsDeathTest, FatalErrorExitsNonZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto quiet = [](int, const char*, const char*, void*) { return static_cast<int>(plat::MB_ANSWER_OK); };
    EXPECT_EXIT(
        {
            plat::SetDialogHook(quiet, nullptr);
            TestEngine* engine = new TestEngine();
            engine->Error(0, "fatal");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            plat::SetDialogHook(quiet, nullptr);
            new TestEngine();
            ErrorF("bad %s", "state");
        },
        testing::ExitedWithCode(1), "");
}

// ErrorF passes a fatal type; its handler sees the prefixed text, cut to
// the 32,768-character buffer. The handler reports what it saw as an exit code.
TEST(ErrorsDeathTest, ErrorFFormatsBoundedWithPrefix)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Check : ErrorHandler {
        void HandleError(int type, const char* text) override
        {
            bool ok = type == 0 && std::string(text).rfind("ERROR: hhh", 0) == 0 && std::strlen(text) == 32767;
            std::_Exit(ok ? 7 : 8);
        }
    };
    EXPECT_EXIT(
        {
            TestEngine* engine = new TestEngine();
            static Check check;
            engine->SetErrorHandler(&check);
            std::string huge(40000, 'h');
            ErrorF("%s", huge.c_str());
        },
        testing::ExitedWithCode(7), "");
}

TEST(Errors, SecretParameterKeys)
{
    struct Case {
        const char* key;
        bool secret;
    } cases[] = {{"password", true},      {"DbPassword", true}, {"apikey", true}, {"token", true},
                 {"client_secret", true}, {"user", false},      {"width", false}, {"server", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSecretParamKey(c.key), c.secret) << c.key;
}

namespace {

// Writes a crash report through an engine with secrets among its parameters
// and answers how many crash-log events its handlers saw.
int WriteCrashReportThroughAnEngine(const std::string& profile)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(
        new TestEngine("Test", "-user bob -password hunter2 -token abc -fast"));
    engine->InsertModule(NewFileSystem(profile));
    struct Catcher : EventHandler {
        int seen = 0;
        int HandleEvent(const Event& e) override
        {
            // The event carries the crash log: the log of the crash log's
            // name, open while the report is written.
            if (e.GetTypeID() != CrashLogEvent::TYPE_ID)
                return 0;
            const LogFile* log = static_cast<const CrashLogEvent&>(e).m_pLog;
            if (log && log->GetName() && GetCrashLog().GetName() &&
                std::string(log->GetName()) == GetCrashLog().GetName() && log->IsOpen() == GetCrashLog().IsOpen())
                ++seen;
            return 0;
        }
    } catcher;
    engine->AddEventHandler(&catcher);
    GetCrashLog().SetName("crash.log");
    WriteCrashReport("something broke");
    GetCrashLog().Close();
    engine->RemoveEventHandler(&catcher);
    return catcher.seen;
}

} // namespace

// The crash log is one object for the process, and its name is resolved in
// the profile only at its first opening: the report is written in a process
// of its own (a fresh one, whatever ran before), which leaves this one's crash
// log as it was.
TEST(Errors, CrashReportMasksSecretsAndSendsEvent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("QLR_TEST_CRASHREPORT_FOLDER");
    EXPECT_EXIT(std::_Exit(WriteCrashReportThroughAnEngine(folder.Path()) == 1 ? 0 : 1), testing::ExitedWithCode(0),
                "")
        << "one crash-log event";
    std::string text = ReadWholeFile(folder.File("crash.log"));
    EXPECT_NE(text.find("\n\n------------------------------------\n"), std::string::npos);
    EXPECT_NE(text.find("something broke\n\nDornloft mode\nCLI params: fast  password *** token *** user bob \n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST(Errors, AssertionDialogTextAndAnswers)
{
    struct Seen {
        std::string caption, text;
        int answer;
    } seen{{}, {}, plat::MB_ANSWER_IGNORE};
    auto hook = [](int kind, const char* caption, const char* text, void* user) {
        auto* s = static_cast<Seen*>(user);
        EXPECT_EQ(kind, plat::MB_KIND_ABORTRETRYIGNORE);
        s->caption = caption;
        s->text = text;
        return s->answer;
    };
    plat::DialogHook previous = plat::SetDialogHook(hook, &seen);
    _qlr_assert("x > 0", "thing.cpp", 42); // ignore returns
    EXPECT_EQ(seen.caption, "Quellar engine");
    EXPECT_EQ(seen.text.rfind("Assertion failed\n\nProgram: ", 0), 0u);
    EXPECT_NE(seen.text.find("\nFile: thing.cpp\nLine: 42\n\nReason: x > 0\n\n"), std::string::npos);
    EXPECT_NE(seen.text.find("(Press Retry to debug the application - JIT must be enabled)"), std::string::npos);
    EXPECT_NE(seen.text.find("[qlr::_ShowError("), std::string::npos); // the stack dump names frames

    seen.answer = plat::MB_ANSWER_RETRY; // no debugger: returns
    EXPECT_EQ(_ShowError("c", "m", "r", "f", 1), ERRORRESPONSE_RETRY);
    seen.answer = plat::MB_ANSWER_YES; // anything unlisted is abort
    EXPECT_EQ(_ShowError("c", "m", "r", "f", 1), ERRORRESPONSE_ABORT);

    // A reason too long for the dialog is cut with "...".
    seen.answer = plat::MB_ANSWER_IGNORE;
    std::string reason(5000, 'r');
    _ShowError("c", "m", reason.c_str(), "f", 1);
    size_t at = seen.text.find("Reason: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(seen.text.rfind("..."), 3771u); // a long program path is shortened with "..." too
    EXPECT_LE(seen.text.size(), 3839u);
    plat::SetDialogHook(previous, nullptr);
}

// The reason is cut only when the text with the whole reason would reach
// 3775 characters; then it keeps 3771 characters and "..." follows.
TEST(Errors, AssertionReasonIsCutAtItsLimit)
{
    std::string shown;
    auto hook = [](int, const char*, const char* text, void* user) {
        *static_cast<std::string*>(user) = text;
        return static_cast<int>(plat::MB_ANSWER_IGNORE);
    };
    plat::DialogHook previous = plat::SetDialogHook(hook, &shown);
    _ShowError("c", "m", "", "f", 1);
    const size_t before = shown.find("Reason: ");
    ASSERT_NE(before, std::string::npos);
    const size_t head = before + 8; // characters in front of the reason
    ASSERT_LT(head, 3700u);
    struct Case {
        size_t total; // characters of the text with the whole reason
        bool whole;
    } cases[] = {{3773, true}, {3774, true}, {3775, false}, {3776, false}};
    for (const Case& c : cases) {
        const std::string reason(c.total - head, 'r');
        _ShowError("c", "m", reason.c_str(), "f", 1);
        if (c.whole) {
            EXPECT_EQ(shown.compare(head, reason.size() + 2, reason + "\n\n"), 0) << c.total;
        } else {
            EXPECT_EQ(shown.compare(head, 3771 - head, reason, 0, 3771 - head), 0) << c.total;
            EXPECT_EQ(shown.compare(3771, 5, "...\n\n"), 0) << c.total;
        }
    }
    plat::SetDialogHook(previous, nullptr);
}

TEST(Errors, ErrorTextStaysInItsBufferWhenTheMessageFillsIt)
{
    std::string shown;
    auto hook = [](int, const char*, const char* text, void* user) {
        *static_cast<std::string*>(user) = text;
        return static_cast<int>(plat::MB_ANSWER_IGNORE);
    };
    plat::DialogHook previous = plat::SetDialogHook(hook, &shown);
    // Messages (and file names) long enough that the text before the reason
    // reaches or passes the point where the reason is cut.
    for (size_t length : {3700u, 3771u, 3790u, 3839u, 4000u, 10000u}) {
        std::string message(length, 'm');
        _ShowError("c", message.c_str(), "why", "f.cpp", 1);
        EXPECT_LE(shown.size(), 3839u) << length;
        EXPECT_EQ(shown.rfind("mmm", 0), 0u);
        _ShowError("c", "m", "why", message.c_str(), 1);
        EXPECT_LE(shown.size(), 3839u) << length;
    }
    plat::SetDialogHook(previous, nullptr);
}

TEST(ErrorsDeathTest, ExceptionErrorTextStaysInItsBuffer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::string shown;
            plat::SetDialogHook(
                [](int, const char*, const char* text, void*) {
                    shown = text;
                    return static_cast<int>(plat::MB_ANSWER_OK);
                },
                nullptr);
            std::string message(4000, 'm');
            _ShowError("Crash info", message.c_str(), "Access violation", nullptr, nullptr);
            std::_Exit(shown.size() <= 3839 && shown.rfind("mmm", 0) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ErrorsDeathTest, AssertionAbortEndsWithCode3)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::SetDialogHook([](int, const char*, const char*, void*) { return 0; }, nullptr);
            QLR_ASSERT(1 + 1 == 3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(Shell, OpenURLAcceptsOnlyWebAddresses)
{
    plat::SetHeadless(false);
    plat::SetURLOpener("true"); // an opener that accepts anything and exits 0
    EXPECT_TRUE(_OpenURL("https://example.com/a?b=c", nullptr));
    EXPECT_TRUE(_OpenURL("HTTP://example.com", nullptr));
    EXPECT_FALSE(_OpenURL("file:///etc/passwd", nullptr));
    EXPECT_FALSE(_OpenURL("-e http://x", nullptr));
    EXPECT_FALSE(_OpenURL("javascript:alert(1)", nullptr));
    EXPECT_FALSE(_OpenURL("http://x\nrm -rf /", nullptr));
    EXPECT_FALSE(_OpenURL(nullptr, nullptr));
    // The address is one argument, never shell text: "false" as an opener
    // fails whatever the address says.
    plat::SetURLOpener("false");
    EXPECT_FALSE(_OpenURL("http://example.com/;true", nullptr));
    plat::SetURLOpener("true");
    plat::SetHeadless(true);
    EXPECT_FALSE(_OpenURL("https://example.com", nullptr));
    plat::SetURLOpener(nullptr);
}

TEST(Errors, AssertionReasonCarriesScriptCallStack)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    auto* script = new QuellarScriptContext(engine->GetStaticMem());
    engine->SetScriptContext(script);
    std::string text;
    auto hook = [](int, const char*, const char* shown, void* user) {
        *static_cast<std::string*>(user) = shown;
        return static_cast<int>(plat::MB_ANSWER_IGNORE);
    };
    plat::DialogHook previous = plat::SetDialogHook(hook, &text);
    _ShowError("c", "m", "why", "f.cpp", 9);
    EXPECT_NE(text.find("Reason: why\n\n"), std::string::npos); // no script stack: reason alone
    // Inside a native that scripts declared, the stack names it.
    auto* probe = new Funct(FF_PROTO, script->AddString("OnUpdate"));
    probe->SetModule(script);
    ASSERT_GE(script->AddFunction(probe), 0);
    scriptlib::BindRaw(script, "OnUpdate", [](IVariable**, Variable*) { _ShowError("c", "m", "why", "f.cpp", 9); },
                       scriptlib::VoidResult, {});
    script->CallFunction("OnUpdate");
    EXPECT_NE(text.find("Reason: why\nScript callstack:\nFunction: 'OnUpdate'\n\n"), std::string::npos) << text;
    plat::SetDialogHook(previous, nullptr);
}

// While an engine exists, the log seam (which the file system writes
// through) reaches the engine's log; afterwards the hook is gone again.
TEST(Log, SeamMessagesReachTheLog)
{
    {
        Console console;
        LogSeamF(0, "seam %d", 1);
        LogSeamText(2, "seam text %d");
        EXPECT_EQ(console.Output(), std::string("seam 1\n\0seam text %d\n\0", 22));
    }
    void* user = nullptr;
    LogSeamSink sink = SetLogSeamSink(nullptr, nullptr, &user);
    EXPECT_EQ(sink, nullptr);
}

TEST(LogDeathTest, FatalSeamMessageIsAFatalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::SetDialogHook([](int, const char*, const char*, void*) { return 5; }, nullptr);
            new TestEngine();
            LogSeamFatal("parser gave up");
        },
        testing::ExitedWithCode(1), "");
}

// Without an engine file system module, log files resolve through the
// current file system.
TEST(Log, LogFileThroughCurrentFileSystem)
{
    TempFolder folder;
    FileSystem* files = CreateFileSystem(nullptr, false);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->Add(folder.Path().c_str(), 0, "profile", 0));
    {
        LogFile log("real.log", LogFile::FLAG_NEWFILE);
        log.Write("through the file system\n");
        log.Close();
        EXPECT_EQ(std::string(log.GetName()), folder.File("real.log"));
    }
    delete files;
    EXPECT_NE(ReadWholeFile(folder.File("real.log")).find("\n\nthrough the file system\n"), std::string::npos);
}

// A script run-time error with the engine's own context: the error log gets
// the report with the date and the mode, the dialog is asked, and its Abort
// ends the program through the fatal path.
TEST(ScriptErrorsDeathTest, RunTimeErrorEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("QLR_TEST_SCRIPTERROR_FOLDER");
    EXPECT_EXIT(
        {
            plat::SetDialogHook([](int, const char*, const char*, void*) { return int(plat::MB_ANSWER_ABORT); },
                                nullptr);
            TestEngine* engine = new TestEngine();
            engine->InsertModule(NewFileSystem(folder.Path()));
            auto* script = new QuellarScriptContext(engine->GetStaticMem());
            engine->SetScriptContext(script);
            script->Error("Stack overflow");
            std::_Exit(0); // not reached
        },
        testing::ExitedWithCode(1), "");
    const std::string text = ReadWholeFile(folder.File("error.log"));
    EXPECT_NE(text.find(" Stack overflow\nDornloft mode\n"), std::string::npos) << text;
}
