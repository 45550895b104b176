#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "jobs/save_file.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
using surface::Notice;

const surface::OutcomeTexts kTexts{"Scanned page saved", "Saved scan.png.", "Could not save scanned page",
                                   "Choose another location and try again."};

std::vector<std::uint8_t> read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned mode_of(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

surface::SharedBytes bytes_of(std::size_t size) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    for (std::size_t i = 0; i < size; ++i) (*bytes)[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::optional<Notice> save(const std::filesystem::path& target, surface::SharedBytes bytes) {
    auto [tx, rx] = vask_ui::channel::make_channel<surface::SurfaceMessage>();
    save_scanned_file(std::move(tx), target, std::move(bytes), kTexts);
    auto messages = drain(rx);
    EXPECT_EQ(messages.size(), 1u);
    if (messages.size() != 1) return std::nullopt;
    auto* finished = std::get_if<surface::msg::OperationFinished>(&messages[0]);
    if (finished == nullptr) return std::nullopt;
    return finished->notice;
}

const Notice kSaved{"Scanned page saved", "Saved scan.png.", true};
const Notice kNotSaved{"Could not save scanned page", "Choose another location and try again.", false};

class SaveScannedFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SaveScannedFile, ANewFileHoldsEveryByteAndOnlyItsOwnerMayReadIt) {
    // Wider than one write usually takes, so a short write would show.
    const auto bytes = bytes_of(9 * 1024 * 1024 + 17);
    const auto target = dir.path() / "scan.png";
    const mode_t old_mask = ::umask(0);  // 0600 must come from the job, not from a strict umask
    const auto notice = save(target, bytes);
    ::umask(old_mask);
    EXPECT_EQ(notice, kSaved);
    EXPECT_EQ(read_all(target), *bytes);
    EXPECT_EQ(mode_of(target), 0600u);
}

TEST_F(SaveScannedFile, AnExistingFileIsTruncatedAndKeepsItsPermissions) {
    const auto target = dir.write("scan.png", std::string(100000, 'x'));
    ::chmod(target.c_str(), 0640);
    const auto bytes = bytes_of(10);
    EXPECT_EQ(save(target, bytes), kSaved);
    EXPECT_EQ(read_all(target), *bytes);
    EXPECT_EQ(mode_of(target), 0640u);
}

TEST_F(SaveScannedFile, AFolderThatCannotBeWrittenGivesTheFailureNotice) {
    // Permission bits do not bind the superuser; a folder of the kernel's refuses new files to
    // everyone.
    std::filesystem::path folder = "/proc";
    if (::geteuid() != 0) {
        folder = dir.path() / "locked";
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0500);
    }
    EXPECT_EQ(save(folder / "scan.png", bytes_of(10)), kNotSaved);
    EXPECT_FALSE(std::filesystem::exists(folder / "scan.png"));
}

TEST_F(SaveScannedFile, OtherTargetsThatCannotBeSavedGiveTheFailureNotice) {
    struct Case {
        const char* label;
        std::filesystem::path target;
    };
    const std::vector<Case> cases = {
        {"missing folder", dir.path() / "no-such-folder" / "scan.png"},
        {"a folder in the way", dir.path()},
        {"a file where a folder should be", dir.write("plain", std::string("x")) / "scan.png"},
        // Written fine, but a device cannot be synced to storage: not reported as saved.
        {"cannot be synced", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(save(c.target, bytes_of(10)), kNotSaved);
    }
}

}  // namespace
}  // namespace pagewell::jobs
