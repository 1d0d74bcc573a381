#include "shell/gtk/sni/dbus_menu.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "shell/gtk/sni/tray_format.h"

namespace quillora::shell::gtk {
namespace {

// The properties set_menu owns on an entry; whatever is not wanted is removed.
constexpr std::array<const char*, 6> managed_properties{
    DBUSMENU_MENUITEM_PROP_TYPE,         DBUSMENU_MENUITEM_PROP_LABEL,
    DBUSMENU_MENUITEM_PROP_ENABLED,      DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
    DBUSMENU_MENUITEM_PROP_TOGGLE_STATE, DBUSMENU_MENUITEM_PROP_SHORTCUT,
};

// One entry of a menu about to be shown, with the properties it should have.
struct PlannedEntry {
  const MenuItem* item = nullptr;
  std::vector<std::pair<std::string_view, GVariantPtr>> properties;

  bool separator() const { return item->kind == MenuItem::Kind::separator; }
  void want(std::string_view name, GVariant* value) {
    properties.emplace_back(name, take_variant(value));
  }
};

GVariantPtr shortcut_value(const Accelerator& accelerator) {
  GVariantBuilder combination;
  g_variant_builder_init(&combination, G_VARIANT_TYPE("as"));
  for (const std::string& key : dbusmenu_shortcut(accelerator))
    g_variant_builder_add(&combination, "s", key.c_str());
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&shortcuts, g_variant_builder_end(&combination));
  return take_variant(g_variant_builder_end(&shortcuts));
}

PlannedEntry plan(const MenuItem& item, const MenuAccelerators& accelerators) {
  PlannedEntry entry{&item, {}};
  if (entry.separator()) {
    entry.want(DBUSMENU_MENUITEM_PROP_TYPE, g_variant_new_string("separator"));
    return entry;
  }
  entry.want(DBUSMENU_MENUITEM_PROP_LABEL,
             g_variant_new_string(escape_mnemonics(item.text).c_str()));
  entry.want(DBUSMENU_MENUITEM_PROP_ENABLED, g_variant_new_boolean(item.enabled));
  if (item.kind == MenuItem::Kind::check) {
    entry.want(DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
               g_variant_new_string(DBUSMENU_MENUITEM_TOGGLE_CHECK));
    entry.want(DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
               g_variant_new_int32(item.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED));
  }
  if (const auto accelerator = accelerators.find(item.id); accelerator != accelerators.end())
    entry.properties.emplace_back(DBUSMENU_MENUITEM_PROP_SHORTCUT,
                                  shortcut_value(accelerator->second));
  return entry;
}

// dbusmenu emits nothing for a value a property already has (and drops one set to its
// default, which the server sends as a removal), so setting every wanted value sends
// exactly the changed ones; a property is removed only if it is there.
void apply(DbusmenuMenuitem* node, const PlannedEntry& entry) {
  for (const char* name : managed_properties) {
    const auto wanted = std::ranges::find(entry.properties, std::string_view(name),
                                          &std::pair<std::string_view, GVariantPtr>::first);
    if (wanted != entry.properties.end()) {
      dbusmenu_menuitem_property_set_variant(node, name, wanted->second.get());
    } else if (dbusmenu_menuitem_property_exist(node, name)) {
      dbusmenu_menuitem_property_remove(node, name);
    }
  }
}

// dbusmenu_menuitem_child_find finds nothing in the libdbusmenu this builds against,
// so the children are searched here.
// Workaround: libdbusmenu-glib 18.10.20180917 child_find never looks at a child; no upstream
// report found. Remove when dbusmenu_menuitem_child_find finds an existing id.
DbusmenuMenuitem* child_with_id(DbusmenuMenuitem* parent, int id) {
  for (GList* child = dbusmenu_menuitem_get_children(parent); child; child = child->next) {
    auto* node = static_cast<DbusmenuMenuitem*>(child->data);
    if (dbusmenu_menuitem_get_id(node) == id) return node;
  }
  return nullptr;
}

}  // namespace

DbusMenu::DbusMenu(std::string object_path, ActivateHandler on_activate)
    : object_path_(std::move(object_path)),
      on_activate_(std::move(on_activate)),
      server_(dbusmenu_server_new(object_path_.c_str())),
      root_(dbusmenu_menuitem_new_with_id(0)) {
  dbusmenu_menuitem_property_set(root_.get(), DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                 DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
  dbusmenu_server_set_root(server_.get(), root_.get());
}

DbusMenu::~DbusMenu() {
  detach_items();
  delivery_.cancel();
}

int DbusMenu::numeric_id(const std::string& id) {
  const auto [at, added] = numeric_ids_.try_emplace(id, next_numeric_id_);
  if (added) ++next_numeric_id_;
  return at->second;
}

int DbusMenu::separator_numeric_id(std::size_t ordinal) {
  while (separator_numeric_ids_.size() <= ordinal) {
    separator_numeric_ids_.push_back(next_numeric_id_++);
  }
  return separator_numeric_ids_[ordinal];
}

void DbusMenu::set_menu(const Menu& menu) {
  std::vector<PlannedEntry> planned;
  planned.reserve(menu.items.size());
  for (const MenuItem& item : menu.items)
    planned.push_back(plan(item, menu.accelerators));

  std::vector<int> ids;
  ids.reserve(planned.size());
  std::size_t separators = 0;
  for (const PlannedEntry& entry : planned)
    ids.push_back(entry.separator() ? separator_numeric_id(separators++)
                                    : numeric_id(entry.item->id));

  // Entries that are gone leave first, so the positions below count only those that stay.
  remove_items_not_in(ids);
  std::map<int, Entry> entries;
  for (std::size_t at = 0; at < planned.size(); ++at) {
    const auto position = static_cast<guint>(at);
    const PlannedEntry& entry = planned[at];
    if (DbusmenuMenuitem* node = child_with_id(root_.get(), ids[at])) {
      apply(node, entry);
      if (dbusmenu_menuitem_get_position(node, root_.get()) != position)
        dbusmenu_menuitem_child_reorder(root_.get(), node, position);
    } else {
      // Properties go on before the entry joins: hosts learn them with the new layout.
      GObjectPtr<DbusmenuMenuitem> child(dbusmenu_menuitem_new_with_id(ids[at]));
      apply(child.get(), entry);
      connect_signal(child.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, on_item_activated, this);
      // The parent takes its own reference.
      dbusmenu_menuitem_child_add_position(root_.get(), child.get(), position);
    }
    if (!entry.separator()) entries.emplace(ids[at], Entry{entry.item->id, entry.item->enabled});
  }
  entries_ = std::move(entries);
}

void DbusMenu::remove_items_not_in(const std::vector<int>& ids) {
  std::vector<DbusmenuMenuitem*> gone;
  for (GList* child = dbusmenu_menuitem_get_children(root_.get()); child; child = child->next) {
    auto* node = static_cast<DbusmenuMenuitem*>(child->data);
    if (std::ranges::find(ids, dbusmenu_menuitem_get_id(node)) == ids.end()) gone.push_back(node);
  }
  for (DbusmenuMenuitem* node : gone) {
    g_signal_handlers_disconnect_by_data(node, this);
    dbusmenu_menuitem_child_delete(root_.get(), node);  // drops the parent's reference
  }
}

void DbusMenu::detach_items() {
  for (GList* child = dbusmenu_menuitem_get_children(root_.get()); child; child = child->next) {
    g_signal_handlers_disconnect_by_data(child->data, this);
  }
}

void DbusMenu::on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self) {
  auto* menu = static_cast<DbusMenu*>(self);
  const auto entry = menu->entries_.find(dbusmenu_menuitem_get_id(item));
  // Hosts do not send clicks on disabled entries, but any D-Bus client can.
  if (entry == menu->entries_.end() || !entry->second.enabled) return;
  menu->pending_activations_.emplace_back(entry->second.id, timestamp);
  // The handler usually replaces this very menu; doing that from inside the item's own
  // signal emission would free the item under dbusmenu's feet, so deliver from idle.
  if (!menu->delivery_.pending())
    menu->delivery_.when_free([menu] { menu->deliver_activations(); }, G_PRIORITY_DEFAULT);
}

void DbusMenu::deliver_activations() {
  // Local copies: the handler may end the tray item, and this menu with it.
  const ActivateHandler on_activate = on_activate_;
  const auto activations = std::exchange(pending_activations_, {});
  for (const auto& [id, time] : activations)
    on_activate(id, time);
}

}  // namespace quillora::shell::gtk
