// The game window's real geometry from the X server, and placing it where no window manager does.
#include "platform/sdl/sdl_x11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VX_WITH_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

static bool X11Handles(SDL_Window* window, Display** display, ::Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display && *xwindow;
}

bool X11WindowArea(SDL_Window* window, SDL_Rect* area) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Handles(window, &display, &xwindow)) return false;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, xwindow, &attrs)) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    // A window manager's frame makes the attributes' position relative to the frame.
    XTranslateCoordinates(display, xwindow, attrs.root, 0, 0, &x, &y, &child);
    *area = SDL_Rect{x, y, attrs.width, attrs.height};
    return true;
}

bool X11HasWindowManager(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Handles(window, &display, &xwindow)) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    // Older managers do not announce themselves, but they all take the root's redirect.
    XWindowAttributes root;
    if (!found && XGetWindowAttributes(display, DefaultRootWindow(display), &root))
        found = (root.all_event_masks & SubstructureRedirectMask) != 0;
    return found;
}

void X11PlaceWindow(SDL_Window* window, const SDL_Rect& area) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Handles(window, &display, &xwindow)) return;
    XMoveResizeWindow(display, xwindow, area.x, area.y, unsigned(area.w), unsigned(area.h));
    XRaiseWindow(display, xwindow);
    XFlush(display);
}

bool X11AskFullscreen(SDL_Window* window, bool on) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Handles(window, &display, &xwindow) || !X11HasWindowManager(window)) return false;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, xwindow, &attrs)) return false;
    if (on) {
        // A window of fixed size says so in its size hints, and managers keep it at that size even
        // in full screen: the hints must let it grow. (Leaving full screen, the window's own size
        // hints are set again by whoever sizes it.)
        XSizeHints* hints = XAllocSizeHints();
        long supplied = 0;
        if (hints && XGetWMNormalHints(display, xwindow, hints, &supplied) && (hints->flags & (PMinSize | PMaxSize))) {
            hints->flags &= ~(PMinSize | PMaxSize);
            XSetWMNormalHints(display, xwindow, hints);
        }
        if (hints) XFree(hints);
    }
    if (attrs.map_state == IsUnmapped) {
        // Not managed yet: the state the manager reads when the window is mapped.
        if (on)
            XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&fullscreen), 1);
        else
            XDeleteProperty(display, xwindow, state);
    } else {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xwindow;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;   // _NET_WM_STATE_ADD or _REMOVE
        e.xclient.data.l[1] = long(fullscreen);
        e.xclient.data.l[3] = 1;            // asked by an application
        XSendEvent(display, attrs.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    }
    XFlush(display);
    return true;
}

bool X11AskPlacement(SDL_Window* window, const SDL_Rect& area) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Handles(window, &display, &xwindow) || !X11HasWindowManager(window)) return false;
    XMoveResizeWindow(display, xwindow, area.x, area.y, unsigned(area.w), unsigned(area.h));
    XFlush(display);
    return true;
}

static int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void X11DestroyWindow(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    Colormap colormap = None;
    XWindowAttributes attrs;
    if (X11Handles(window, &display, &xwindow) && XGetWindowAttributes(display, xwindow, &attrs) &&
        attrs.colormap != DefaultColormapOfScreen(attrs.screen))
        colormap = attrs.colormap;
    SDL_DestroyWindow(window);
    if (colormap == None) return;
    // An SDL that frees it itself has done so by now: that refusal is expected, and only that one
    // is let pass (the errors of everything before are flushed first).
    XSync(display, False);
    XErrorHandler before = XSetErrorHandler(IgnoreXError);
    XFreeColormap(display, colormap);
    XSync(display, False);
    XSetErrorHandler(before);
}

#else

void X11DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
bool X11AskFullscreen(SDL_Window*, bool) { return false; }
bool X11AskPlacement(SDL_Window*, const SDL_Rect&) { return false; }
bool X11WindowArea(SDL_Window*, SDL_Rect*) { return false; }
bool X11HasWindowManager(SDL_Window*) { return false; }
void X11PlaceWindow(SDL_Window*, const SDL_Rect&) {}

#endif
