// A test host for the tray item: creates a StatusNotifierItem from the JSON options
// given as its argument and changes it on cue. Commands arrive on stdin as JSON lines
// ({"title": ...}, {"tooltip": ...}, {"badge": ...}, {"menu": [...]}, {"second_item": OPTIONS},
// {"quit": true}); events go to stdout as JSON lines: ready, done (with ok/error)
// after each command, activated. A menu is checked and its accelerators read first, as the
// App handle and the backend do before the item gets it.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "shell/gtk/sni/status_notifier_item.h"
#include "shell/input/menu_accelerators.h"

namespace {

using nlohmann::json;
using quillora::shell::Image;
using quillora::shell::Menu;
using quillora::shell::MenuItem;
using quillora::shell::TrayOptions;
using quillora::shell::gtk::StatusNotifierItem;

void say(const json& event) {
  std::cout << event.dump() << std::endl;
}

quillora::Result<Menu> menu_from(const json& items) {
  Menu menu;
  for (const json& entry : items) {
    MenuItem item;
    const std::string kind = entry.value("kind", "plain");
    item.kind = kind == "check"       ? MenuItem::Kind::check
                : kind == "separator" ? MenuItem::Kind::separator
                                      : MenuItem::Kind::plain;
    item.id = entry.value("id", "");
    item.text = entry.value("text", "");
    item.enabled = entry.value("enabled", true);
    item.checked = entry.value("checked", false);
    if (entry.contains("accelerator")) item.accelerator = entry["accelerator"].get<std::string>();
    menu.items.push_back(std::move(item));
  }
  if (auto ids = quillora::shell::check_menu_ids(menu.items); !ids)
    return std::unexpected(ids.error());
  auto accelerators = quillora::shell::read_accelerators(menu.items);
  if (!accelerators) return std::unexpected(accelerators.error());
  menu.accelerators = std::move(*accelerators);
  return menu;
}

// "icon": {"width": w, "height": h, "rgba": [bytes...]}
quillora::Result<TrayOptions> options_from(const json& given) {
  TrayOptions options;
  options.id = given.value("id", "quillora-focus");
  options.title = given.value("title", "");
  options.tooltip = given.value("tooltip", "");
  options.badge = given.value("badge", "");
  auto menu = menu_from(given.value("menu", json::array()));
  if (!menu) return std::unexpected(menu.error());
  options.menu = std::move(*menu);
  options.menu_on_left_click = given.value("menu_on_left_click", true);
  if (given.contains("icon")) {
    const json& icon = given["icon"];
    options.icon = Image{icon["width"].get<std::uint32_t>(), icon["height"].get<std::uint32_t>(),
                         icon["rgba"].get<std::vector<std::uint8_t>>()};
  }
  return options;
}

struct Host {
  std::unique_ptr<StatusNotifierItem> item;
  GMainLoop* loop = nullptr;
};

void run_command(Host& host, const json& command) {
  quillora::Status status;
  if (command.contains("title")) {
    status = host.item->set_title(command["title"].get<std::string>());
  } else if (command.contains("tooltip")) {
    status = host.item->set_tooltip(command["tooltip"].get<std::string>());
  } else if (command.contains("badge")) {
    status = host.item->set_badge(command["badge"].get<std::string>());
  } else if (command.contains("menu")) {
    auto menu = menu_from(command["menu"]);
    if (menu)
      host.item->set_menu(*menu);
    else
      status = std::unexpected(menu.error());
  } else if (command.contains("second_item")) {
    auto options = options_from(command["second_item"]);
    if (!options) {
      status = std::unexpected(options.error());
    } else if (auto second = StatusNotifierItem::create(*options, "Quillora",
                                                        [](const std::string&, std::uint32_t) {});
               !second) {
      status = std::unexpected(second.error());
    }
  } else if (command.contains("quit")) {
    host.item.reset();
    g_main_loop_quit(host.loop);
  }
  say(status ? json{{"event", "done"}, {"ok", true}}
             : json{{"event", "done"}, {"ok", false}, {"error", status.error().message}});
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  gchar* line = nullptr;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(host.loop);
    return G_SOURCE_REMOVE;
  }
  if (line && host.item) run_command(host, json::parse(line));
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sni_host OPTIONS_JSON\n";
    return 2;
  }
  Host host;
  auto options = options_from(json::parse(argv[1]));
  if (!options) {
    say({{"event", "error"}, {"message", options.error().message}});
    return 1;
  }
  auto item = StatusNotifierItem::create(
      *options, "Quillora", [](const std::string& id, std::uint32_t time) {
        say({{"event", "activated"}, {"id", id}, {"time", time}});
      });
  if (!item) {
    say({{"event", "error"}, {"message", item.error().message}});
    return 1;
  }
  host.item = std::move(*item);
  host.loop = g_main_loop_new(nullptr, FALSE);
  say({{"event", "ready"}, {"bus_name", host.item->bus_name()}});

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, &host);
  g_main_loop_run(host.loop);
  g_io_channel_unref(input);
  host.item.reset();
  g_main_loop_unref(host.loop);
  return 0;
}
