#include "shell/gtk/recovery/load_failure.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

std::string name(std::optional<LoadFailure> failure) {
  if (!failure) return "nothing";
  switch (*failure) {
    case LoadFailure::offline:
      return "offline";
    case LoadFailure::not_found:
      return "not_found";
    case LoadFailure::refused:
      return "refused";
    case LoadFailure::timed_out:
      return "timed_out";
    case LoadFailure::certificate:
      return "certificate";
    case LoadFailure::connection:
      return "connection";
    case LoadFailure::crashed:
      return "crashed";
  }
  return "?";
}

struct Case {
  const char* what;
  GQuark domain;
  int code;
  std::optional<LoadFailure> online;  // with a network; without one, see below
};

// Quarks are registered at run time, so the table is built in a function.
std::vector<Case> cases() {
  using enum LoadFailure;
  return {
      {"name not found", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, not_found},
      {"name lookup failed for now", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
       not_found},
      {"connection refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, refused},
      {"timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, timed_out},
      {"network unreachable", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, offline},
      {"host unreachable", G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, connection},
      {"connection closed", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, connection},
      {"broken pipe", G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, connection},
      {"bad certificate", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, certificate},
      {"TLS handshake failed", G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, certificate},
      {"transport", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, connection},
      {"network failed", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, connection},
      // No failure to reach a server: nothing, with or without a network.
      {"WebKit cancelled", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
      {"unknown protocol", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
       std::nullopt},
      {"file does not exist", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
       std::nullopt},
      {"GIO cancelled", G_IO_ERROR, G_IO_ERROR_CANCELLED, std::nullopt},
      {"policy failed", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FAILED, std::nullopt},
      {"cannot show MIME type", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE,
       std::nullopt},
      {"cannot show URI", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, std::nullopt},
      {"interrupted by policy change", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, std::nullopt},
      {"restricted port", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
       std::nullopt},
      {"download cancelled", WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER,
       std::nullopt},
      {"foreign domain", G_FILE_ERROR, G_FILE_ERROR_NOENT, std::nullopt},
  };
}

TEST(LoadFailure, EachEngineErrorStandsForItsFailure) {
  for (const auto& c : cases()) {
    GErrorPtr error(g_error_new_literal(c.domain, c.code, c.what));
    EXPECT_EQ(name(classify_load_error(error.get(), true)), name(c.online)) << c.what;
  }
  EXPECT_EQ(name(classify_load_error(nullptr, true)), "nothing");
}

// Without a network the cause the error names is beside the point: every failure to
// reach the server is "offline", and what was no failure stays none.
TEST(LoadFailure, WithoutANetworkEveryFailureIsOffline) {
  for (const auto& c : cases()) {
    GErrorPtr error(g_error_new_literal(c.domain, c.code, c.what));
    const std::optional<LoadFailure> expected =
        c.online ? std::optional(LoadFailure::offline) : std::nullopt;
    EXPECT_EQ(name(classify_load_error(error.get(), false)), name(expected)) << c.what;
  }
  EXPECT_EQ(name(classify_load_error(nullptr, false)), "nothing");
}

}  // namespace
}  // namespace quillora::shell::gtk
