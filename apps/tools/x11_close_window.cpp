// Asks a window, found by its title, to close as the window manager's close button does
// (WM_DELETE_WINDOW). Waits up to the given seconds for the window to appear.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static bool g_failed = false;

// A window that went away between the look-up and the send is an X error, not a reason to exit.
static int OnXError(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

static Window FindByName(Display* d, Window w, const char* name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = FindByName(d, children[i], name);
    if (children) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_close_window TITLE [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_close_window: no display\n");
        return 2;
    }
    // The game may replace its first window (a window is made again when its GL setup needs another
    // visual), so the window is looked up afresh for each try and a send that meets a window already
    // gone is tried again.
    XSetErrorHandler(OnXError);
    for (int i = 0; i < seconds * 10; ++i) {
        const Window w = FindByName(d, DefaultRootWindow(d), argv[1]);
        XWindowAttributes a{};
        g_failed = false;
        if (w && XGetWindowAttributes(d, w, &a) && !g_failed && a.map_state == IsViewable) break;
        usleep(100000);
    }
    usleep(500000);  // let the game run a few frames
    bool sent = false;
    for (int i = 0; i < seconds * 10 && !sent; ++i) {
        const Window w = FindByName(d, DefaultRootWindow(d), argv[1]);
        if (w) {
            g_failed = false;
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", True);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &ev);
            XSync(d, False);
            sent = !g_failed;
        }
        if (!sent) usleep(100000);
    }
    if (!sent) {
        std::fprintf(stderr, "x11_close_window: no window named %s took the close request\n", argv[1]);
        XCloseDisplay(d);
        return 1;
    }
    XCloseDisplay(d);
    return 0;
}
