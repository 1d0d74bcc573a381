#include "assets/assets.h"

extern const unsigned char quillora_setup_page[];
extern const std::size_t quillora_setup_page_size;
extern const unsigned char quillora_offline_notice[];
extern const std::size_t quillora_offline_notice_size;
extern const unsigned char quillora_unreachable_page[];
extern const std::size_t quillora_unreachable_page_size;
extern const unsigned char quillora_window_icon[];
extern const std::size_t quillora_window_icon_size;

namespace quillora::assets {

namespace {

std::string_view as_text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view setup_page() {
  return as_text(quillora_setup_page, quillora_setup_page_size);
}

std::string_view offline_notice_template() {
  return as_text(quillora_offline_notice, quillora_offline_notice_size);
}

std::string_view unreachable_page_template() {
  return as_text(quillora_unreachable_page, quillora_unreachable_page_size);
}

std::span<const std::uint8_t, window_icon_side * window_icon_side * 4> window_icon_rgba() {
  // The build checks the decoded size, so the fixed extent always holds.
  return std::span<const std::uint8_t, window_icon_side * window_icon_side * 4>(
      quillora_window_icon, window_icon_side * window_icon_side * 4);
}

}  // namespace quillora::assets
