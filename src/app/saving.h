// How the program's files reach the disk, and what the user hears when they do not: the
// one writer for the focus file and the windows' file, a focus file that could not be read
// kept aside, and what is still unsaved when the program ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"
#include "storage/file_writer.h"

namespace quillora {

// How long an ending program waits for its last saves.
inline constexpr std::chrono::milliseconds final_save_bound = std::chrono::seconds(3);

// Writes into the configuration folder; a failure goes to standard error at once and,
// after a minute of failing, to a desktop notification.
std::unique_ptr<storage::FileWriter> make_writer(const shell::App& app,
                                                 storage::WriterTiming timing = {});

// Tells the user, on standard error and in a notification, that the focus file in
// `directory` could not be used (`why`) and where it will be kept; the writer keeps it
// there before its first save replaces it.
void keep_unreadable_focus_file(const shell::App& app, storage::FileWriter& writer,
                                const std::filesystem::path& directory, const std::string& why);

// Saves what is pending within final_save_bound, then says on standard error what was not.
void finish_saving(storage::FileWriter& writer);

}  // namespace quillora
