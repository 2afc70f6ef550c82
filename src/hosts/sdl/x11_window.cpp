#include "hosts/sdl/x11_window.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#endif

namespace korv {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<X11Window> x11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// Xlib as SDL loaded it, held only while in use: a reference kept after SDL unloads it
// would leave it set up for a connection that is gone, and no second window would open.
class Xlib {
  public:
    Xlib() : library_(dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD)) {}
    ~Xlib() {
        if (library_) dlclose(library_);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;
    template <typename F>
    F* get(const char* name) const {
        return library_ ? reinterpret_cast<F*>(dlsym(library_, name)) : nullptr;
    }

  private:
    void* library_;
};

// The handler in force around one XGetGeometry of ours: it drops only that request's own
// error (the window is gone) and hands every other error to the handler it replaced, so a
// real fault elsewhere still shows.
struct GeometryRequest {
    Window window = 0;
    XErrorHandler before = nullptr;
};
GeometryRequest geometryRequest;

int dropOwnGeometryError(Display* display, XErrorEvent* e) {
    if (e->request_code == X_GetGeometry && e->resourceid == geometryRequest.window) return 0;
    return geometryRequest.before ? geometryRequest.before(display, e) : 0;
}

}  // namespace

std::optional<SDL_Point> x11WindowSize(SDL_Window* window) {
    const auto x = x11Of(window);
    using GetGeometry =
        Status(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    using SetErrorHandler = XErrorHandler(XErrorHandler);
    const Xlib xlib;
    auto* const getGeometry = xlib.get<GetGeometry>("XGetGeometry");
    auto* const setErrorHandler = xlib.get<SetErrorHandler>("XSetErrorHandler");
    if (!x || !getGeometry || !setErrorHandler) return std::nullopt;
    // A window destroyed from outside must not end the program here: its error, which comes
    // back as the answer to this request, is dropped.
    geometryRequest.window = x->window;
    geometryRequest.before = setErrorHandler(dropOwnGeometryError);
    Window root = 0;
    int left = 0, top = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const Status ok =
        getGeometry(x->display, x->window, &root, &left, &top, &width, &height, &border, &depth);
    setErrorHandler(geometryRequest.before);
    if (!ok || width == 0 || height == 0) return std::nullopt;
    return SDL_Point{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<bool> x11WindowManagerRuns(SDL_Window* window) {
    const auto x = x11Of(window);
    using InternAtom = Atom(Display*, const char*, Bool);
    using DefaultRoot = Window(Display*);
    using GetProperty = int(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                            unsigned long*, unsigned long*, unsigned char**);
    using Free = int(void*);
    const Xlib xlib;
    auto* const internAtom = xlib.get<InternAtom>("XInternAtom");
    auto* const defaultRoot = xlib.get<DefaultRoot>("XDefaultRootWindow");
    auto* const getProperty = xlib.get<GetProperty>("XGetWindowProperty");
    auto* const xFree = xlib.get<Free>("XFree");
    if (!x || !internAtom || !defaultRoot || !getProperty || !xFree) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = getProperty(x->display, defaultRoot(x->display),
                                   internAtom(x->display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                   False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) xFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

void x11SetWmName(SDL_Window* window, const std::string& utf8) {
    const auto x = x11Of(window);
    using TextListToProperty = int(Display*, char**, int, XICCEncodingStyle, XTextProperty*);
    using SetWmName = void(Display*, Window, XTextProperty*);
    using Free = int(void*);
    const Xlib xlib;
    auto* const toProperty = xlib.get<TextListToProperty>("Xutf8TextListToTextProperty");
    auto* const setWmName = xlib.get<SetWmName>("XSetWMName");
    auto* const xFree = xlib.get<Free>("XFree");
    using Flush = int(Display*);
    auto* const flush = xlib.get<Flush>("XFlush");
    if (!x || !toProperty || !setWmName || !xFree || !flush) return;
    std::string text = utf8;
    char* list[] = {text.data()};
    XTextProperty property{};
    // A positive answer counts characters the encodings lack, shown as blanks: still better
    // than garbled text.
    if (toProperty(x->display, list, 1, XStdICCTextStyle, &property) < 0) return;
    setWmName(x->display, x->window, &property);
    xFree(property.value);
    // SDL flushes its own title at once; ours would otherwise wait in Xlib's buffer until the
    // next request that flushes, which an idle window may not make for a long while, leaving
    // SDL's plain-string WM_NAME on view meanwhile.
    flush(x->display);
}

bool x11WaitForInput(SDL_Window* window, int milliseconds) {
    const auto x = x11Of(window);
    if (!x) return false;
    // Events Xlib already read from the connection wait in its queue, not on the socket.
    if (QLength(x->display) > 0) return true;
    pollfd fd{ConnectionNumber(x->display), POLLIN, 0};
    poll(&fd, 1, milliseconds);
    return true;
}

#else

std::optional<SDL_Point> x11WindowSize(SDL_Window*) {
    return std::nullopt;
}

std::optional<bool> x11WindowManagerRuns(SDL_Window*) {
    return std::nullopt;
}

void x11SetWmName(SDL_Window*, const std::string&) {}

bool x11WaitForInput(SDL_Window*, int) {
    return false;
}

#endif

}  // namespace korv
