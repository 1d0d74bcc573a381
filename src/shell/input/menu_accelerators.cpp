#include "shell/input/menu_accelerators.h"

namespace quillora::shell {

Result<MenuAccelerators> read_accelerators(const std::vector<MenuItem>& items) {
  MenuAccelerators accelerators;
  for (const auto& item : items) {
    if (item.kind == MenuItem::Kind::separator || !item.accelerator) continue;
    auto accelerator = parse_accelerator(*item.accelerator);
    if (!accelerator) return std::unexpected(accelerator.error());
    accelerators.insert_or_assign(item.id, std::move(*accelerator));
  }
  return accelerators;
}

}  // namespace quillora::shell
