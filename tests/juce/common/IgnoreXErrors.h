#pragma once

#include <dlfcn.h>

// Without a window manager the X server refuses a few window properties, and outside an
// application object nobody replaces Xlib's default error handler, which ends the process.
// The framework loads Xlib at run time; the handler is replaced through that same library.
inline int ignoreXError(void*, void*)
{
    return 0;
}

inline bool ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // the library stays loaded for the rest of the run, with the handler in place
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr)
        return false;
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr)
        setHandler(ignoreXError);
    return setHandler != nullptr;
}
