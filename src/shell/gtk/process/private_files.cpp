#include "shell/gtk/process/private_files.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "base/report.h"
#include "storage/private_tree.h"

namespace quillora::shell::gtk {

PrivateFiles::PrivateFiles(std::vector<std::filesystem::path> folders, std::string program_name)
    : user_umask_(::umask(077)),
      walk_([folders = std::move(folders), program_name = std::move(program_name)] {
        for (const auto& folder : folders) {
          const storage::Narrowing narrowing = storage::narrow_to_owner(folder);
          if (!narrowing.first_failure) continue;
          report(program_name, *narrowing.first_failure + " (" + std::to_string(narrowing.failed) +
                                   " entries left as they are)");
        }
      }) {}

PrivateFiles::~PrivateFiles() {
  walk_.join();
  ::umask(user_umask_);
}

}  // namespace quillora::shell::gtk
