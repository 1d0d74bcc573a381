#include "app/config_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillora {
namespace {

Result<std::filesystem::path> private_fallback(const std::filesystem::path& directory) {
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("cannot create " + directory.string() + ": " + std::strerror(errno));
  struct stat status {};
  // lstat: a link there could point anywhere.
  if (::lstat(directory.c_str(), &status) != 0)
    return fail("cannot read " + directory.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return fail(directory.string() + " is not a folder of this user's own");
  if ((status.st_mode & 077) != 0 && ::chmod(directory.c_str(), 0700) != 0)
    return fail("cannot make " + directory.string() + " private: " + std::strerror(errno));
  return directory;
}

}  // namespace

Result<std::filesystem::path> config_dir(const shell::App& app) {
  if (auto directory = app.app_config_dir()) return *std::move(directory);
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  return private_fallback(temporary / "quillora-desktop");
}

}  // namespace quillora
