// The options screen from the launcher: a window of our own, drawn in the window layer's font.
#include "app/settings/options_window.h"

#include "app/launcher/launcher_pad.h"
#include "app/launcher/modal_window.h"
#include "app/settings/options_screen.h"
#include "app/settings/options_view.h"
#include "app/launcher/shell.h"
#include "device/sound.h"
#include "platform/window.h"

namespace {

// The launcher's own colours: its buttons' faces, their focus ring and captions.
constexpr uint32_t INKS[] = {0x141B2C, 0x34466A, 0x2A3A5C, 0xFFC94A, 0x9FB6E0, 0x0A0F1A, 0xFF6A4A};
constexpr uint32_t TEXT = 0xF4F7FF;

// Made anew for each WM_PAINT; it borrows the device context from BeginPaint and must not outlive
// EndPaint.
class WindowPainter : public OptionsPainter {
public:
    explicit WindowPainter(DeviceContext* dc) : dc(dc) { SetTextColor(dc, TEXT); }
    int LineHeight() override { return TextLineHeight(dc); }
    // The leading :: picks the window layer's function; without it the name would find this
    // method.
    int TextWidth(const std::string& text) override { return ::TextWidth(dc, text.c_str()); }
    void Text(int x, int y, const std::string& text) override {
        Rect r{x, y, OPTIONS_WIDTH, y + LineHeight()};
        DrawText(dc, text.c_str(), -1, &r, 0);
    }
    // The ink is the index, so INKS must keep the order of OptionsInk.
    void Fill(const Rect& rect, OptionsInk ink) override { FillRect(dc, &rect, INKS[ink]); }

private:
    DeviceContext* dc;
};

// Input goes to the model and then asks for a repaint; drawing happens in WM_PAINT alone, which
// also renews the areas that clicks are tested against.
intptr_t OptionsProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_PAINT: {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(window, &ps);
        WindowPainter painter(dc);
        DrawOptionsScreen(painter, OPTIONS_WIDTH, OPTIONS_HEIGHT);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        if (OptionsKey(int(wParam), KeyCodeOf(lParam), IsKeyRepeat(lParam))) InvalidateRect(window, nullptr, 0);
        return 0;
    case WM_LBUTTONDOWN:
        if (ClickOptionsScreen(PointX(lParam), PointY(lParam))) InvalidateRect(window, nullptr, 0);
        return 0;
    case WM_MOUSEWHEEL:
        // The high word is signed: 0xFF88 must become -120, one step back, and not 65416.
        OptionsWheel(int(int16_t(HighWord(wParam))) / WHEEL_DELTA);
        InvalidateRect(window, nullptr, 0);
        return 0;
    case WM_CLOSE:
        // Closes the model only and skips DefWindowProc, which would destroy the window while
        // RunModalWindow still has it.
        CloseOptionsScreen();
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

void ShowOptionsWindow(Window* owner) {
    // Asked before the new window exists, since creating it may move the focus.
    Window* previousFocus = GetFocus();
    Window* box = CreateModalWindow(OPTIONS_CLASS, OptionsProc, BLACK_BRUSH, OPTIONS_CAPTION, OPTIONS_WIDTH,
                                    OPTIONS_HEIGHT, owner);
    // Nothing has been opened yet, so there is nothing to undo.
    if (!box) return;
    OpenOptionsScreen(false);
    // Its own sound, for the volumes to be heard as they move; a game's window has the device otherwise.
    const bool sound = !IsWindow(gameWindow) && OpenSound(box) == 0;
    RunModalWindow(box, owner, previousFocus, OptionsScreenOpen, [box](const PadPresses& p) {
        if (!p.directions && !p.buttons) return MODAL_PAD_NOTHING;
        OptionsPad(p);
        InvalidateRect(box, nullptr, 0);
        return MODAL_PAD_TAKEN;
    });
    // Needed where the loop ended with the screen still open, as on a WM_QUIT.
    CloseOptionsScreen();
    if (sound) CloseSound();
}
