#pragma once

#include <filesystem>
#include <functional>

#include "jobs/notice_jobs.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::jobs {

// What a save does with a file that already has the target's name. The chooser asks before it
// returns a name that exists; a name the save completed itself was never asked about.
enum class ExistingFile {
    Replace,
    Keep,  // the save fails and writes nothing; links and folders count as existing too
};

// Writes `bytes` to `target` and reports the outcome as a notice. The bytes go to a new file
// in the target's folder, which replaces the target only once it is whole and on the device: a
// save that fails leaves an existing file as it was, and where the file system allows it the
// new file has no name until then, so a save that is killed leaves nothing behind. A new file
// is 0600; a replaced file keeps its permission bits. A link as the target is followed: the
// file it names is replaced, the link stays. A target that is not a regular file (a folder, a
// FIFO, a device) is refused at once. The folder is opened once: a folder renamed meanwhile
// gets the file, and nothing is left in it.
void save_scanned_file(MessageSender sender, std::filesystem::path target, model::SharedBytes bytes,
                       model::OutcomeTexts texts, ExistingFile existing = ExistingFile::Replace);

// The file-system part alone: true when the file was written whole, synced and put in place.
bool write_file_synced(const std::filesystem::path& target, const model::SharedBytes& bytes,
                       ExistingFile existing = ExistingFile::Replace);

namespace detail {

// How write_file_synced goes about it, for tests that reach what a file system or a race would.
struct SaveSteps {
    // False makes the temporary a named file even where the file system could leave it unnamed.
    bool unnamed_allowed = true;
    // Runs once the bytes are on the device, just before the file takes the target's name.
    std::function<void()> before_placing;
};

bool write_file_synced(const std::filesystem::path& target, const model::SharedBytes& bytes,
                       ExistingFile existing, const SaveSteps& steps);

}  // namespace detail

}  // namespace pagewell::jobs
