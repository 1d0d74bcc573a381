#include "shell/gtk/downloads/download_name.h"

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

std::string repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i)
    result += text;
  return result;
}

// Characters that draw as blank without being white space, and runs of white space, would
// push a name's real extension out of sight: "invoice.pdf" and, far to the right, ".sh".
TEST(SafeDownloadName, LeavesNoBlankThatCouldHideTheExtension) {
  struct Case {
    std::string suggested;
    std::string safe;
  };
  const Case cases[] = {
      {"invoice.pdf" + repeated("\u3164", 12) + ".sh", "invoice.pdf.sh"},  // Hangul filler
      {"invoice.pdf" + repeated("\u2800", 30) + ".sh", "invoice.pdf.sh"},  // braille blank
      {"invoice.pdf\u115F\u1160\uFFA0\U0001D159.sh", "invoice.pdf.sh"},    // their kin
      {"invoice.pdf\u034F\u17B4\U000E0041.sh", "invoice.pdf.sh"},  // other default-ignorables
      {"invoice.pdf" + repeated(" ", 40) + ".sh", "invoice.pdf .sh"},
      {"invoice.pdf \u3000\u00A0\u2003\u3164 .sh", "invoice.pdf .sh"},
      {"a \u3164 b.txt", "a b.txt"},
      {"a\u3000b.txt", "a\u3000b.txt"},  // one white space stays as it is
      // Joiners and variation selectors neither stand alone nor come in runs.
      {"invoice.pdf" + repeated("\u200D", 20) + ".sh", "invoice.pdf.sh"},
      {"x\u200D\u200C\u200Dy.txt", "x\u200Dy.txt"},
      {"x" + repeated("\uFE0F", 20) + ".txt", "x\uFE0F.txt"},
      {"\uFE0F\u200Dreport.txt", "report.txt"},
      {"report \uFE0F\u200D.txt", "report .txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(SafeDownloadName, KeepsOrdinaryNamesAsTheyAre) {
  for (const std::string name : {
           "report.pdf", "backup 2024-05-01.tar.gz",
           "\u041E\u0442\u0447\u0451\u0442 \u0437\u0430 \u043C\u0430\u0439.docx",  // Russian
           "\u5831\u544A\u66F8 \u7B2C3\u7248.pdf",                                 // Japanese
           "\uBCF4\uACE0\uC11C.hwp",                                               // Korean
           "\u062A\u0642\u0631\u064A\u0631.pdf",                                   // Arabic
           "\u0930\u093F\u092A\u094B\u0930\u094D\u091F.pdf",                       // Hindi
           "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.txt",  // Persian, with its non-joiner
           "\U0001F389 party.jpg",
           "\u2764\uFE0F.png",                     // an emoji in emoji presentation
           "\U0001F469\u200D\U0001F4BB notes.md",  // two emoji joined into one
           "\U0001F44D\U0001F3FD.gif",             // with a skin tone
       })
    EXPECT_EQ(safe_download_name(name), name);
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
