#include "app/saving.h"

#include <utility>

#include "app/config_dir.h"
#include "app/packaged_config.h"
#include "base/report.h"
#include "focus/file.h"
#include "storage/kept_file.h"

namespace quillora {
namespace {

void print(const std::string& line) {
  report(app_identity().package_name, line);
}

shell::Notification failing_notice(const std::string& what, const std::string& why) {
  return {.id = "save-failing",
          .title = "Quillora cannot save " + what,
          .body =
              "Your changes are kept while Quillora runs and saved as soon as the disk "
              "allows. " +
              why};
}

}  // namespace

std::unique_ptr<storage::FileWriter> make_writer(const shell::App& app,
                                                 storage::WriterTiming timing) {
  storage::FileWriter::Listener listener{
      .report = print,
      .failing =
          [app](const std::string& what, const std::string& why) {
            (void)app.run_on_main_thread(
                [app, notice = failing_notice(what, why)] { (void)app.notify(notice); });
          },
  };
  return std::make_unique<storage::FileWriter>([app] { return config_dir(app); },
                                               std::move(listener), timing);
}

void keep_unreadable_focus_file(const shell::App& app, storage::FileWriter& writer,
                                const std::filesystem::path& directory, const std::string& why) {
  const auto earlier = storage::kept_already(directory, focus::file_name);
  const std::string kept =
      earlier ? earlier->filename().string()
              : storage::kept_name(focus::file_name, std::chrono::system_clock::now());
  const std::filesystem::path original = directory / focus::file_name;
  print(original.string() + " is not used: " + why + ". It will be kept as " +
        (directory / kept).string() + " before anything replaces it.");
  (void)app.notify({.id = "focus-file-unreadable",
                    .title = "Your focus areas could not be read",
                    .body = original.string() + ": " + why + ". Quillora starts without them and " +
                            "will keep the file as " + (directory / kept).string() + "."});
  writer.prepare(focus::file_name, [kept](const std::filesystem::path& folder) -> Status {
    auto kept_at = storage::keep_file(folder, focus::file_name, kept);
    if (!kept_at) return std::unexpected(kept_at.error());
    if (*kept_at) print("the focus file it could not use is kept as " + (*kept_at)->string());
    return {};
  });
}

void finish_saving(storage::FileWriter& writer) {
  for (const std::string& unsaved : writer.finish(final_save_bound))
    print("not saved: " + unsaved);
}

}  // namespace quillora
