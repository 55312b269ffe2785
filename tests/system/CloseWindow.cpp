// corvane-close-window WINDOW-ID: asks an X11 window to close, as a window
// manager's close button does (a WM_DELETE_WINDOW message), so that a program
// under test can be seen to quit cleanly.
// corvane-close-window --atoms: creates the window-manager atoms that a bare X
// server (Xvfb without a window manager) lacks, which programs look up at
// start, and keeps its connection for up to two minutes (a bare server resets,
// and forgets its atoms, when its last client leaves).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: corvane-close-window WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "corvane-close-window: no display\n");
        return 1;
    }
    if (std::strcmp(argv[1], "--atoms") == 0)
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom(display, name, False);
        XSync(display, False);
        std::printf("ready\n");
        std::fflush(stdout);
        sleep(120);
        XCloseDisplay(display);
        return 0;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}
