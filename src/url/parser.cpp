// The basic URL parser: a state machine over the input's code points.
#include <limits>
#include <optional>

#include "url/code_points.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/record.h"
#include "url/url.h"

namespace quillora::url {
namespace {

using detail::EncodeSet;
using detail::Record;

constexpr char32_t end_of_input = std::numeric_limits<char32_t>::max();

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

bool is_windows_drive_letter(std::u32string_view text) {
  return text.size() == 2 && detail::is_ascii_alpha(text[0]) &&
         (text[1] == U':' || text[1] == U'|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && detail::is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
         text[1] == ':';
}

// Whether `rest` begins with a drive letter that ends there or before '/', '\', '?' or '#'.
bool starts_with_windows_drive_letter(std::u32string_view rest) {
  if (rest.size() < 2 || !is_windows_drive_letter(rest.substr(0, 2))) return false;
  if (rest.size() == 2) return true;
  const char32_t third = rest[2];
  return third == U'/' || third == U'\\' || third == U'?' || third == U'#';
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
         equals_ignoring_ascii_case(segment, "%2e.") ||
         equals_ignoring_ascii_case(segment, "%2e%2e");
}

void shorten_path(Record& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::u32string clean_input(std::u32string_view input) {
  while (!input.empty() && input.front() <= 0x20)
    input.remove_prefix(1);
  while (!input.empty() && input.back() <= 0x20)
    input.remove_suffix(1);
  std::u32string out;
  out.reserve(input.size());
  for (char32_t c : input) {
    if (c != U'\t' && c != U'\n' && c != U'\r') out.push_back(c);
  }
  return out;
}

class StateMachine {
 public:
  StateMachine(std::u32string input, const Record* base) : input_(std::move(input)), base_(base) {}

  Result<Record> run() {
    for (;; ++pointer_) {
      if (auto status = step(); !status) return std::unexpected(status.error());
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    }
    return std::move(url_);
  }

 private:
  char32_t c() const {
    return pointer_ >= 0 && pointer_ < static_cast<std::ptrdiff_t>(input_.size())
               ? input_[static_cast<std::size_t>(pointer_)]
               : end_of_input;
  }

  std::u32string_view remaining() const {
    const auto start = static_cast<std::size_t>(pointer_ + 1);
    return start < input_.size() ? std::u32string_view(input_).substr(start) : U"";
  }

  std::u32string_view from_pointer() const {
    const auto start = static_cast<std::size_t>(pointer_);
    return start < input_.size() ? std::u32string_view(input_).substr(start) : U"";
  }

  bool special() const { return detail::is_special_scheme(url_.scheme); }
  bool is_slash(char32_t c) const { return c == U'/' || (special() && c == U'\\'); }
  bool ends_authority(char32_t c) const {
    return c == end_of_input || c == U'?' || c == U'#' || is_slash(c);
  }

  void append_to_buffer(char32_t c) { detail::append_utf8(buffer_, c); }

  std::size_t buffer_code_points() const {
    std::size_t count = 0;
    for (unsigned char byte : buffer_)
      count += (byte & 0xC0) != 0x80;
    return count;
  }

  void start_query() {
    url_.query = "";
    state_ = State::query;
  }
  void start_fragment() {
    url_.fragment = "";
    state_ = State::fragment;
  }

  Status step() {
    const char32_t c = this->c();
    switch (state_) {
      case State::scheme_start:
        if (detail::is_ascii_alpha(c)) {
          append_to_buffer(detail::to_ascii_lower(c));
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --pointer_;
        }
        return {};
      case State::scheme:
        return scheme_state(c);
      case State::no_scheme:
        return no_scheme_state(c);
      case State::special_relative_or_authority:
        if (c == U'/' && remaining().starts_with(U'/')) {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::relative;
          --pointer_;
        }
        return {};
      case State::path_or_authority:
        if (c == U'/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --pointer_;
        }
        return {};
      case State::relative:
        relative_state(c);
        return {};
      case State::relative_slash:
        if (special() && (c == U'/' || c == U'\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (c == U'/') {
          state_ = State::authority;
        } else {
          url_.username = base_->username;
          url_.password = base_->password;
          url_.host = base_->host;
          url_.port = base_->port;
          state_ = State::path;
          --pointer_;
        }
        return {};
      case State::special_authority_slashes:
        state_ = State::special_authority_ignore_slashes;
        if (c == U'/' && remaining().starts_with(U'/')) {
          ++pointer_;
        } else {
          --pointer_;
        }
        return {};
      case State::special_authority_ignore_slashes:
        if (c != U'/' && c != U'\\') {
          state_ = State::authority;
          --pointer_;
        }
        return {};
      case State::authority:
        return authority_state(c);
      case State::host:
        return host_state(c);
      case State::port:
        return port_state(c);
      case State::file:
        file_state(c);
        return {};
      case State::file_slash:
        file_slash_state(c);
        return {};
      case State::file_host:
        return file_host_state(c);
      case State::path_start:
        path_start_state(c);
        return {};
      case State::path:
        path_state(c);
        return {};
      case State::opaque_path:
        opaque_path_state(c);
        return {};
      case State::query:
        query_state(c);
        return {};
      case State::fragment:
        if (c != end_of_input)
          detail::append_percent_encoded(*url_.fragment, c, EncodeSet::fragment);
        return {};
    }
    return {};
  }

  Status scheme_state(char32_t c) {
    if (detail::is_ascii_alphanumeric(c) || c == U'+' || c == U'-' || c == U'.') {
      append_to_buffer(detail::to_ascii_lower(c));
      return {};
    }
    if (c != U':') {
      // Not a scheme after all: read the whole input again as a relative reference.
      buffer_.clear();
      state_ = State::no_scheme;
      pointer_ = -1;
      return {};
    }
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
      state_ = State::special_relative_or_authority;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with(U'/')) {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      url_.opaque_path = "";
      state_ = State::opaque_path;
    }
    return {};
  }

  Status no_scheme_state(char32_t c) {
    if (!base_ || (base_->opaque_path && c != U'#')) {
      return fail(base_ ? "relative URL against a base that cannot have one" : "missing scheme");
    }
    if (base_->opaque_path && c == U'#') {
      url_.scheme = base_->scheme;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      start_fragment();
    } else if (base_->scheme != "file") {
      state_ = State::relative;
      --pointer_;
    } else {
      state_ = State::file;
      --pointer_;
    }
    return {};
  }

  void relative_state(char32_t c) {
    url_.scheme = base_->scheme;
    if (c == U'/' || (special() && c == U'\\')) {
      state_ = State::relative_slash;
      return;
    }
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == U'?') {
      start_query();
    } else if (c == U'#') {
      start_fragment();
    } else if (c != end_of_input) {
      url_.query.reset();
      shorten_path(url_);
      state_ = State::path;
      --pointer_;
    }
  }

  Status authority_state(char32_t c) {
    if (c == U'@') {
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      const auto code_points = detail::decode_utf8(buffer_);
      for (char32_t code_point : code_points.value_or(U"")) {
        if (code_point == U':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        detail::append_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                                       code_point, EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail("credentials without a host");
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_code_points()) + 1;
      buffer_.clear();
      state_ = State::host;
    } else {
      append_to_buffer(c);
    }
    return {};
  }

  Status host_state(char32_t c) {
    if (c == U':' && !inside_brackets_) {
      if (buffer_.empty()) return fail("missing host");
      auto host = detail::parse_host(buffer_, !special());
      if (!host) return std::unexpected(host.error());
      url_.host = std::move(*host);
      buffer_.clear();
      state_ = State::port;
    } else if (ends_authority(c)) {
      --pointer_;
      if (special() && buffer_.empty()) return fail("missing host");
      auto host = detail::parse_host(buffer_, !special());
      if (!host) return std::unexpected(host.error());
      url_.host = std::move(*host);
      buffer_.clear();
      state_ = State::path_start;
    } else {
      if (c == U'[') inside_brackets_ = true;
      if (c == U']') inside_brackets_ = false;
      append_to_buffer(c);
    }
    return {};
  }

  Status port_state(char32_t c) {
    if (detail::is_ascii_digit(c)) {
      append_to_buffer(c);
      return {};
    }
    if (!ends_authority(c)) return fail("invalid port");
    if (!buffer_.empty()) {
      std::uint32_t port = 0;
      for (char digit : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        if (port > 65535) return fail("port out of range");
      }
      if (detail::default_port(url_.scheme) == port) {
        url_.port.reset();
      } else {
        url_.port = static_cast<std::uint16_t>(port);
      }
      buffer_.clear();
    }
    state_ = State::path_start;
    --pointer_;
    return {};
  }

  void file_state(char32_t c) {
    url_.scheme = "file";
    url_.host = "";
    if (c == U'/' || c == U'\\') {
      state_ = State::file_slash;
    } else if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c == U'?') {
        start_query();
      } else if (c == U'#') {
        start_fragment();
      } else if (c != end_of_input) {
        url_.query.reset();
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path(url_);
        } else {
          url_.path.clear();
        }
        state_ = State::path;
        --pointer_;
      }
    } else {
      state_ = State::path;
      --pointer_;
    }
  }

  void file_slash_state(char32_t c) {
    if (c == U'/' || c == U'\\') {
      state_ = State::file_host;
      return;
    }
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::path;
    --pointer_;
  }

  Status file_host_state(char32_t c) {
    if (c != end_of_input && c != U'/' && c != U'\\' && c != U'?' && c != U'#') {
      append_to_buffer(c);
      return {};
    }
    --pointer_;
    const auto buffer_text = detail::decode_utf8(buffer_).value_or(U"");
    if (is_windows_drive_letter(buffer_text)) {
      // "file://C:/" is a drive letter, not a host; the path state takes the buffer.
      state_ = State::path;
      return {};
    }
    if (buffer_.empty()) {
      url_.host = "";
      state_ = State::path_start;
      return {};
    }
    auto host = detail::parse_host(buffer_, !special());
    if (!host) return std::unexpected(host.error());
    url_.host = *host == "localhost" ? "" : std::move(*host);
    buffer_.clear();
    state_ = State::path_start;
    return {};
  }

  void path_start_state(char32_t c) {
    if (special()) {
      state_ = State::path;
      if (c != U'/' && c != U'\\') --pointer_;
    } else if (c == U'?') {
      start_query();
    } else if (c == U'#') {
      start_fragment();
    } else if (c != end_of_input) {
      state_ = State::path;
      if (c != U'/') --pointer_;
    }
  }

  void path_state(char32_t c) {
    if (c != end_of_input && !is_slash(c) && c != U'?' && c != U'#') {
      detail::append_percent_encoded(buffer_, c, EncodeSet::path);
      return;
    }
    const bool at_slash = is_slash(c);
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      if (!at_slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!at_slash) url_.path.emplace_back();
    } else {
      if (url_.scheme == "file" && url_.path.empty() && buffer_.size() == 2 &&
          detail::is_ascii_alpha(static_cast<unsigned char>(buffer_[0])) &&
          (buffer_[1] == ':' || buffer_[1] == '|')) {
        buffer_[1] = ':';
      }
      url_.path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (c == U'?') start_query();
    if (c == U'#') start_fragment();
  }

  void opaque_path_state(char32_t c) {
    if (c == U'?') {
      start_query();
    } else if (c == U'#') {
      start_fragment();
    } else if (c == U' ') {
      // A space just before the query or fragment is encoded so that it survives them.
      const auto rest = remaining();
      const bool before_query_or_fragment = rest.starts_with(U'?') || rest.starts_with(U'#');
      *url_.opaque_path += before_query_or_fragment ? "%20" : " ";
    } else if (c != end_of_input) {
      detail::append_percent_encoded(*url_.opaque_path, c, EncodeSet::c0_control);
    }
  }

  void query_state(char32_t c) {
    if (c == U'#' || c == end_of_input) {
      detail::append_percent_encoded(*url_.query, buffer_,
                                     special() ? EncodeSet::special_query : EncodeSet::query);
      buffer_.clear();
      if (c == U'#') start_fragment();
    } else {
      append_to_buffer(c);
    }
  }

  std::u32string input_;
  const Record* base_;
  Record url_;
  State state_ = State::scheme_start;
  std::string buffer_;
  std::ptrdiff_t pointer_ = 0;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

Result<Url> parse(std::string_view input, const Url* base) {
  if (input.size() > max_address_bytes) return fail("longer than 2 MiB");
  const auto code_points = detail::decode_utf8(input);
  if (!code_points) return fail("not valid UTF-8");
  std::optional<Record> base_record;
  if (base) base_record = detail::to_record(*base);
  StateMachine machine(clean_input(*code_points), base_record ? &*base_record : nullptr);
  auto record = machine.run();
  if (!record) return std::unexpected(record.error());
  Url url = detail::to_url(*record);
  // Percent-encoding and a base can make the address longer than its input was.
  if (url.href.size() > max_address_bytes) return fail("longer than 2 MiB");
  return url;
}

}  // namespace quillora::url
