// Owning handles for GLib, GIO and GTK values (and the few other C values the backend
// keeps), so code never pairs a reference by hand. One style for all of them: a handle
// names the function that lets go of its value. System headers only, so a build tool can
// use it as well as the backend.
#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <type_traits>

namespace quillora::shell::gtk {

// Owns one reference or allocation of a T, let go of with `unref`.
template <class T, auto unref>
struct Unref {
  void operator()(T* value) const { unref(value); }
};
template <class T, auto unref>
using GPtr = std::unique_ptr<T, Unref<T, unref>>;

template <class T>
using GObjectPtr = GPtr<T, g_object_unref>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;
using GSourcePtr = GPtr<GSource, g_source_unref>;
using GCharPtr = GPtr<gchar, g_free>;
using GStrvPtr = GPtr<gchar*, g_strfreev>;
using GErrorPtr = GPtr<GError, g_error_free>;
using GTypeClassPtr = GPtr<GTypeClass, g_type_class_unref>;
// Holds a variant whose floating reference has been sunk.
using GVariantPtr = GPtr<GVariant, g_variant_unref>;
using GDBusNodeInfoPtr = GPtr<GDBusNodeInfo, g_dbus_node_info_unref>;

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

inline GVariantPtr take_variant(GVariant* variant) {
  return GVariantPtr(g_variant_ref_sink(variant));
}

// A toplevel widget taken with g_object_ref_sink is destroyed (GTK keeps toplevels alive
// until then) before the reference is dropped.
inline void destroy_toplevel(gpointer widget) {
  gtk_widget_destroy(static_cast<GtkWidget*>(widget));
  g_object_unref(widget);
}
template <class T>
using ToplevelPtr = GPtr<T, destroy_toplevel>;

// Connects a plain function (no captures, no member function) to a signal: the compiler
// checks what G_CALLBACK would otherwise cast blindly.
template <class Function>
requires std::is_function_v<Function> gulong connect_signal(gpointer instance, const char* signal,
                                                            Function* handler, gpointer data) {
  return g_signal_connect(instance, signal, G_CALLBACK(handler), data);
}

// The one place a GError becomes text.
inline std::string describe(const GError* error) {
  return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

}  // namespace quillora::shell::gtk
