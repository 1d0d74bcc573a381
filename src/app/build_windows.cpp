#include <memory>
#include <string>

#include "app/address.h"
#include "app/fatal.h"
#include "app/navigation.h"
#include "app/offline_notice.h"
#include "app/open_externally.h"
#include "app/packaged_config.h"
#include "app/unreachable_page.h"
#include "app/window_labels.h"
#include "app/windows.h"

namespace quillora {
namespace {

url::Url address_or_stop(Result<url::Url> address) {
  if (!address) stop_process(address_failure_message(address.error()));
  return *std::move(address);
}

// What leaves the two web-app windows (links to other sites, mail and phone links, the
// offline notice's "Open in browser") goes to the system's opener; the shell never opens a
// second window for a page. Each window has its own gate: a flood in one does not hold
// back a click in the other.
shell::OpenRequestHandler system_opener(std::shared_ptr<ReportOnce> report,
                                        const std::string& label) {
  return [report, gate = std::make_shared<OpenerGate>(label)](const shell::App& app,
                                                              const shell::OpenRequest& request) {
    open_externally(app, request, *report, *gate);
  };
}

shell::UnreachablePage unreachable(const url::Url& address) {
  return
      [href = address.href](shell::LoadFailure failure) { return unreachable_page(failure, href); };
}

// What both web-app windows share: the web app's address and navigation rule, the
// system's opener for what leaves it, the page shown when it cannot be reached, desktop
// notifications (a finished focus timer, say), a browser's keys, and the zoom keys, starting where
// the user left them.
void frame_web_app(shell::WindowOptions& options, const url::Url& address,
                   const std::shared_ptr<ReportOnce>& report, const WindowMemory& memory) {
  options.address = {.kind = shell::PageAddress::Kind::remote, .value = address.href};
  options.navigation_rule = web_app_navigation_rule();
  options.back_home_label = "Back to Quillora";
  options.open_request_handler = system_opener(report, options.label);
  options.unreachable_page = unreachable(address);
  options.notifications = true;
  options.zoomable = true;
  options.browser_keys = true;
  if (const auto found = memory.zoom.find(options.label); found != memory.zoom.end())
    options.zoom = found->second;
}

shell::WindowOptions main_window(const url::Url& address, const WindowMemory& memory) {
  shell::WindowOptions options;
  options.label = std::string(main_label);
  options.title = "Quillora";
  options.initialization_script = offline_notice_script(address.href);
  options.inner_size = shell::Size{.width = 1280, .height = 840};
  options.min_inner_size = shell::Size{.width = 720, .height = 560};
  options.resizable = true;
  options.visible = true;
  // Where the user left it; the first start takes the size above.
  if (memory.main) {
    options.inner_size = memory.main->inner_size;
    options.position = memory.main->position;
    options.maximized = memory.main->maximized;
  }
  return options;
}

shell::WindowOptions overlay_window() {
  shell::WindowOptions options;
  options.label = std::string(overlay_label);
  options.title = "Quillora Focus";
  options.inner_size = shell::Size{.width = 400, .height = 600};
  options.min_inner_size = shell::Size{.width = 360, .height = 420};
  // Created on top whatever the stay-on-top setting says; start-up applies it right after.
  options.placement = shell::Placement::overlay;
  options.visible = false;
  options.title_bar_style = shell::TitleBarStyle::transparent;
  options.hidden_title = true;
  return options;
}

}  // namespace

Status build_windows(const shell::App& app, const WindowMemory& memory) {
  const url::Url main_page = address_or_stop(main_address());
  const url::Url overlay_page = address_or_stop(overlay_address());
  // One report for both windows: a scheme refused in one is not reported again by the other.
  const auto report = std::make_shared<ReportOnce>(app_identity().package_name);
  shell::WindowOptions main = main_window(main_page, memory);
  frame_web_app(main, main_page, report, memory);
  if (auto created = app.create_window(std::move(main)); !created) {
    return std::unexpected(created.error());
  }
  shell::WindowOptions overlay = overlay_window();
  frame_web_app(overlay, overlay_page, report, memory);
  if (auto created = app.create_window(std::move(overlay)); !created) {
    return std::unexpected(created.error());
  }
  return {};
}

}  // namespace quillora
