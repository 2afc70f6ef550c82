/*
 * Runs a private X server for the window tests and lets a test look at other programs' windows
 * through a client connection of its own. The constructor keeps a fixed order: load Xlib, start
 * Xvfb and learn its display number, connect, then start a window manager if one was named; a step
 * that fails leaves its reason in failure_. The window lookups, the close request and the
 * manager's start use that connection, so they need it open. Child processes are started through
 * spawn() and awaited with waitForExit().
 */
#include "x_display.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace korv::test {

namespace {

using namespace std::chrono_literals;

// Xlib as the test's own client uses it, loaded at run time like the program's SDL does, so
// the test program links no X library of its own.
struct Xlib {
    // Declared first because members are initialised in this order, and get() reads the handle for
    // those below.
    void* library = dlopen("libX11.so.6", RTLD_NOW);
    template <typename F>
    F* get(const char* name) const {
        return library ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
    }
// Takes the pointer's type from the X header, so calls are checked like linked ones. The :: is
// needed because the member has the function's own name.
#define KORV_XLIB(name) \
    decltype(&::name) name = get<std::remove_pointer_t<decltype(&::name)>>(#name)
    KORV_XLIB(XOpenDisplay);
    KORV_XLIB(XCloseDisplay);
    KORV_XLIB(XDefaultRootWindow);
    KORV_XLIB(XInternAtom);
    KORV_XLIB(XQueryTree);
    KORV_XLIB(XGetWindowProperty);
    KORV_XLIB(XFree);
    KORV_XLIB(XSendEvent);
    KORV_XLIB(XSync);
    KORV_XLIB(XSetErrorHandler);
    KORV_XLIB(XGetAtomName);
#undef KORV_XLIB
    bool complete() const {
        return XOpenDisplay && XCloseDisplay && XDefaultRootWindow && XInternAtom && XQueryTree &&
               XGetWindowProperty && XFree && XSendEvent && XSync && XSetErrorHandler &&
               XGetAtomName;
    }
};

const Xlib& xlib() {
    static const Xlib x;
    return x;
}

// The test's own client walks a tree of windows that other programs change meanwhile: a
// window listed by one request may be gone by the next, and the answer is an error that
// must not end the test. What is tested is the program's own standard error and status.
int windowGone(Display*, XErrorEvent*) {
    return 0;
}

Display* display(void* client) {
    return static_cast<Display*>(client);
}

// args[0] must be a path, as execv() does not search PATH. An outFd or errFd below 0 becomes
// /dev/null, and keepFd reaches the child as descriptor 3. Returns -1 when fork() fails.
pid_t spawn(const std::vector<std::string>& args, const std::string& displayName, int outFd,
            int errFd, int keepFd = -1, std::vector<std::string> environment = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // putenv() keeps a pointer to the string itself; these strings live until execv(). The display
    // settings below come later and win over the same names in this list.
    for (std::string& variable : environment) putenv(variable.data());
    if (!displayName.empty()) {
        setenv("DISPLAY", displayName.c_str(), 1);
        // The window tests' own default is the driver that needs no display.
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(errFd >= 0 ? errFd : null, 2);
    if (keepFd >= 0) dup2(keepFd, 3);
    for (int fd = keepFd >= 0 ? 4 : 3; fd < 256; ++fd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit() skips the exit handlers and stream buffers copied from the test process.
    _exit(127);
}

void stop(pid_t pid) {
    // kill() with 0 or -1 would signal the test's own process group or every process it may reach.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!waitForExit(pid, 3s)) waitpid(pid, nullptr, 0);
}

}  // namespace

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        // At the last entry find() gives npos, cut to the length here: for "/usr/bin:/bin" the
        // ends are 8 and 13, and start = 14 then ends the loop. An empty entry means the current
        // directory.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

XDisplay::XDisplay(const std::string& manager) {
    if (!xlib().complete()) {
        failure_ = "libX11.so.6 cannot be loaded";
        return;
    }
    if (!startServer()) return;
    void* client = nullptr;
    for (int attempt = 0; attempt < 50 && !client; ++attempt) {
        client = xlib().XOpenDisplay(name_.c_str());
        if (!client) std::this_thread::sleep_for(100ms);
    }
    if (!client) {
        failure_ = "cannot connect to Xvfb on " + name_;
        return;
    }
    // Xlib's default handler would end the test program on the first such error.
    xlib().XSetErrorHandler(windowGone);
    client_ = client;
    if (!manager.empty() && !startManager(manager)) {
        // The null below keeps the destructor from closing the connection twice; the destructor
        // still stops a manager that was started.
        xlib().XCloseDisplay(display(client_));
        client_ = nullptr;
    }
}

XDisplay::~XDisplay() {
    // The connection goes before its server: by default Xlib ends the whole process when it finds
    // the server gone.
    if (client_) xlib().XCloseDisplay(display(client_));
    stop(manager_);
    stop(server_);
}

bool XDisplay::startServer() {
    const auto xvfb = findProgram("Xvfb");
    if (!xvfb) {
        failure_ = "Xvfb is not installed";
        return false;
    }
    // -displayfd: the server takes the first free display number and writes it when ready.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        failure_ = "no pipe";
        return false;
    }
    server_ = spawn({*xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    "", -1, -1, numberPipe[1]);
    ::close(numberPipe[1]);
    // The parent's write end is closed by now, so if Xvfb exits without writing a number, read()
    // meets the end of the pipe and number stays empty, instead of the test waiting for ever.
    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(numberPipe[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not start";
        return false;
    }
    name_ = ":" + number;
    return true;
}

bool XDisplay::startManager(const std::string& manager) {
    const auto program = findProgram(manager);
    if (!program) {
        failure_ = manager + " is not installed";
        return false;
    }
    manager_ = spawn({*program}, name_, -1, -1);
    // The manager is running once it has named its check window on the root window.
    Display* d = display(client_);
    const Atom check = xlib().XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    for (int attempt = 0; attempt < 100; ++attempt) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        xlib().XGetWindowProperty(d, xlib().XDefaultRootWindow(d), check, 0, 1, False,
                                  AnyPropertyType, &type, &format, &count, &after, &data);
        if (data) xlib().XFree(data);
        if (count > 0) {
            // close() chooses its message by this.
            managed_ = true;
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    failure_ = manager + " did not start on " + name_;
    return false;
}

// Returns the window whose _NET_WM_PID is pid, or 0. The search goes down the tree from the root,
// because a window manager may put a program's window inside a frame of its own.
unsigned long XDisplay::windowOf(pid_t pid) {
    Display* d = display(client_);
    const Atom pidAtom = xlib().XInternAtom(d, "_NET_WM_PID", False);
    std::vector<Window> pending{xlib().XDefaultRootWindow(d)};
    while (!pending.empty()) {
        const Window w = pending.back();
        pending.pop_back();
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (xlib().XGetWindowProperty(d, w, pidAtom, 0, 1, False, AnyPropertyType, &type, &format,
                                      &count, &after, &data) == Success &&
            data) {
            const bool ours = count == 1 && format == 32 &&
                              *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned>(pid);
            xlib().XFree(data);
            if (ours) return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (xlib().XQueryTree(d, w, &root, &parent, &children, &n) && children) {
            pending.insert(pending.end(), children, children + n);
            xlib().XFree(children);
        }
    }
    return 0;
}

void XDisplay::close(unsigned long window) {
    Display* d = display(client_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.format = 32;
    e.xclient.window = window;
    // With a manager the request goes to the root window, where the mask delivers it to the
    // manager. Without one the program gets WM_DELETE_WINDOW directly: an empty mask sends the
    // event to the client that made the window.
    if (managed_) {
        e.xclient.message_type = xlib().XInternAtom(d, "_NET_CLOSE_WINDOW", False);
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2;  // asked for by a pager, which is what the test is to it
        xlib().XSendEvent(d, xlib().XDefaultRootWindow(d), False,
                          SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        e.xclient.message_type = xlib().XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.data.l[0] = static_cast<long>(xlib().XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        xlib().XSendEvent(d, window, False, NoEventMask, &e);
    }
    // Sends the queued request and waits until the server has handled it.
    xlib().XSync(d, False);
}

XProperty XDisplay::property(unsigned long window, const std::string& name) {
    Display* d = display(client_);
    XProperty p;
    Atom type = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units: 1 << 24 allows 64 MiB, so an icon comes in one piece.
    if (xlib().XGetWindowProperty(d, window, xlib().XInternAtom(d, name.c_str(), False), 0, 1 << 24,
                                  False, AnyPropertyType, &type, &p.format, &count, &after,
                                  &data) != Success)
        return p;
    // Type 0 means that the window has no such property; the type and contents then stay empty.
    if (type != 0) {
        char* typeName = xlib().XGetAtomName(d, type);
        p.type = typeName;
        xlib().XFree(typeName);
    }
    if (data && p.format == 8) p.bytes.assign(reinterpret_cast<char*>(data), count);
    // Xlib hands 32-bit items over as longs, the top bit spread over the upper half.
    if (data && p.format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) p.items.push_back(items[i] & 0xFFFFFFFFul);
    }
    if (data) xlib().XFree(data);
    return p;
}

pid_t startProgram(const std::string& display, const std::vector<std::string>& args,
                   const std::string& stderrFile, const std::vector<std::string>& environment) {
    const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child gets its own copy of err. A file that cannot be opened gives -1, which spawn()
    // turns into /dev/null.
    const pid_t pid = spawn(args, display, -1, err, -1, environment);
    close(err);
    return pid;
}

// Returns the raw status from waitpid(), to be read with WIFEXITED() and its kin, or nothing when
// the limit ran out and the child was killed. The child is looked at before the clock, so a limit
// of 0 still gets one look.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

}  // namespace korv::test
