#include "upgrade/replaced_files.h"

#include <algorithm>
#include <charconv>

namespace quillora::upgrade {
namespace {

constexpr std::string_view deleted_marker = " (deleted)";

// The next field of a maps line, separated by spaces; `rest` loses it and the spaces.
std::string_view take_field(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

template <typename Number>
bool read_number(std::string_view text, Number& number, int base) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "fe:01" as the kernel's dev_t, as stat() gives it (glibc's makedev).
std::optional<std::uint64_t> device_of(std::string_view text) {
  const std::size_t colon = text.find(':');
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  if (colon == std::string_view::npos || !read_number(text.substr(0, colon), major, 16) ||
      !read_number(text.substr(colon + 1), minor, 16))
    return std::nullopt;
  return ((major & 0xfffff000ULL) << 32) | ((major & 0xfffULL) << 8) |
         ((minor & 0xffffff00ULL) << 12) | (minor & 0xffULL);
}

std::optional<MappedFile> mapped_file(std::string_view line) {
  std::string_view rest = line;
  for (int skipped = 0; skipped < 3; ++skipped)  // addresses, permissions, offset
    if (take_field(rest).empty()) return std::nullopt;
  const auto device = device_of(take_field(rest));
  std::uint64_t inode = 0;
  if (!device || !read_number(take_field(rest), inode, 10) || inode == 0) return std::nullopt;
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos || rest[start] != '/') return std::nullopt;
  std::string_view path = rest.substr(start);
  const bool deleted = path.ends_with(deleted_marker);
  if (deleted) path.remove_suffix(deleted_marker.size());
  return MappedFile{.path = std::string(path), .id = {*device, inode}, .deleted = deleted};
}

}  // namespace

std::vector<MappedFile> mapped_files(std::string_view maps) {
  std::vector<MappedFile> files;
  while (!maps.empty()) {
    const std::size_t end = std::min(maps.find('\n'), maps.size());
    if (auto file = mapped_file(maps.substr(0, end));
        file && std::ranges::find(files, *file) == files.end())
      files.push_back(*std::move(file));
    maps.remove_prefix(std::min(end + 1, maps.size()));
  }
  return files;
}

std::optional<std::string> replaced_mapping(const std::vector<MappedFile>& mapped,
                                            const std::vector<std::string_view>& watched,
                                            const LookUp& look_up) {
  for (const MappedFile& file : mapped) {
    if (std::ranges::none_of(watched, [&](std::string_view name) {
          return file.path.find(name) != std::string::npos;
        }))
      continue;
    if (file.deleted) return file.path + " was replaced on disk";
    // Another device (an overlay, a bind mount) numbers its files otherwise: no news.
    const auto now = look_up(file.path);
    if (now && now->id.device == file.id.device && now->id.inode != file.id.inode)
      return file.path + " was replaced on disk";
  }
  return std::nullopt;
}

std::optional<std::string> replaced_program(const std::string& path, const FileId& at_start,
                                            const LookUp& look_up) {
  const auto now = look_up(path);
  if (!now) return path + " is missing";
  if (!now->executable) return path + " cannot be run";
  if (now->id != at_start) return path + " was replaced on disk";
  return std::nullopt;
}

}  // namespace quillora::upgrade
