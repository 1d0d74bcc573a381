// The tray item's menu, exported over D-Bus with libdbusmenu-glib
// (com.canonical.dbusmenu). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "base/error.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

class DbusMenu {
 public:
  // The entry's id and the time of the host's event (the user's click or key press on the
  // entry), 0 when the host sent none.
  using ActivateHandler = std::function<void(const std::string& id, std::uint32_t time)>;

  // Exports an empty menu at `object_path` on the shared session connection.
  DbusMenu(std::string object_path, ActivateHandler on_activate);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  const std::string& object_path() const { return object_path_; }

  // Brings the exported menu to `menu` in place. Hosts that cache the menu refresh only
  // its structure on LayoutUpdated, so an entry that stays keeps its dbusmenu item and
  // has just its changed properties set (ItemsPropertiesUpdated); only entries that
  // come, go or move change the layout. The menu was checked when it was made: its ids
  // tell its entries apart and its accelerators were read (Menu::accelerators).
  void set_menu(const Menu& menu);

 private:
  struct Entry {
    std::string id;
    bool enabled = true;
  };

  int numeric_id(const std::string& id);
  int separator_numeric_id(std::size_t ordinal);
  void detach_items();
  void remove_items_not_in(const std::vector<int>& ids);
  static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);
  void deliver_activations();

  std::string object_path_;
  ActivateHandler on_activate_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;  // one root for the object's life
  // dbusmenu ids stay the same for an item id across menus, so a host that holds the
  // old layout still activates the right entry, and an entry that stays is updated in
  // place.
  std::map<std::string, int> numeric_ids_;
  std::vector<int> separator_numeric_ids_;
  int next_numeric_id_ = 1;
  std::map<int, Entry> entries_;  // the shown menu, by dbusmenu id
  std::vector<std::pair<std::string, std::uint32_t>> pending_activations_;  // id, time
  MainLoopCall delivery_;
};

}  // namespace quillora::shell::gtk
