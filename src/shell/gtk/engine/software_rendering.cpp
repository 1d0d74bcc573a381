#include "shell/gtk/engine/software_rendering.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace quillora::shell::gtk {
namespace {

// libglvnd looks for EGL drivers here; an empty folder means none.
constexpr const char* egl_vendor_dirs = "__EGL_VENDOR_LIBRARY_DIRS";
constexpr const char* gdk_gl = "GDK_GL";

std::optional<std::string> replace(const char* name, const char* value) {
  std::optional<std::string> before;
  if (const char* current = g_getenv(name)) before = current;
  g_setenv(name, value, TRUE);
  return before;
}

void restore(const char* name, const std::optional<std::string>& before) {
  if (before)
    g_setenv(name, before->c_str(), TRUE);
  else
    g_unsetenv(name);
}

}  // namespace

bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

GlKeptOutOfThisProcess::GlKeptOutOfThisProcess()
    : egl_vendor_dirs_(replace(egl_vendor_dirs, "/dev/null/no-egl-drivers")),
      gdk_gl_(replace(gdk_gl, "disable")) {}

GlKeptOutOfThisProcess::~GlKeptOutOfThisProcess() {
  restore(egl_vendor_dirs, egl_vendor_dirs_);
  restore(gdk_gl, gdk_gl_);
}

}  // namespace quillora::shell::gtk
