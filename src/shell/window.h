// Windows as the program sees them: options to create one, its events, and a handle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "url/url.h"

namespace quillora::shell {

class Backend;

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Where a window is and how big, as the user left it.
// The page zoom's range: browsers' steps from 50 % to 300 %.
inline constexpr double min_zoom = 0.5;
inline constexpr double max_zoom = 3.0;

struct Geometry {
  Size inner_size;
  // The frame's top left corner on the desktop; none where the window system keeps
  // positions to itself (Wayland).
  std::optional<Point> position;
  bool maximized = false;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// Where a window's web view starts: an absolute remote URL, or a compiled-in local page.
struct PageAddress {
  enum class Kind { remote, local };
  Kind kind = Kind::remote;
  std::string value;  // remote: serialised URL; local: page path such as "index.html"
  friend bool operator==(const PageAddress&, const PageAddress&) = default;
};

enum class TitleBarStyle { standard, transparent };

// Where a window stands among the others. Each backend maps it to its platform and says
// once, at start-up, what it cannot honour there.
//   overlay:  above other windows, on every workspace, beside full-screen windows, out of
//             the window cycle (taskbar, pager, window switcher).
//   ordinary: a window like any other.
// The macOS mapping: overlay is collection behaviour 321 (can join all spaces 1 + ignores
// cycle 64 + full-screen auxiliary 256) at window level 1000 (kCGScreenSaverWindowLevel);
// ordinary is 36 (managed 4 + participates in cycle 32) at level 0 (kCGNormalWindowLevel),
// each with the shell's always-on-top option on or off to match.
enum class Placement { ordinary, overlay };

class App;

// How a top-level navigation came about, as far as the engine tells.
enum class NavigationKind {
  link,      // a link was followed (clicked, or activated by a key or a script)
  redirect,  // the server sent a navigation on to another address
  form,      // a form was submitted
  history,   // back, forward or reload
  script,    // a script set the address, or the program loaded it
};

// A top-level navigation of a window's web view, as the shell reports it to the rule.
struct Navigation {
  url::Url target;
  // The target is one of the application's own compiled-in pages.
  bool local_page = false;
  NavigationKind kind = NavigationKind::script;
  // The document the window showed when the navigation began; empty before its first.
  std::string from;
  // For an about: document (about:blank, about:srcdoc), the origin it takes from the
  // document that made it, "scheme://host[:port]"; empty while that is not known, or when
  // that document had none.
  std::string inherited_origin;
};

// What a top-level navigation does to the window.
enum class NavigationVerdict {
  home,   // the window's own pages
  visit,  // another site, shown in the window while a flow its own pages began runs
          // there (a sign-in): the window says where it is, and gives such a page no
          // bridge, notifications or downloads
  leave,  // not shown: handed to the open-request handler, and the window stays
};

// Where a top-level navigation (of the view's main frame) goes. The shell asks it of
// the main frame only: frames load in place, whatever their address. It must have no
// side effects: the shell may ask it more than once per navigation.
using NavigationRule = std::function<NavigationVerdict(const Navigation&)>;

// An address leaving a window, and whether the user's own action (a click, a key press, a
// form they submitted) started it rather than a script.
struct OpenRequest {
  url::Url target;
  bool user_gesture = false;
};

// Receives what leaves a window: top-level navigations the rule does not keep, new-window
// requests the user made (target="_blank", window.open), and links the user clicks in a
// frame to addresses no frame can show (mailto:, tel:, application schemes). The shell
// never makes a window for them; what to do with the address is the handler's choice.
using OpenRequestHandler = std::function<void(const App&, const OpenRequest&)>;

// Why a window could not load (or keep) a page of its own site.
enum class LoadFailure {
  offline,      // the computer has no network
  not_found,    // the server's name does not resolve
  refused,      // the server refused the connection
  timed_out,    // the server did not answer in time
  certificate,  // the server's certificate could not be verified
  connection,   // the connection failed or broke off in another way
  crashed,      // the page's web process kept ending (a crash, a signal, out of memory)
};

// The page a window shows in place of the engine's error text, for one failure.
using UnreachablePage = std::function<std::string(LoadFailure)>;

struct WindowOptions {
  std::string label;
  PageAddress address;
  std::string title;
  // Runs in the main frame of every document, before the document's own scripts.
  std::optional<std::string> initialization_script;
  std::optional<Size> inner_size;
  std::optional<Size> min_inner_size;
  bool resizable = true;
  bool visible = true;
  Placement placement = Placement::ordinary;
  bool hidden_title = false;
  TitleBarStyle title_bar_style = TitleBarStyle::standard;
  NavigationRule navigation_rule;  // empty: every top-level navigation is home
  // While the window visits another site, a strip above its page names the site and
  // offers a button, with this label, back to the window's own pages.
  std::string back_home_label = "Back";
  OpenRequestHandler open_request_handler;  // empty: what leaves the window is dropped
  // Empty: the engine's own error text. Set: when a top-level page the rule keeps cannot
  // be loaded (no network, unknown server, refused or broken connection, no answer in
  // time, a certificate that cannot be verified), the window shows this page at the
  // failing address and reloads its start address by itself, adding no history entry:
  // at once when the network comes back, and after a growing delay while the window is
  // shown. A certificate is never accepted on the user's behalf.
  UnreachablePage unreachable_page;
  // The origin of the start address may show desktop notifications: its top-level pages
  // find the permission granted without a prompt; every other origin, frames of other
  // sites included, is refused.
  bool notifications = false;
  // Ctrl+Plus (and Ctrl+=), Ctrl+Minus, Ctrl+0 and Ctrl with the mouse wheel zoom the page
  // in browsers' steps (50 % to 300 %), reported as zoom_changed; `zoom` is where it starts.
  bool zoomable = false;
  double zoom = 1.0;
  // The keys a browser has: reload (F5, Ctrl+R; with Shift past the cache), back and
  // forward (Alt+Left, Alt+Right, the mouse's buttons), find in page (Ctrl+F, F3), print
  // (Ctrl+P), and a browser's context menu without developer tools; a page that handles
  // one of these keys itself keeps it. Every window closes on Ctrl+W as on its close
  // button, and a key of a menu entry (Ctrl+Q) acts as the entry does, whatever the page.
  bool browser_keys = false;
  // Where the frame's top left corner starts; ignored unless enough of the title bar
  // would be on one of the screens to take hold of, and where the window system lets
  // applications place windows.
  std::optional<Point> position;
  bool maximized = false;
};

enum class WindowEventKind {
  close_requested,
  // The window was shown or hidden, whoever asked for it.
  shown,
  hidden,
  // The user zoomed the page; the event carries the new level.
  zoom_changed,
  moved,
  resized,
  keyboard_focus_changed,
  scale_factor_changed,
  destroyed,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::moved;
  bool focused = false;          // for keyboard_focus_changed
  double zoom = 1.0;             // for zoom_changed: 1.0 is 100 %
  bool close_prevented = false;  // a close_requested handler sets this to keep the window
  void prevent_close() { close_prevented = true; }
};

class Window;
// Gets the application and the window with every event, so the backend that keeps the
// handler holds no handle to itself.
using WindowEventHandler = std::function<void(const App&, const Window&, WindowEvent&)>;

// A cheap, copyable handle to a window owned by the shell, found by its label.
class Window {
 public:
  Window(std::shared_ptr<Backend> backend, std::string label);

  const std::string& label() const { return label_; }
  // Shows the window, unminimised, gives it the keyboard and brings it forward.
  Status bring_forward() const;
  Status hide() const;
  Result<bool> is_visible() const;
  Result<std::string> title() const;
  // The size of the window's page area, in logical pixels.
  Result<Size> inner_size() const;
  Result<Geometry> geometry() const;
  // Raises a close request, as the title bar's close button does.
  Status close() const;
  Status set_placement(Placement placement) const;
  void on_window_event(WindowEventHandler handler) const;

 private:
  std::shared_ptr<Backend> backend_;
  std::string label_;
};

}  // namespace quillora::shell
