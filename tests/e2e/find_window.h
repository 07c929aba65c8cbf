// End-to-end helpers: finding a window by its title.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

// The first window below `w` (itself included) whose title is `name`, or 0.
inline Window FindByName(Display* d, Window w, const char* name)
{
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindByName(d, children[i], name);
    if (children) XFree(children);
    return found;
}
