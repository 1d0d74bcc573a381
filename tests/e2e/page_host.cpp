// One window of the Linux backend with no navigation rule, for tests of who may call the
// page bridge: its local test page may go anywhere, as no window of the app may. Each
// page call is judged as the app judges it and printed to standard output as
// "call <command> local", "call <command> remote" or "call <command> refused", then
// answered. A line "load <address>" on standard input makes the window load it, as the
// app loads its own pages.
//   page_host START_PAGE   (a local page path, e.g. "e2e/bridge.html?server=...&name=...")
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dispatch.h"
#include "shell/gtk/bridge/page_bridge.h"
#include "shell/gtk/bridge/page_caller.h"
#include "shell/gtk/engine/local_pages.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/window/desktop_window.h"

extern const unsigned char quillora_e2e_bridge_page[];
extern const std::size_t quillora_e2e_bridge_page_size;

using namespace quillora::shell;
using namespace quillora::shell::gtk;

namespace {

const char* judged(const quillora::Result<CallerCall>& read) {
  if (!read) return "refused";
  return read->caller.local_page ? "local" : "remote";
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* window = static_cast<DesktopWindow*>(data);
  gchar* raw = nullptr;
  if (g_io_channel_read_line(channel, &raw, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  GCharPtr line(raw);
  std::string text(line.get());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  if (text.starts_with("load ")) webkit_web_view_load_uri(window->view(), text.c_str() + 5);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_host START_PAGE\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  const std::vector<LocalPage> pages{
      LocalPage{.path = "/e2e/bridge.html",
                .content = std::string_view(reinterpret_cast<const char*>(quillora_e2e_bridge_page),
                                            quillora_e2e_bridge_page_size),
                .mime_type = "text/html"}};
  auto context = adopt(webkit_web_context_new_ephemeral());
  register_local_pages(context.get(), pages);
  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  WindowOptions options;
  options.label = "host";
  options.title = "Page host";
  options.inner_size = Size{.width = 600, .height = 400};
  WindowServices services;
  services.context = context.get();
  services.settings = settings.get();
  services.page_bridge = true;
  services.start_uri = local_page_uri(argv[1]);
  services.on_page_call = [](DesktopWindow& window, std::string message,
                             WebKitScriptMessageReply* reply, JSCContext*) {
    const auto read = read_page_call(window.label(), message, window.committed_uri());
    const auto posted = parse_bridge_message(message);
    const auto call = parse_page_call(posted ? posted->call : "");
    std::printf("call %s %s\n", call ? call->command.c_str() : "?", judged(read));
    std::fflush(stdout);
    webkit_script_message_reply_return_error_message(reply, "answered by the page host");
  };
  services.on_close = [](DesktopWindow&) { gtk_main_quit(); };
  auto window = DesktopWindow::create(std::move(options), std::move(services));

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, window.get());
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
