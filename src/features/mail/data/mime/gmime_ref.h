#pragma once

#include <glib-object.h>

#include <memory>

namespace ostrel {

// Owns one reference to a GObject (GMime's objects, streams, filters).
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};

template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Frees a string GLib allocated.
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

} // namespace ostrel
