#include "shell/gtk/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillora::shell::gtk {
namespace {

// Whatever a server or page suggests must stay one visible file in the download folder,
// under a name that shows what it is.
TEST(SafeDownloadName, MakesAnySuggestionOnePlainVisibleFile) {
  struct Case {
    std::string suggested;
    std::string safe;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"Bericht März.pdf", "Bericht März.pdf"},
      // Path separators never reach the file system as such.
      {"../../.bashrc", "_.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b.txt", "a_b.txt"},
      // Hidden or dot-only names.
      {".bashrc", "bashrc"},
      {"...", "download"},
      {"..", "download"},
      {" . report.pdf. ", "report.pdf"},
      {"", "download"},
      // Control characters, newlines and separators of lines.
      {"a\nb\tc\x7f.txt", "a_b_c_.txt"},
      {std::string("nul\0x.txt", 9), "nul\uFFFDx.txt"},  // invalid as UTF-8 text
      {"line\u2028break.txt", "line_break.txt"},
      // Invisible formatting that would show "invoice_exe.pdf" for an executable.
      {"invoice_\u202Efdp.exe", "invoice_fdp.exe"},
      {"zero\u200Bwidth.txt", "zerowidth.txt"},
      // Bytes that are not UTF-8 become the replacement character.
      {"caf\xe9.txt", "caf\uFFFD.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(SafeDownloadName, CutsLongNamesKeepingTheExtensionAndWholeCharacters) {
  const std::string long_name = std::string(300, 'a') + ".pdf";
  EXPECT_EQ(safe_download_name(long_name), std::string(max_download_name_bytes - 4, 'a') + ".pdf");

  // Two-byte characters: the cut never splits one.
  std::string umlauts;
  for (int i = 0; i < 150; ++i)
    umlauts += "ü";
  const std::string cut = safe_download_name(umlauts + ".tar.gz");
  EXPECT_LE(cut.size(), max_download_name_bytes);
  EXPECT_TRUE(cut.ends_with("ü.tar.gz")) << cut;

  // An "extension" longer than any real one is cut like the rest.
  const std::string no_extension = "x." + std::string(300, 'b');
  EXPECT_EQ(safe_download_name(no_extension).size(), max_download_name_bytes);
}

TEST(FreeDownloadName, NumbersBeforeTheExtensionUntilOneIsFree) {
  struct Case {
    std::string name;
    std::set<std::string> taken;
    std::optional<std::string> free;
  };
  const Case cases[] = {
      {"report.pdf", {}, "report.pdf"},
      {"report.pdf", {"report.pdf"}, "report (1).pdf"},
      {"report.pdf", {"report.pdf", "report (1).pdf"}, "report (2).pdf"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive (1).tar.gz"},
      {"README", {"README"}, "README (1)"},
      {"v1.2.txt", {"v1.2.txt"}, "v1.2 (1).txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(free_download_name(c.name, [&](const std::string& n) { return c.taken.contains(n); }),
              c.free)
        << c.name;
  }
  EXPECT_EQ(free_download_name("report.pdf", [](const std::string&) { return true; }),
            std::nullopt);
}

}  // namespace
}  // namespace quillora::shell::gtk
