// The menu-bar (tray) item and its menu, given to the shell as plain data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/input/accelerator.h"

namespace quillora::shell {

class Backend;

// 8-bit RGBA, rows top to bottom.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const Image&, const Image&) = default;
};

struct MenuItem {
  enum class Kind { plain, check, separator };
  Kind kind = Kind::plain;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;                    // check items only
  std::optional<std::string> accelerator;  // e.g. "CmdOrCtrl+E"
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  std::vector<MenuItem> items;
  // The items' accelerators as the backend read them when it made the menu; a menu made
  // otherwise shows no keys.
  MenuAccelerators accelerators;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// Each entry but a separator has an id of its own, which a click hands back. The App
// handle checks a menu with this before a backend makes it.
Status check_menu_ids(const std::vector<MenuItem>& items);

struct MenuEvent {
  std::string id;
};

struct TrayOptions {
  std::string id;
  std::string title;
  std::string tooltip;
  std::string badge;  // see TrayContent
  Menu menu;
  bool menu_on_left_click = false;
  std::optional<Image> icon;
};

// What a tray item shows, all from one moment.
struct TrayContent {
  std::string title;
  std::string tooltip;
  // A short mark (a digit or two) drawn on the icon where the tray host shows the icon
  // without the title; empty for none.
  std::string badge;
  std::optional<Menu> menu;  // absent: the menu shown stays
};

// A cheap, copyable handle to the shell's tray item, found by its id.
class Tray {
 public:
  Tray(std::shared_ptr<Backend> backend, std::string id);

  const std::string& id() const { return id_; }
  // Shows title, tooltip and menu as one: no one sees the item with some of them new and
  // some old. A menu the shell cannot show is refused and the old one stays; title and
  // tooltip are shown all the same.
  Status present(TrayContent content) const;

 private:
  std::shared_ptr<Backend> backend_;
  std::string id_;
};

}  // namespace quillora::shell
