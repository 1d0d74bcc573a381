// Owning handles for GLib objects and allocations, so backend code never pairs
// a reference by hand.
#pragma once

#include <glib-object.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <type_traits>

namespace quillora::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a *_new() result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}
// Adds a reference of our own, for objects someone else created.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Owns one reference of a GLib type that has an unref function of its own.
template <class T, auto unref>
struct Unref {
  void operator()(T* value) const { unref(value); }
};
template <class T, auto unref>
using GPtr = std::unique_ptr<T, Unref<T, unref>>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;
using GSourcePtr = GPtr<GSource, g_source_unref>;

// Owns a toplevel widget taken with g_object_ref_sink: destroys it (GTK keeps toplevels
// alive until then), then drops the reference.
struct ToplevelDestroy {
  void operator()(gpointer widget) const {
    gtk_widget_destroy(static_cast<GtkWidget*>(widget));
    g_object_unref(widget);
  }
};
template <class T>
using ToplevelPtr = std::unique_ptr<T, ToplevelDestroy>;

// Connects a plain function (no captures, no member function) to a signal: the compiler
// checks what G_CALLBACK would otherwise cast blindly.
template <class Function>
requires std::is_function_v<Function> gulong connect_signal(gpointer instance, const char* signal,
                                                            Function* handler, gpointer data) {
  return g_signal_connect(instance, signal, G_CALLBACK(handler), data);
}

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The one place a GError becomes text.
inline std::string describe(const GError* error) {
  return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

}  // namespace quillora::shell::gtk
