// Whether a window manager runs on the display of an SDL window. Full screen is a request
// to it: without one, SDL takes the display's size for the window while the window stays as
// it was, and the picture is cut off, so the window layer then covers the display itself.
#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

bool WindowManagerRuns(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its own window here.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &after, &data);
    const bool found = got == Success && data && count == 1;
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;   // other window systems always have their manager
#endif
}
