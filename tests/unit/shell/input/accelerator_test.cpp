// Menu entries' accelerators as the program writes them, read once for the tray menu and
// the windows' keys alike.
#include "shell/input/accelerator.h"

#include <gtest/gtest.h>

#include "shell/input/menu_accelerators.h"

namespace quillora::shell {
namespace {

using enum Modifier;

TEST(ParseAccelerator, ReadsModifiersInTheirOrderAndTheKeyByItsXName) {
  const struct {
    std::string_view text;
    Accelerator accelerator;
  } cases[] = {
      {"CmdOrCtrl+E", {{control}, "E"}},
      {"CmdOrCtrl+Q", {{control}, "Q"}},
      {"CommandOrControl+q", {{control}, "Q"}},
      {"Ctrl+Shift+Z", {{control, shift}, "Z"}},
      {"shift+ctrl+z", {{shift, control}, "Z"}},
      {"Alt+F4", {{alt}, "F4"}},
      {"Option+Shift+Left", {{alt, shift}, "Left"}},
      {"Super+F12", {{super}, "F12"}},
      {"Cmd+1", {{super}, "1"}},
      {"Meta+Tab", {{super}, "Tab"}},
      {"Shift+Enter", {{shift}, "Return"}},
      {"CmdOrCtrl+Plus", {{control}, "plus"}},
      {"Escape", {{}, "Escape"}},
      {"Esc", {{}, "Escape"}},
      {"PageDown", {{}, "Page_Down"}},
      {"F24", {{}, "F24"}},
  };
  for (const auto& [text, accelerator] : cases) {
    const auto parsed = parse_accelerator(text);
    ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, accelerator) << text;
  }
}

TEST(ParseAccelerator, RefusesMalformedAcceleratorsSayingWhy) {
  const struct {
    std::string_view text, why;
  } cases[] = {
      {"", "no key"},
      {"CmdOrCtrl+", "no key"},
      {"+E", "unknown modifier \"\""},
      {"CmdOrCtrl++E", "unknown modifier \"\""},
      {"Hyper+E", "unknown modifier \"Hyper\""},
      {"Ctrl+Control+E", "modifier \"Control\" given twice"},
      {"Option+Alt+E", "modifier \"Alt\" given twice"},
      {"CmdOrCtrl+Shift", "unknown key \"Shift\""},
      {"CmdOrCtrl+EE", "unknown key \"EE\""},
      {"F0", "unknown key \"F0\""},
      {"F25", "unknown key \"F25\""},
      {"F01", "unknown key \"F01\""},
      {"CmdOrCtrl+é", "unknown key \"é\""},
  };
  for (const auto& [text, why] : cases) {
    const auto parsed = parse_accelerator(text);
    ASSERT_FALSE(parsed.has_value()) << '"' << text << '"';
    EXPECT_EQ(parsed.error().message,
              "accelerator \"" + std::string(text) + "\": " + std::string(why));
  }
}

MenuItem entry(MenuItem::Kind kind, std::string id, std::optional<std::string> accelerator) {
  MenuItem item;
  item.kind = kind;
  item.id = std::move(id);
  item.accelerator = std::move(accelerator);
  return item;
}

TEST(ReadAccelerators, KeepsEachEntrysAcceleratorByItsId) {
  const auto read = read_accelerators({
      entry(MenuItem::Kind::plain, "edit", "CmdOrCtrl+E"),
      entry(MenuItem::Kind::check, "rotate", "Alt+R"),
      entry(MenuItem::Kind::plain, "open", std::nullopt),
      // A separator's fields mean nothing.
      entry(MenuItem::Kind::separator, "", "Not+A+Key"),
      entry(MenuItem::Kind::plain, "quit", "CmdOrCtrl+Q"),
  });
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read,
            (MenuAccelerators{
                {"edit", {{control}, "E"}}, {"rotate", {{alt}, "R"}}, {"quit", {{control}, "Q"}}}));
}

TEST(ReadAccelerators, AnEntryWhoseAcceleratorCannotBeReadRefusesTheMenu) {
  const auto read = read_accelerators({entry(MenuItem::Kind::plain, "edit", "CmdOrCtrl+E"),
                                       entry(MenuItem::Kind::plain, "quit", "CmdOrCtrl+Nope")});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message, "accelerator \"CmdOrCtrl+Nope\": unknown key \"Nope\"");
}

}  // namespace
}  // namespace quillora::shell
