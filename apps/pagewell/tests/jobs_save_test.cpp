/*
 * Checks how a scanned page reaches the disk, both through the job, which reports with a notice in
 * a message, and through the write function below it, which returns a bool. Tests save into a
 * temporary folder and compare bytes, permission bits and the names left there, so a forgotten
 * temporary shows as an extra name. Saves that must hit a size limit, could hang or are to be
 * killed run in a forked child, and the parent reads the result from its wait status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "jobs/save_file.hpp"
#include "jobs_fixtures.hpp"
#include "pagewell/testing/case_name.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
using model::Notice;

const model::OutcomeTexts kTexts{"Scanned page saved", "Saved scan.png.", "Could not save scanned page",
                                 "Choose another location and try again."};

std::vector<std::uint8_t> read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Follows links, so for a link it gives the mode of the file behind it. The mask drops the file
// type.
unsigned mode_of(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

model::SharedBytes bytes_of(std::size_t size) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    // Multiplying by 7 alone would repeat every 256 bytes; adding i / 251 shifts the pattern, so
    // that neighbouring blocks of 256 bytes differ. Byte 0 is 0, byte 1 is 7, and byte 256 is 1792
    // + 1 cut to 8 bits, which is 1. A shorter buffer equals the start of a longer one.
    for (std::size_t i = 0; i < size; ++i) (*bytes)[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Gives nullopt when the job sends no message, more than one or one of another kind. That equals
// neither kSaved nor kNotSaved, so a caller comparing with them fails without a check of its own.
std::optional<Notice> save(const std::filesystem::path& target, model::SharedBytes bytes) {
    auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
    save_scanned_file(std::move(tx), target, std::move(bytes), kTexts);
    auto messages = drain(rx);
    EXPECT_EQ(messages.size(), 1u);
    if (messages.size() != 1) return std::nullopt;
    auto* finished = std::get_if<model::msg::OperationFinished>(&messages[0]);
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

// Does not go into subfolders. Links are listed by their own name, dangling ones too, and so are
// names that start with a dot.
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST_F(SaveScannedFile, AnExistingFileIsReplacedWholeAndKeepsItsPermissions) {
    // The old content is far longer than the 10 new bytes, so overwriting without cutting the file
    // would leave a tail. Mode 0640 differs from the 0600 of a new file, which shows that it was
    // carried over.
    const auto target = dir.write("scan.png", std::string(100000, 'x'));
    ::chmod(target.c_str(), 0640);
    const auto bytes = bytes_of(10);
    EXPECT_EQ(save(target, bytes), kSaved);
    EXPECT_EQ(read_all(target), *bytes);
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"scan.png"}) << "no temporary file is left behind";
}

// The save runs in a child process, so that a file-size limit binds only the save and a save
// that blocks is seen as blocked instead of hanging the tests.
enum class Outcome { Saved, Failed, Blocked, Crashed };

// GoogleTest prints an Outcome with this when a check fails. The names are picked by the
// enumerator's number, so they must stay in the order of the enum.
std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    constexpr const char* names[] = {"Saved", "Failed", "Blocked", "Crashed"};
    return out << names[static_cast<int>(outcome)];
}

// Calls the write function directly, so no notice is involved. Exit code 0 of the child becomes
// Saved and any other Failed; an end by a signal becomes Crashed, and a child still running after
// 10 seconds is killed, reaped and reported as Blocked.
Outcome save_in_child(const std::filesystem::path& target, const model::SharedBytes& bytes,
                      std::optional<rlim_t> size_limit = std::nullopt) {
    const pid_t child = ::fork();
    // The child ends with _exit, which runs no destructors and no exit handlers, so it does not
    // clean up things that belong to the parent's test.
    if (child == 0) {
        if (size_limit) {
            // Past the limit a write fails with EFBIG instead of the signal ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*size_limit, *size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::_exit(write_file_synced(target, bytes) ? 0 : 1);
    }
    if (child < 0) return Outcome::Crashed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return Outcome::Blocked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) return Outcome::Crashed;
    return WEXITSTATUS(status) == 0 ? Outcome::Saved : Outcome::Failed;
}

struct HalfwayCase {
    const char* name;
    rlim_t size_limit;
    bool through_link;
};
void PrintTo(const HalfwayCase& c, std::ostream* out) { *out << c.name; }

class SaveFailingHalfway : public SaveScannedFile, public ::testing::WithParamInterface<HalfwayCase> {};

// With a limit of 4096, the write of 200000 new bytes is refused once 4096 are out. The 50000 old
// bytes can only survive that if the new content is collected elsewhere and takes the name at the
// very end.
TEST_P(SaveFailingHalfway, LeavesTheOldFileByteForByteAndNoTemporaryFile) {
    const HalfwayCase& c = GetParam();
    const auto old_bytes = bytes_of(50000);
    const auto file = dir.write("scan.pdf", *old_bytes);
    ::chmod(file.c_str(), 0644);
    std::filesystem::path target = file;
    if (c.through_link) {
        target = dir.path() / "link.pdf";
        std::filesystem::create_symlink("scan.pdf", target);
    }
    std::set<std::string> before = names_in(dir.path());

    EXPECT_EQ(save_in_child(target, bytes_of(200000), c.size_limit), Outcome::Failed);
    EXPECT_EQ(read_all(file), *old_bytes);
    EXPECT_EQ(mode_of(file), 0644u);
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(save_in_child(target, bytes_of(200000)), Outcome::Saved) << "without the limit the same save works";
}

INSTANTIATE_TEST_SUITE_P(
    FileSizeLimits, SaveFailingHalfway,
    ::testing::Values(HalfwayCase{"LimitBelowTheNewFile", 4096, false}, HalfwayCase{"NoRoomAtAll", 0, false},
           HalfwayCase{"ThroughALink", 4096, true}),
    pagewell::testing::CaseName{});

// Where the temporary is made: unnamed where the file system allows it, or the named one that
// the save falls back on elsewhere.
struct TemporaryCase {
    const char* name;
    // When false, the save is told to use the named temporary even where unnamed files would work,
    // so both ways can be tested on one machine.
    bool unnamed_allowed;
};
void PrintTo(const TemporaryCase& c, std::ostream* out) { *out << c.name; }
const auto kTemporaries = ::testing::Values(TemporaryCase{"Unnamed", true}, TemporaryCase{"Named", false});

// Finds out by trying, since support depends on the file system. O_TMPFILE takes the folder's path
// and makes a file without a name in it, which vanishes at close, so the probe leaves nothing
// behind.
bool makes_unnamed_files(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

class EitherTemporary : public SaveScannedFile, public ::testing::WithParamInterface<TemporaryCase> {
protected:
    void SetUp() override {
        if (GetParam().unnamed_allowed && !makes_unnamed_files(dir.path()))
            GTEST_SKIP() << "this file system makes no unnamed files";
    }
    // The save calls before_placing when the content is written but does not have its final name
    // yet, which lets a test change the folder at that moment. The default is an empty function.
    bool save_with(const std::filesystem::path& target, const model::SharedBytes& bytes, ExistingFile existing,
                   std::function<void()> before_placing = {}) {
        return detail::write_file_synced(target, bytes, existing, {GetParam().unnamed_allowed, std::move(before_placing)});
    }
};

TEST_P(EitherTemporary, WritesWholeKeepsPermissionsAndLeavesOnlyTheFile) {
    struct Case {
        const char* label;
        std::optional<unsigned> existing_mode;  // a file already there, with these permission bits
        ExistingFile existing;
        bool saved;
        unsigned mode;
    };
    // With Keep, an occupied name makes the save fail: in the last case the file must still have
    // its 300 old bytes and mode 0644. With Replace, the new file takes over the old mode, 0640.
    const std::vector<Case> cases = {
        {"new file", std::nullopt, ExistingFile::Replace, true, 0600},
        {"replaced file", 0640, ExistingFile::Replace, true, 0640},
        {"new file whose name must be free", std::nullopt, ExistingFile::Keep, true, 0600},
        {"kept file", 0644, ExistingFile::Keep, false, 0644},
    };
    const auto old_bytes = bytes_of(300);
    const auto new_bytes = bytes_of(2 * 1024 * 1024 + 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto folder = dir.path() / "folder";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        const auto target = folder / "scan.png";
        if (c.existing_mode) {
            dir.write("folder/scan.png", *old_bytes);
            ::chmod(target.c_str(), *c.existing_mode);
        }
        const mode_t old_mask = ::umask(0);  // 0600 must come from the save, not from a strict umask
        const bool saved = save_with(target, new_bytes, c.existing);
        ::umask(old_mask);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(read_all(target), c.saved ? *new_bytes : *old_bytes);
        EXPECT_EQ(mode_of(target), c.mode);
        EXPECT_EQ(names_in(folder), std::set<std::string>{"scan.png"}) << "no temporary file is left behind";
    }
}

TEST_P(EitherTemporary, AKeptNameThatIsALinkOrAFolderIsNotTouched) {
    std::filesystem::create_directory(dir.path() / "scan.pdf");
    // The link leads nowhere, so a check that follows links would take the name for free. The link
    // itself still occupies it, and Keep has to refuse.
    std::filesystem::create_symlink("nowhere.png", dir.path() / "scan.png");
    const std::set<std::string> before = names_in(dir.path());
    EXPECT_FALSE(save_with(dir.path() / "scan.pdf", bytes_of(10), ExistingFile::Keep));
    EXPECT_FALSE(save_with(dir.path() / "scan.png", bytes_of(10), ExistingFile::Keep));
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere.png")) << "the dangling link was followed";
}

// Between the write and the rename the folder moves away (or a link to another folder takes its
// place, or the name is taken there): the file still lands in the folder that was opened, or
// the save fails, and either way no temporary is left anywhere.
TEST_P(EitherTemporary, AFolderMovedDuringTheSaveGetsTheFileAndNoTemporary) {
    struct Case {
        const char* label;
        bool link_in_its_place;
        bool name_taken_meanwhile;
        bool saved;
    };
    // In the last case the name is free when the save starts and is taken only inside the hook, so
    // the final step itself has to refuse a name in use.
    const std::vector<Case> cases = {
        {"renamed", false, false, true},
        {"replaced by a link", true, false, true},
        {"renamed and the free name taken", false, true, false},
    };
    const auto bytes = bytes_of(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto folder = dir.path() / "scans";
        const auto moved = dir.path() / "moved";
        const auto elsewhere = dir.path() / "elsewhere";
        // The case before leaves a filled moved folder, onto which the rename would fail, and
        // after the second case folder is a link. remove_all deletes such a link itself and does
        // not follow it.
        for (const auto& f : {folder, moved, elsewhere}) std::filesystem::remove_all(f);
        std::filesystem::create_directory(folder);
        std::filesystem::create_directory(elsewhere);
        const bool saved = save_with(folder / "scan.png", bytes,
                                     c.name_taken_meanwhile ? ExistingFile::Keep : ExistingFile::Replace, [&] {
                                         // An open descriptor of a folder stays with that folder
                                         // when it is renamed, while looking up the old path again
                                         // would find nothing, or the link to elsewhere.
                                         std::filesystem::rename(folder, moved);
                                         if (c.link_in_its_place) std::filesystem::create_directory_symlink("elsewhere", folder);
                                         if (c.name_taken_meanwhile) dir.write("moved/scan.png", std::string("other"));
                                     });
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(names_in(moved), std::set<std::string>{"scan.png"}) << "only the file, no temporary";
        const std::vector<std::uint8_t> other = {'o', 't', 'h', 'e', 'r'};
        EXPECT_EQ(read_all(moved / "scan.png"), c.saved ? *bytes : other);
        EXPECT_TRUE(names_in(elsewhere).empty()) << "nothing went where the link leads";
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, EitherTemporary, kTemporaries, pagewell::testing::CaseName{});

// Saves in a child process that is killed by SIGKILL in the middle of its write, always at the
// same point: a file-size limit stops the write after 1 MiB, and the signal that raises ends the
// process as SIGKILL would. The child's wait status.
int killed_while_writing(const std::filesystem::path& target, const model::SharedBytes& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction action {};
        // By default SIGXFSZ would end the process under its own number; raising SIGKILL here
        // makes the wait status show SIGKILL, which the test asserts.
        action.sa_handler = [](int) { ::raise(SIGKILL); };
        ::sigaction(SIGXFSZ, &action, nullptr);
        // 1 << 20 is 1048576 bytes. A write that crosses the limit is first cut short at it, and
        // the next one, which begins at the limit, raises the signal.
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(write_file_synced(target, bytes) ? 0 : 1);
    }
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return status;
}

TEST_F(SaveScannedFile, ASaveKilledWhileItWritesLeavesNothingBehind) {
    // Only an unnamed temporary disappears together with the process that holds it. SIGKILL leaves
    // no chance to clean up, so a named one would stay in the folder.
    if (!makes_unnamed_files(dir.path())) GTEST_SKIP() << "this file system makes no unnamed files";
    const auto old_bytes = bytes_of(5000);
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "over an existing file" : "a new file");
        const auto target = dir.path() / "scan.pdf";
        std::filesystem::remove(target);
        if (replacing) dir.write("scan.pdf", *old_bytes);
        const std::set<std::string> before = names_in(dir.path());
        const int status = killed_while_writing(target, bytes_of(8 * 1024 * 1024));
        // Stops here because the checks below mean something only if the save really died in its
        // write: 8 MiB against the limit of 1 MiB.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;
        EXPECT_EQ(names_in(dir.path()), before);
        if (replacing) {
            EXPECT_EQ(read_all(target), *old_bytes);
        }
    }
}

struct RefusedCase {
    const char* name;
    // Makes the target in the folder and gives its path.
    std::filesystem::path (*make)(const std::filesystem::path& folder);
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTarget : public SaveScannedFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTarget, FailsAtOnceWithoutOpeningIt) {
    const auto target = GetParam().make(dir.path());
    struct stat before {};
    // lstat looks at the link itself. stat would fail on the link loop and would describe the FIFO
    // in place of the link to it.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const std::set<std::string> names = names_in(dir.path());

    // Must come before the save in this process further down: opening a FIFO for writing waits for
    // a reader, and a save that blocked there would hang the tests. ASSERT ends the test first.
    ASSERT_EQ(save_in_child(target, bytes_of(10)), Outcome::Failed);
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "the target is still what it was";
    EXPECT_EQ(names_in(dir.path()), names);
    EXPECT_EQ(save(target, bytes_of(10)), kNotSaved) << "the job reports it as a failure";
}

std::filesystem::path make_fifo(const std::filesystem::path& folder) {
    const auto path = folder / "pipe.png";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    NotRegularFiles, RefusedTarget,
    ::testing::Values(RefusedCase{"Fifo", make_fifo},
           RefusedCase{"LinkToAFifo",
                       [](const std::filesystem::path& folder) {
                           make_fifo(folder);
                           std::filesystem::create_symlink("pipe.png", folder / "link.png");
                           return folder / "link.png";
                       }},
           RefusedCase{"Folder",
                       [](const std::filesystem::path& folder) {
                           std::filesystem::create_directory(folder / "scan.png");
                           return folder / "scan.png";
                       }},
           RefusedCase{"LinkLoop",
                       [](const std::filesystem::path& folder) {
                           std::filesystem::create_symlink("b.png", folder / "a.png");
                           std::filesystem::create_symlink("a.png", folder / "b.png");
                           return folder / "a.png";
                       }}),
    pagewell::testing::CaseName{});

struct LinkCase {
    const char* name;
    bool file_exists;
};
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class SaveThroughALink : public SaveScannedFile, public ::testing::WithParamInterface<LinkCase> {};

// Saving over a link updates the file that it names, wherever that is; the link stays a link.
TEST_P(SaveThroughALink, ReplacesTheFileItNamesAndKeepsTheLink) {
    const auto real_folder = dir.path() / "real";
    std::filesystem::create_directory(real_folder);
    const auto file = real_folder / "scan.png";
    if (GetParam().file_exists) {
        dir.write("real/scan.png", std::string(300, 'o'));
        ::chmod(file.c_str(), 0640);
    }
    const auto link = dir.path() / "link.png";
    // The target is relative and is resolved from the link's folder. In the second case it does
    // not exist yet, and the save has to create it in the real folder.
    std::filesystem::create_symlink("real/scan.png", link);

    const auto bytes = bytes_of(1000);
    EXPECT_EQ(save(link, bytes), kSaved);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/scan.png");
    EXPECT_EQ(read_all(file), *bytes);
    EXPECT_EQ(mode_of(file), GetParam().file_exists ? 0640u : 0600u);
    EXPECT_EQ(names_in(real_folder), std::set<std::string>{"scan.png"});
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link.png", "real"}));
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughALink,
                         ::testing::Values(LinkCase{"ToAnExistingFile", true}, LinkCase{"ToAFileNotYetThere", false}),
                         pagewell::testing::CaseName{});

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
    // Building the list already writes the file plain, so the third target has a regular file in
    // the place of its folder and cannot be reached.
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
