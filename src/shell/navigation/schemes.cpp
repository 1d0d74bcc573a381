#include "shell/navigation/schemes.h"

#include <array>
#include <string_view>

#include "shell/engine/local_pages.h"

namespace quillora::shell {
namespace {

template <std::size_t N>
bool one_of(std::string_view scheme, const std::array<std::string_view, N>& schemes) {
  for (const auto candidate : schemes)
    if (scheme == candidate) return true;
  return false;
}

constexpr std::array<std::string_view, 2> web_page_schemes = {"http", "https"};
constexpr std::string_view made_by_maker_scheme = "about";
constexpr std::string_view blob_scheme = "blob";
constexpr std::array<std::string_view, 4> in_page_schemes = {"about", "data", "blob", "javascript"};
constexpr std::array<std::string_view, 4> frame_document_schemes = {"http", "https", "data",
                                                                    "blob"};
constexpr std::array<std::string_view, 4> shown_but_never_loaded_schemes = {
    "file", "resource", local_scheme, "webkit-pdfjs-viewer"};

}  // namespace

bool is_web_page(const url::Url& target) {
  return one_of(target.scheme, web_page_schemes);
}

bool is_made_by_its_maker(const url::Url& target) {
  return target.scheme == made_by_maker_scheme;
}

bool is_blob(const url::Url& target) {
  return target.scheme == blob_scheme;
}

bool is_of_web_origin(const url::Url& target) {
  return is_web_page(target) || is_blob(target);
}

bool in_page(const url::Url& target) {
  return one_of(target.scheme, in_page_schemes);
}

bool frame_may_show(const url::Url& target) {
  return one_of(target.scheme, frame_document_schemes);
}

bool shown_but_never_loaded(const url::Url& target) {
  return one_of(target.scheme, shown_but_never_loaded_schemes);
}

}  // namespace quillora::shell
