// Windows and their messages: the part of a windowing system the program's shell relies on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

struct Window;          // defined in window.cpp
struct Cursor;          // defined in window.cpp
struct Icon;            // defined in gdi.cpp
struct Bitmap;          // defined in gdi.cpp
struct DeviceContext;   // defined in gdi.cpp

// A window procedure: (window, message, wParam, lParam) -> result.
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;       // wParam SIZE_*, lParam the client area's width and height
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;    // wParam: the window that had the focus
constexpr uint32_t WM_KILLFOCUS = 0x0008;   // wParam: the window that gets it
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;   // wParam's high word: the turn, WHEEL_DELTA a notch (away from the player > 0)
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr int WHEEL_DELTA = 120;
// Sent to every top-level window when a device (a joystick) was attached or detached; wParam says which.
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uintptr_t DBT_DEVICEARRIVAL = 0x8000;
constexpr uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// WM_SIZE's wParam: a window of its own size, or one that fills the screen (the display full screen).
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MAXIMIZED = 2;

// WM_ACTIVATE's wParam.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;
constexpr uintptr_t WA_CLICKACTIVE = 2;

// Notification code in the high word of a button's WM_COMMAND.
constexpr uint32_t BN_CLICKED = 0;
// Sent to a button: it acts as if clicked (its parent gets the WM_COMMAND).
constexpr uint32_t BM_CLICK = 0x00F5;

// Virtual key codes (WM_KEYDOWN / WM_KEYUP wParam). Letters and digits are their ASCII capitals.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F12 = 0x7B;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_BYTEALIGNCLIENT = 0x1000;

constexpr int CW_USEDEFAULT = int(0x80000000u);

// A framed top-level window's size (WS_CAPTION or WS_THICKFRAME) counts its frame, as on the
// system the program was made for: a sizing border on every side and a caption bar above. The
// client area is that much smaller; the real frame is whatever the window manager draws around it.
constexpr int FRAME_BORDER = 4;
constexpr int CAPTION_HEIGHT = 20;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// MessageBox styles and results.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

// PeekMessage flags.
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// Stock brushes (a class's background) and the one raster operation.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int BLACK_BRUSH = 4;
constexpr uint32_t SRCCOPY = 0x00CC0020;

// Standard cursors.
constexpr int IDC_ARROW = 32512;

constexpr uint32_t LowWord(uintptr_t v) { return uint32_t(v & 0xFFFF); }
constexpr uint32_t HighWord(uintptr_t v) { return uint32_t((v >> 16) & 0xFFFF); }
constexpr uintptr_t MakeWParam(uint32_t low, uint32_t high) { return uintptr_t((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }
constexpr intptr_t MakeLParam(int x, int y) { return intptr_t(uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16)); }
// A key message's key code (DIK_*: the scan code, + 0x80 for an extended key), 0 when unknown,
// and whether it is the auto-repeat of a held key.
constexpr int KeyCodeOf(intptr_t lParam) { return int((lParam >> 16) & 0x7F) | ((lParam >> 24) & 1 ? 0x80 : 0); }
constexpr bool IsKeyRepeat(intptr_t lParam) { return ((lParam >> 30) & 1) != 0 && ((lParam >> 31) & 1) == 0; }
constexpr int PointX(intptr_t lParam) { return int(int16_t(lParam & 0xFFFF)); }
constexpr int PointY(intptr_t lParam) { return int(int16_t((lParam >> 16) & 0xFFFF)); }

// What the program was built with: its named resources (bitmaps, icons), looked up by name.
struct Resource {
    const char* name;
    const uint8_t* data;
    size_t size;
};
struct Instance {
    const Resource* resources;
    size_t count;
};
const Resource* FindResource(const Instance* instance, const char* name);

struct WindowClass {
    uint32_t style;              // CS_*
    WindowProc windowProc;
    int classExtra;
    int windowExtra;
    const Instance* instance;
    Icon* icon;
    Cursor* cursor;
    int background;              // stock brush
    const char* menuName;
    const char* className;
};

struct Message {
    Window* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;
};

struct PaintStruct {
    DeviceContext* dc;
    int erase;
    Rect paint;
};

// 0 when the class exists already or the description is incomplete.
int RegisterClass(const WindowClass* windowClass);
int UnregisterClass(const char* className, const Instance* instance);

// Creates a window and sends WM_CREATE (lParam = param) before returning. `id` is a child's
// control id; a top-level window (no WS_CHILD) given a parent is owned by it, as a dialog is. Null when the class is unknown or WM_CREATE answers -1. The built-in class
// "button" makes a push button that sends WM_COMMAND (id, BN_CLICKED) to its parent when clicked.
Window* CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                       int x, int y, int width, int height, Window* parent, int id,
                       const Instance* instance, void* param);
// A visible top-level window becomes the active one: the one active before gets WM_ACTIVATE
// (WA_INACTIVE) and then this one WM_ACTIVATE (WA_ACTIVE), during the call.
int ShowWindow(Window* window, int command);
// Sends WM_PAINT at once when part of the window needs painting.
int UpdateWindow(Window* window);
int InvalidateRect(Window* window, const Rect* rect, int erase);
// An active window is deactivated first (WM_ACTIVATE with WA_INACTIVE), then it gets WM_DESTROY,
// then its children are destroyed; the pointer is dead afterwards (stale pointers are refused).
int DestroyWindow(Window* window);
int IsWindow(const Window* window);
Window* GetParent(const Window* window);
int GetDlgCtrlID(const Window* window);
int GetClientRect(const Window* window, Rect* rect);
int GetWindowText(const Window* window, char* text, int size);
uint32_t GetWindowStyle(const Window* window);
uint32_t GetWindowExStyle(const Window* window);
const char* GetClassName(const Window* window);
// The window that is active (has the keyboard), or null.
Window* GetForegroundWindow();
// Brings a visible top-level window to the front and gives it the keyboard (WM_ACTIVATE as ShowWindow
// sends them); 0 for one that is hidden, a child or being destroyed.
int SetForegroundWindow(Window* window);
// Whether the window is shown (a window being destroyed no longer is).
int IsWindowVisible(const Window* window);
// The focus: the window (a top-level one or a child, such as a button) that keys are meant for.
// Key messages still go to the top-level window the keyboard is in, which hands them on as it
// sees fit (a launcher presses its focused button); a focused button draws itself so. The window
// losing the focus gets WM_KILLFOCUS, the one getting it WM_SETFOCUS. Returns the one before.
Window* SetFocus(Window* window);
Window* GetFocus();
// The child of `parent` with the control id, or null.
Window* GetDlgItem(Window* parent, int id);

int PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// Posted messages first, then WM_QUIT once PostQuitMessage has run, then WM_PAINT for windows that
// need painting. Messages from the window system are fetched first. Never waits.
int PeekMessage(Message* message, Window* filter, uint32_t first, uint32_t last, uint32_t flags);
// Returns once a message is waiting (or the window system woke up without one).
int WaitMessage();
// Posts WM_CHAR after the WM_KEYDOWN of a key that types a character.
int TranslateMessage(const Message* message);
intptr_t DispatchMessage(const Message* message);
// WM_CLOSE destroys the window; WM_PAINT validates it; WM_SETCURSOR sets the class cursor.
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The standard cursors (the instance is unused for them). SetCursor(nullptr) hides the pointer.
Cursor* LoadCursor(const Instance* instance, int id);
Cursor* SetCursor(Cursor* cursor);

// The largest whole multiple of 640 x 480 a window can have on the screen, 0 when unknown.
int LargestWindowScale();
// The game's display window to full screen (on) or a window, at once, as Alt+Enter does.
void SetDisplayFullscreen(Window* window, bool on);
// Whether there is a display to show windows and boxes on (asked quietly).
bool CanShowWindows();
// A modal box with an OK button; IDOK once closed, 0 when none could be shown.
int MessageBox(Window* owner, const char* text, const char* caption, uint32_t type);

// Painting: the device context of BeginPaint draws into the window's picture; a bitmap resource is
// drawn by selecting it into a compatible memory context and copying with BitBlt.
DeviceContext* BeginPaint(Window* window, PaintStruct* paint);
int EndPaint(Window* window, const PaintStruct* paint);
DeviceContext* CreateCompatibleDC(DeviceContext* dc);
int DeleteDC(DeviceContext* dc);
// Returns the bitmap selected before.
Bitmap* SelectObject(DeviceContext* dc, Bitmap* bitmap);
int BitBlt(DeviceContext* dst, int x, int y, int width, int height, DeviceContext* src, int srcX, int srcY,
           uint32_t rop);
// Text in the window layer's own font (the window's "VXUIFONT" resource), in the colour SetTextColor
// chose (black at first; 0x00RRGGBB), inside `rect` of the window: DT_WORDBREAK breaks lines
// between words to fit its width (a line feed always breaks), DT_CENTER centres each line, and
// DT_CALCRECT draws nothing but sets rect's bottom to where the text ends. Returns the height
// of the text (0 without the font). `length` -1: up to the terminating zero.
constexpr uint32_t DT_CENTER = 0x01;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_CALCRECT = 0x400;
int DrawText(DeviceContext* dc, const char* text, int length, Rect* rect, uint32_t format);
uint32_t SetTextColor(DeviceContext* dc, uint32_t color);
// Fills `rect` of the window with a stock brush's colour.
int FillRect(DeviceContext* dc, const Rect* rect, int brush);
// How wide one line of text is in the window layer's font (0 without the font), and its lines' height.
int TextWidth(DeviceContext* dc, const char* text);
int TextLineHeight(DeviceContext* dc);
// Fills `rect` of the window with one colour (0x00RRGGBB).
int FillRect(DeviceContext* dc, const Rect* rect, uint32_t color);
// An 8-bit-per-pixel BMP resource (uncompressed, with its colour table); null when absent or bad.
Bitmap* LoadBitmap(const Instance* instance, const char* name);
int DeleteObject(Bitmap* bitmap);
int BitmapWidth(const Bitmap* bitmap);
int BitmapHeight(const Bitmap* bitmap);
// An icon resource: an 8-bit BMP whose colour index 0 is transparent. Lives as long as the program.
Icon* LoadIcon(const Instance* instance, const char* name);

// The picture of a top-level window's client area, 0x00RRGGBB per pixel, rows `width` apart;
// null for a window that has none (the game window shows the display instead).
const uint32_t* WindowPixels(const Window* window, int* width, int* height);
