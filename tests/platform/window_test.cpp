// Windows and messages on the null backend: creation, activation, destruction, the queue, buttons,
// bitmaps and the loss of display memory when the display's window is switched away from.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "file_writers.h"
#include "platform/backend.h"
#include "platform/null/null_platform.h"
#include "platform/own_message_box.h"
#include "platform/surface.h"
#include "platform/window.h"

using ::testing::ElementsAre;

namespace {

// Drives the window layer without a screen: tests create windows, inject key, mouse, focus and
// close events, and compare what the window procedure heard with the expected order. Sent messages
// are recorded during the call that causes them, posted ones only when Pump or a test's own loop
// dispatches them. The record is shared by all tests, so the fixture empties it beforehand, and
// tests clear it again to drop the traffic of their own preparation. Bitmap tests build their
// files in memory and read the window's pixels back.
constexpr uint32_t WM_USER_TEST = 0x0400;
std::vector<std::string> seen;   // "<title>:<message>[:wParam]" as the test procedure heard them

// Records the messages named here and still hands them to the default procedure, so its effects,
// such as destroying on WM_CLOSE, take place. Other messages leave no entry, which keeps the
// expected lists short.
intptr_t Recorder(Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    char title[32];
    GetWindowText(w, title, sizeof title);
    std::string entry = std::string(title) + ":";
    switch (message) {
    case WM_CREATE: entry += "create"; break;
    case WM_DESTROY: entry += "destroy"; break;
    case WM_ACTIVATE: entry += wParam ? "activate" : "deactivate"; break;
    case WM_PAINT: entry += "paint"; break;
    case WM_CLOSE: entry += "close"; break;
    case WM_KEYDOWN: entry += "keydown:" + std::to_string(wParam); break;
    case WM_KEYUP: entry += "keyup:" + std::to_string(wParam); break;
    case WM_CHAR: entry += "char:" + std::to_string(wParam); break;
    // The low word is the control's id and the high word its notification, so a click on button 77
    // reads "p:command:77:0".
    case WM_COMMAND: entry += "command:" + std::to_string(LowWord(wParam)) + ":" + std::to_string(HighWord(wParam)); break;
    case WM_USER_TEST: entry += "user:" + std::to_string(wParam); break;
    default: return DefWindowProc(w, message, wParam, lParam);
    }
    seen.push_back(entry);
    // Returning -1 from WM_CREATE makes the creation fail; the title alone selects this, so a test
    // needs no second class.
    if (message == WM_CREATE && std::string(title) == "refuse") return -1;
    return DefWindowProc(w, message, wParam, lParam);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        WindowClass wc{};
        wc.windowProc = Recorder;
        wc.className = "test";
        // The pixel tests count on this brush: it fills the window with 0x808080.
        wc.background = GRAY_BRUSH;
        // The result is not looked at, because registering a name that is already taken returns 0.
        RegisterClass(&wc);
        seen.clear();
    }
    void TearDown() override {
        // The list can hold null from a refused creation and windows the test has destroyed
        // itself, so each is checked before it is destroyed.
        for (Window* w : made)
            if (IsWindow(w)) DestroyWindow(w);
        Message m;
        // Drops what is still queued, a quit included, so that it cannot leak into the next test.
        // The limit ends the loop even if some message keeps coming back.
        for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        }
        SetDisplayMemoryAvailable(true);
    }
    // A child style makes a "button", whose own messages do not go to Recorder; any other style
    // makes a window of class "test". Both are 200 by 100 at the origin, and the result is noted
    // for TearDown even when it is null.
    Window* Make(const char* title, uint32_t style = WS_POPUP, Window* parent = nullptr, int id = 0) {
        Window* w = CreateWindowEx(0, style & WS_CHILD ? "button" : "test", title, style, 0, 0, 200, 100, parent, id,
                                   nullptr, nullptr);
        made.push_back(w);
        return w;
    }
    // Dispatches every waiting message (paint included), as a message loop does.
    static void Pump() {
        Message m;
        for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            // Must come before the dispatch and needs the key message: it is what adds WM_CHAR.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    std::vector<Window*> made;
};

TEST_F(Windows, CreationSendsCreateDuringTheCallAndARefusalMakesNoWindow) {
    Window* w = Make("a");
    ASSERT_NE(w, nullptr);
    // Nothing has been pumped, so the entry was made inside CreateWindowEx.
    EXPECT_THAT(seen, ElementsAre("a:create"));
    EXPECT_EQ(Make("refuse"), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "no such class", "x", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr), nullptr);
    WindowClass again{};
    again.windowProc = Recorder;
    again.className = "test";
    EXPECT_EQ(RegisterClass(&again), 0);
}

TEST_F(Windows, ShowingActivatesAndTheOldWindowHearsFirst) {
    Window* a = Make("a");
    Window* b = Make("b");
    seen.clear();
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    // Again without pumping: activation is sent directly. Paint is absent because it waits until
    // it is asked for.
    EXPECT_THAT(seen, ElementsAre("a:activate", "a:deactivate", "b:activate"));
    EXPECT_EQ(GetForegroundWindow(), b);
    seen.clear();
    // Paints at once instead of waiting for the message loop.
    UpdateWindow(b);
    EXPECT_THAT(seen, ElementsAre("b:paint"));
    UpdateWindow(b);   // painted already
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Windows, DestroyingTheActiveWindowDeactivatesItFirstAndActivatesTheNext) {
    Window* a = Make("a");
    Window* b = Make("b");
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    seen.clear();
    EXPECT_EQ(DestroyWindow(b), 1);
    // The next window is already active when the destroyed one hears WM_DESTROY, so a destroy
    // handler finds the focus moved.
    EXPECT_THAT(seen, ElementsAre("b:deactivate", "a:activate", "b:destroy"));
    EXPECT_EQ(GetForegroundWindow(), a);
    // The pointer is dead from now on: nothing reaches it and nothing is done twice.
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(DestroyWindow(b), 0);
    EXPECT_EQ(PostMessage(b, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, WM_CLOSE, 0, 0), 0);
    // Still the three entries from above: the calls on the dead pointer reached no procedure.
    EXPECT_EQ(seen.size(), 3u);
}

// Calls DestroyWindow from inside the destruction and records the answer. It must be 0 with no
// second WM_DESTROY, or the two would call each other without end.
intptr_t DestroysItselfAgain(Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_DESTROY) {
        seen.push_back(std::string("destroy again: ") + std::to_string(DestroyWindow(w)));
        return 0;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

TEST_F(Windows, ADestroyHandlerCannotDestroyItsWindowTwice) {
    WindowClass wc{};
    wc.windowProc = DestroysItselfAgain;
    wc.className = "self destroying";
    RegisterClass(&wc);
    Window* w = CreateWindowEx(0, "self destroying", "s", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DestroyWindow(w), 1);
    // A single entry shows that the handler ran once, and its 0 that the inner call did nothing.
    EXPECT_THAT(seen, ElementsAre("destroy again: 0"));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, CloseReachesTheDefaultProcedureWhichDestroys) {
    Window* a = Make("a");
    PostMessage(a, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_THAT(seen, ElementsAre("a:create", "a:close", "a:destroy"));
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(Windows, PostedMessagesComeFirstThenQuitThenPaint) {
    Window* a = Make("a");
    ShowWindow(a, SW_SHOW);
    // Posted before the two user messages on purpose: it must still come out after them.
    PostQuitMessage(3);
    PostMessage(a, WM_USER_TEST, 1, 0);
    PostMessage(a, WM_USER_TEST, 2, 0);
    std::vector<uint32_t> order;
    Message m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);   // not removed
    // Dispatching is what gets the window painted and ends the paint messages; the size limit
    // stops the loop if that does not happen.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && order.size() < 10) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        }
        DispatchMessage(&m);
    }
    EXPECT_THAT(order, ElementsAre(WM_USER_TEST, WM_USER_TEST, WM_QUIT, WM_PAINT));
}

TEST_F(Windows, TheFirstQuitCodeStandsUntilTheQuitIsTaken) {
    // A failed Start posts 1; the launcher closed after it (a signal closes every window) posts 0.
    PostQuitMessage(1);
    PostQuitMessage(0);
    Message m;
    // The filter takes only the quit, whatever else is waiting.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    // Once taken, the next quit has its own code.
    PostQuitMessage(4);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
}

TEST_F(Windows, DestroyingAWindowDropsItsQueuedMessages) {
    Window* a = Make("a");
    PostMessage(a, WM_USER_TEST, 1, 0);
    DestroyWindow(a);
    Message m;
    // The window was never shown, so no paint message is due either.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, KeysBecomeKeyMessagesAndTranslateAddsCharacters) {
    Window* a = Make("a");
    seen.clear();
    WindowKeyEvent(a, VK_ESCAPE, true);
    WindowKeyEvent(a, VK_ESCAPE, false);
    WindowKeyEvent(a, 'Q', true);
    Pump();
    // The character follows its key press even though the release was already queued. Q arrives as
    // key 81 but, without Shift, as character 113, a small q. Releases add no character.
    EXPECT_THAT(seen, ElementsAre("a:keydown:27", "a:char:27", "a:keyup:27", "a:keydown:81", "a:char:113"));
}

TEST_F(Windows, KeyMessagesCarryTheKeyCodeAndTheRepeat) {
    struct Case {
        int code;
        bool down, repeat;
    } cases[] = {
        {0x19, true, false},  {0x19, true, true},  {0x19, false, false}, {0xC5, true, false},   // P, Pause
        {0x9D, true, true},   {0x58, false, false}, {0xDD, true, false}, {0, true, false},      // extended ones
    };
    for (const Case& c : cases) {
        Window* w = Make("k");
        ASSERT_NE(w, nullptr);
        WindowKeyEvent(w, 'P', c.down, c.code, c.repeat);
        Message m;
        bool found = false;
        // Empties the window's queue, so messages of other kinds are passed over and found tells
        // whether the key message came.
        while (PeekMessage(&m, w, 0, 0, PM_REMOVE))
            if (m.message == (c.down ? WM_KEYDOWN : WM_KEYUP)) {
                found = true;
                EXPECT_EQ(KeyCodeOf(m.lParam), c.code);
                EXPECT_EQ(IsKeyRepeat(m.lParam), c.down && c.repeat) << c.code;
                // The low 16 bits stay 1 even for a held key; the repeat is told by IsKeyRepeat,
                // not by this count.
                EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(Windows, AButtonCommandsItsParentOnlyWhenReleasedOverIt) {
    Window* parent = Make("p");
    ShowWindow(parent, SW_SHOW);
    Window* button = Make("go", WS_CHILD | WS_VISIBLE, parent, 77);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetParent(button), parent);
    EXPECT_EQ(GetDlgCtrlID(button), 77);
    Pump();
    seen.clear();
    // Events are given to the parent in its own coordinates; (10, 10) falls on the button because
    // the button sits at the parent's origin.
    WindowMouseEvent(parent, MOUSE_DOWN, 10, 10);
    WindowMouseEvent(parent, MOUSE_UP, 10, 10);
    Pump();
    EXPECT_THAT(seen, ElementsAre("p:command:77:0"));
    seen.clear();
    // Pressed, then dragged off: no command.
    WindowMouseEvent(parent, MOUSE_DOWN, 10, 10);
    // The button is 200 wide, so x = 400 is well outside it.
    WindowMouseEvent(parent, MOUSE_MOVE, 400, 10);
    WindowMouseEvent(parent, MOUSE_UP, 400, 10);
    Pump();
    EXPECT_TRUE(seen.empty());
}

TEST_F(Windows, AButtonDrawsItsFaceDifferentlyWhenHoveredAndPressed) {
    Window* parent = CreateWindowEx(0, "test", "p", WS_POPUP, 0, 0, 300, 100, nullptr, 0, nullptr, nullptr);
    made.push_back(parent);
    ShowWindow(parent, SW_SHOW);
    // Covers x 20 to 119 and y 20 to 49 of the parent, which puts (70, 35) in the middle of its
    // face.
    Window* button = CreateWindowEx(0, "button", "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 30, parent, 5, nullptr, nullptr);
    made.push_back(button);
    Pump();
    int w = 0, h = 0;
    // Reads pixel (70, 35) of a window 300 wide, at index 35 * 300 + 70 = 10570. The pixels are
    // asked for anew each time, so no pointer is kept across a repaint.
    auto face = [&] { return WindowPixels(parent, &w, &h)[35 * 300 + 70]; };
    EXPECT_EQ(WindowPixels(parent, &w, &h)[5 * 300 + 5], 0x808080u);   // the class brush
    uint32_t normal = face();
    WindowMouseEvent(parent, MOUSE_MOVE, 70, 35);
    Pump();
    uint32_t hover = face();
    WindowMouseEvent(parent, MOUSE_DOWN, 70, 35);
    Pump();
    uint32_t pressed = face();
    // Leaves the button before the release, so that the face has to give up both the pressed and
    // the hovered look.
    WindowMouseEvent(parent, MOUSE_MOVE, 250, 80);
    WindowMouseEvent(parent, MOUSE_UP, 250, 80);
    WindowMouseEvent(parent, MOUSE_LEAVE, 0, 0);
    Pump();
    EXPECT_NE(normal, hover);
    EXPECT_NE(hover, pressed);
    EXPECT_NE(normal, pressed);
    EXPECT_EQ(face(), normal);
}

// Builds a bitmap file: 14 bytes of file header, 40 of picture header, 256 colours of four bytes,
// then the rows. Only the header fields follow bits and compression; the rows are always one byte
// a pixel. cut takes bytes off the end.
Bytes Bmp(int width, int height, int bits, uint32_t compression, bool topDown, size_t cut = 0) {
    // Rows are padded to a multiple of four: a width of 5 gives (5 + 3) & ~3 = 8.
    int stride = (width + 3) & ~3;
    Bytes b = {'B', 'M'};
    // The file size and the reserved field stay 0, so a bitmap that loads shows that the loader
    // does not depend on them.
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 14 + 40 + 1024);
    PutLE32(b, 40);
    PutLE32(b, uint32_t(width));
    // A negative height marks rows stored from the top down.
    PutLE32(b, uint32_t(topDown ? -height : height));
    PutLE16(b, 1);
    PutLE16(b, uint16_t(bits));
    PutLE32(b, compression);
    for (int i = 0; i < 5; ++i) PutLE32(b, 0);
    for (int i = 0; i < 256; ++i) {
        b.push_back(uint8_t(i));   // blue = index, green and red 0
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
    }
    // Every pixel holds its row number in the file plus one, so a test can tell which row it sees;
    // padding is 0xEE, which would stand out if taken for a pixel.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < stride; ++x) b.push_back(x < width ? uint8_t(row + 1) : 0xEE);
    // With 5 by 3 pixels the file has 1078 + 24 = 1102 bytes; cutting one removes only padding,
    // and the file must still be refused.
    b.resize(b.size() - cut);
    return b;
}

TEST_F(Windows, BitmapsAreReadOnlyFromWholeUncompressedEightBitFiles) {
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
    } cases[] = {
        {"bottom-up", Bmp(5, 3, 8, 0, false), true},
        {"top-down", Bmp(5, 3, 8, 0, true), true},
        {"rows cut short", Bmp(5, 3, 8, 0, false, 1), false},
        {"24 bits", Bmp(5, 3, 24, 0, false), false},
        {"run-length coded", Bmp(5, 3, 8, 1, false), false},
        {"no size", Bmp(0, 3, 8, 0, false), false},
        {"header only", Bytes{'B', 'M', 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Points into the case's bytes without copying them, so the case has to outlive the load.
        Resource r{"B", c.file.data(), c.file.size()};
        Instance inst{&r, 1};
        Bitmap* b = LoadBitmap(&inst, "B");
        EXPECT_EQ(b != nullptr, c.loads) << c.what;
        // In the refused cases this passes null.
        DeleteObject(b);
    }
    Instance none{nullptr, 0};
    EXPECT_EQ(LoadBitmap(&none, "B"), nullptr);
}

TEST_F(Windows, BitBltCopiesTheBitmapThroughItsColoursAndClipsToTheWindow) {
    Bytes file = Bmp(5, 3, 8, 0, false);
    Resource r{"B", file.data(), file.size()};
    Instance inst{&r, 1};
    Window* a = CreateWindowEx(0, "test", "a", WS_POPUP, 0, 0, 4, 4, nullptr, 0, nullptr, nullptr);
    made.push_back(a);
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(a, &ps);
    Bitmap* bitmap = LoadBitmap(&inst, "B");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapWidth(bitmap), 5);
    DeviceContext* memory = CreateCompatibleDC(dc);
    Bitmap* old = SelectObject(memory, bitmap);
    // Asks for far more than there is: the 5 by 3 picture, placed one row down in a 4 by 4 window,
    // leaves 4 columns and 3 rows to copy.
    EXPECT_EQ(BitBlt(dc, 0, 1, 320, 240, memory, 0, 0, SRCCOPY), 1);
    // The old bitmap goes back before the context and the bitmap are deleted, so neither is
    // removed while the other still uses it.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    EndPaint(a, &ps);
    int w = 0, h = 0;
    const uint32_t* px = WindowPixels(a, &w, &h);
    EXPECT_EQ(px[0], 0x808080u);          // row 0 untouched
    EXPECT_EQ(px[1 * 4 + 0], 3u);         // the file's last row is the picture's top: index 3, blue 3
    // The window's last row shows the picture's bottom, which is the file's first row: index 1.
    EXPECT_EQ(px[3 * 4 + 3], 1u);
}

TEST_F(Windows, TheCursorHidesAndComesBack) {
    Cursor* arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_TRUE(NullCursorVisible());
    // SetCursor returns the cursor it replaces, and null hides the pointer.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(NullCursorVisible());
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(NullCursorVisible());
}

TEST_F(Windows, SwitchingAwayFromTheDisplaysWindowLosesEverySurface) {
    Window* game = Make("game");
    Window* other = Make("other");
    ShowWindow(game, SW_SHOW);
    Surface* s = CreateMemorySurface(8, 8);
    SetDisplayWindow(game);
    // Showing the other window deactivates the display's window, and that is what loses the
    // surface.
    ShowWindow(other, SW_SHOW);
    EXPECT_EQ(IsLost(s), DDERR_SURFACELOST);
    // While the display's window is in the background a restore must fail; it succeeds only after
    // the focus returns below.
    EXPECT_NE(Restore(s), DD_OK);
    WindowFocusEvent(game, true);
    EXPECT_EQ(Restore(s), DD_OK);
    // Another window switching does not touch the display.
    SetDisplayWindow(nullptr);
    WindowFocusEvent(other, true);
    EXPECT_EQ(IsLost(s), DD_OK);
    Release(s);
}

TEST_F(Windows, MessageBoxesAreRecordedByTheHeadlessBackend) {
    NullClearMessageBoxes();
    Window* a = Make("a");
    EXPECT_EQ(MessageBox(a, "hello", "cap", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(NullMessageBoxes().size(), 1u);
    EXPECT_EQ(NullMessageBoxes()[0].owner, a);
    EXPECT_EQ(NullMessageBoxes()[0].text, "hello");
    NullClearMessageBoxes();
}

// The box a system without boxes of its own (a page) gets: what closes it, and that its owner hears
// nothing meanwhile.
TEST_F(Windows, OurOwnMessageBoxClosesWithReturnEscapeSpaceAClickOrItsButtonAndItsOwnerHearsNothing) {
    struct Case {
        const char* name;
        void (*close)(Window* box);
    } cases[] = {
        {"Return", [](Window* box) { WindowKeyEvent(box, VK_RETURN, true); }},
        {"Escape", [](Window* box) { WindowKeyEvent(box, VK_ESCAPE, true); }},
        {"Space", [](Window* box) { WindowKeyEvent(box, VK_SPACE, true); }},
        {"a click on the box", [](Window* box) {
             WindowMouseEvent(box, MOUSE_DOWN, 10, 10);
             WindowMouseEvent(box, MOUSE_UP, 10, 10);
         }},
        {"OK", [](Window* box) {
             // The OK button has id 1. A failing ASSERT here leaves only the lambda, not the test.
             Window* ok = GetDlgItem(box, 1);
             ASSERT_NE(ok, nullptr);
             SendMessage(ok, BM_CLICK, 0, 0);
         }},
        {"the close button", [](Window* box) { WindowCloseEvent(box); }},
    };
    Window* owner = Make("owner");
    ShowWindow(owner, SW_SHOW);
    Pump();
    for (const Case& c : cases) {
        seen.clear();
        Window* box = nullptr;
        // The box does not return until it is closed, so what happens meanwhile is scripted
        // beforehand. This first step finds the box as the foreground window and tries what must
        // not close it, including a key for the owner.
        NullScriptEvent([&box, owner] {
            box = GetForegroundWindow();
            ASSERT_STREQ(GetClassName(box), "Vexmire Message");
            // Neither a held key's repeat nor the release of a press made elsewhere closes it.
            WindowKeyEvent(box, VK_RETURN, true, 0, true);
            WindowMouseEvent(box, MOUSE_UP, 10, 10);
            WindowKeyEvent(owner, VK_SPACE, true);
        });
        NullScriptEvent([&box, &c] { c.close(box); });
        EXPECT_EQ(ShowOwnMessageBox(owner, "The game could not be started:\nwhy", "Vexmire", MB_OK | MB_ICONERROR),
                  IDOK)
            << c.name;
        // Zero shows that both steps ran, so the box had not closed during the first.
        EXPECT_EQ(NullScriptLeft(), 0u) << c.name << " closed nothing";
        EXPECT_FALSE(IsWindow(box)) << c.name;
        EXPECT_EQ(GetForegroundWindow(), owner) << c.name;
        Pump();
        // Checked after pumping as well, so the owner's key must not turn up late once the box is
        // gone. Other entries, such as activation, are allowed.
        for (const std::string& e : seen) EXPECT_EQ(e.find("keydown"), std::string::npos) << c.name << ": " << e;
    }
}

TEST_F(Windows, AQuitWhileOurOwnBoxIsUpClosesItAndStaysPosted) {
    Window* owner = Make("owner");
    ShowWindow(owner, SW_SHOW);
    // The quit arrives while the box is waiting. The box has to end and yet leave the quit, with
    // its code 7, for the caller's loop.
    NullScriptEvent([] { PostQuitMessage(7); });
    EXPECT_EQ(ShowOwnMessageBox(owner, "text", "Vexmire", MB_OK), IDOK);
    Message m;
    bool quit = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) quit = m.wParam == 7;
    EXPECT_TRUE(quit);
}

}  // namespace
