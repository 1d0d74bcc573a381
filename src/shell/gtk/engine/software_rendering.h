// Without a GPU the UI process has no use for OpenGL: WebKit draws pages in the web
// process and hands this process plain bitmaps. Mesa's software driver (llvmpipe, with
// LLVM relocated into private pages, about 25 MiB) would load here anyway, once for
// GDK's GLX check when the display opens and once for WebKit's EGL display.
// Workaround: GTK 3.24.38 and WebKitGTK 2.50 load Mesa 22.3 through libglvnd 1.6 without a GPU;
// no upstream report found. Remove when neither opens GL in a process that draws none.
#pragma once

#include <optional>
#include <string>

namespace quillora::shell::gtk {

// Whether the machine has a GPU render node; without one WebKit draws in software.
bool has_gpu_render_node();

// While alive, GDK and WebKit in this process find no OpenGL driver. Make it before GTK
// opens the display and end it once the first web view exists (both look only once),
// before the web process starts: that process needs EGL, and it and anything the app
// opens inherit the environment as it was.
class GlKeptOutOfThisProcess {
 public:
  GlKeptOutOfThisProcess();
  ~GlKeptOutOfThisProcess();
  GlKeptOutOfThisProcess(const GlKeptOutOfThisProcess&) = delete;
  GlKeptOutOfThisProcess& operator=(const GlKeptOutOfThisProcess&) = delete;

 private:
  std::optional<std::string> egl_vendor_dirs_;
  std::optional<std::string> gdk_gl_;
};

}  // namespace quillora::shell::gtk
