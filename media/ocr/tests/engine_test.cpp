// The engine's outcomes, with stand-in `tesseract` programs first on PATH.
#include "media/ocr/engine.hpp"
#include "media/ocr/temp_page.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "media/ocr/recognize.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_pages.hpp"

namespace limitrun {
// In the type's own namespace, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const EnvironmentVariable& v, std::ostream* os) { *os << v.name << "=" << v.value; }
}  // namespace limitrun

namespace media::ocr {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, with `bin` as the whole of PATH and `tmp` as TMPDIR. The
// scripts must therefore call programs by absolute path, and whatever recognition leaves behind
// shows up in `tmp`. TearDown puts both variables back.
class FakeEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold a slash
        // Asks for the system's temporary directory while TMPDIR still has its outer value. The
        // process id keeps test programs running side by side apart.
        root_ = fs::temp_directory_path() / ("pagewell-ocr-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "tmp");
        // Both must be saved before the calls below overwrite them.
        save("PATH", saved_path_);
        save("TMPDIR", saved_tmpdir_);
        ::setenv("PATH", (root_ / "bin").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        restore("PATH", saved_path_);
        restore("TMPDIR", saved_tmpdir_);
        fs::remove_all(root_);
    }

    // Installs a shell script as `tesseract`, replacing an earlier one. A test that never calls
    // this has no engine on PATH at all.
    void engine(const std::string& body) {
        const fs::path p = root_ / "bin" / "tesseract";
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }

    // Recognises a blank, opaque white page of 64 by 48 pixels. Words in a result come from the
    // script's output, not from the page.
    std::expected<RecognizedImage, OcrError> recognize(std::string_view languages = "eng") {
        std::vector<std::uint8_t> rgba(64 * 48 * 4, 255);
        return recognize_image(*DecodedPage::from_rgba(rgba, 64, 48), languages);
    }

    bool temporary_directory_empty() const { return fs::is_empty(root_ / "tmp"); }
    fs::path file(const char* name) const { return root_ / name; }

private:
    static void save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    // An empty slot means the variable was not set, which differs from set to an empty string.
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) ::setenv(name, slot->c_str(), 1);
        else ::unsetenv(name);
    }

    fs::path root_;
    std::optional<std::string> saved_path_;
    std::optional<std::string> saved_tmpdir_;
};

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(FakeEngine, StartsTheEngineWithTheWholePageInAPrivateFile) {
    // The script records its arguments one per line, the mode of the page file and a copy of it,
    // because the file itself is gone once recognition returns. Its table lists word 2 before word
    // 1, so "hello world" also proves the sorting.
    engine("printf '%s\\n' \"$@\" > " + file("args").string() + "\n" +
           "/usr/bin/stat -c %a \"$1\" > " + file("mode").string() + "\n" +
           "/bin/cp \"$1\" " + file("page.png").string() + "\n" +
           "printf 'level\\tpage_num\\tblock_num\\tpar_num\\tline_num\\tword_num\\tleft\\ttop\\twidth\\theight\\tconf\\ttext\\n'\n"
           "printf '5\\t1\\t1\\t1\\t1\\t2\\t30\\t10\\t5\\t5\\t80\\tworld\\n5\\t1\\t1\\t1\\t1\\t1\\t10\\t10\\t5\\t5\\t91.5\\thello\\n'");
    auto r = recognize("eng+deu");
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(recognized_text(r->result), "hello world");
    EXPECT_EQ(r->result.language, "eng+deu");
    EXPECT_EQ(r->angle, std::nullopt);

    std::istringstream args(read(file("args")));
    std::vector<std::string> argv;
    for (std::string line; std::getline(args, line);) argv.push_back(line);
    ASSERT_EQ(argv.size(), 5u);
    const fs::path page = argv[0];
    EXPECT_EQ(page.parent_path(), file("tmp"));
    EXPECT_EQ(page.filename().string().substr(0, 4), ".tmp");
    // ".tmp", the six characters that mkostemps fills in, and ".png": 14 in all.
    EXPECT_EQ(page.filename().string().size(), 4u + 6 + 4);
    EXPECT_EQ(page.extension(), ".png");
    EXPECT_EQ((std::vector<std::string>(argv.begin() + 1, argv.end())),
              (std::vector<std::string>{"stdout", "-l", "eng+deu", "tsv"}));
    EXPECT_EQ(read(file("mode")), "600\n");

    const std::string png = read(file("page.png"));
    // Decoding the copy shows that the page was fully written before the engine started.
    auto copy = DecodedPage::from_encoded(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(copy.has_value()) << "the engine saw a complete PNG";
    EXPECT_EQ(copy->width(), 64u);
    EXPECT_EQ(copy->height(), 48u);
    EXPECT_TRUE(temporary_directory_empty());
}

TEST_F(FakeEngine, RunsOnOneThreadAndInheritsTheRestOfTheEnvironment) {
    const char* old = std::getenv("OMP_THREAD_LIMIT");
    // Copied into a string, since the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("OMP_THREAD_LIMIT", "8", 1);
    ::setenv("PAGEWELL_OCR_INHERITED", "kept as it is", 1);
    // A table with nothing but its first line is a success without words.
    engine("/usr/bin/env > " + file("env").string() + "\n" + "printf 'level\\n'");
    auto r = recognize();
    // Put back before the first assertion, because a failing ASSERT leaves the test at once.
    if (saved) ::setenv("OMP_THREAD_LIMIT", saved->c_str(), 1);
    else ::unsetenv("OMP_THREAD_LIMIT");
    ::unsetenv("PAGEWELL_OCR_INHERITED");
    ASSERT_TRUE(r.has_value()) << r.error().message;

    std::istringstream env(read(file("env")));
    // Collects every match instead of the last, so that a second entry beside ours would fail the
    // comparison.
    std::vector<std::string> limits;
    bool inherited = false, path = false;
    for (std::string line; std::getline(env, line);) {
        if (line.starts_with("OMP_THREAD_LIMIT=")) limits.push_back(line);
        inherited = inherited || line == "PAGEWELL_OCR_INHERITED=kept as it is";
        path = path || line == "PATH=" + file("bin").string();
    }
    EXPECT_EQ(limits, std::vector<std::string>{"OMP_THREAD_LIMIT=1"}) << "our limit replaces the inherited one";
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(path);
    // The command names only the variable it sets; the rest is inherited when the engine starts.
    EXPECT_EQ(engine_command("/tmp/p.png", "eng").environment,
              (std::vector<limitrun::EnvironmentVariable>{{"OMP_THREAD_LIMIT", "1"}}));
}

// One way for the engine to fail and the error expected for it. An empty body means that no engine
// is installed.
struct Outcome {
    const char* name;
    std::string body;
    OcrErrorKind kind;
    std::string message;
};
void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

class EngineOutcomes : public FakeEngine, public ::testing::WithParamInterface<Outcome> {};

// The file check matters as much as the error: the page must be removed on each of these failing
// paths too.
TEST_P(EngineOutcomes, MapToTheirErrorAndLeaveNoFile) {
    const Outcome& o = GetParam();
    if (!o.body.empty()) engine(o.body);
    auto r = recognize();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, o.kind);
    EXPECT_EQ(r.error().message, o.message);
    EXPECT_TRUE(temporary_directory_empty());
}

// A failing exit status outweighs a readable table on the output, and its message comes from the
// diagnostics, with the outer white space trimmed and the length held to 500. The floods are sized
// just past a limit: 16777300 bytes is 84 more than 16777216, and 5000 is more than 4096, the two
// figures the timeout test passes.
INSTANTIATE_TEST_SUITE_P(
    Fakes, EngineOutcomes,
    ::testing::Values(
        Outcome{"NotInstalled", "", OcrErrorKind::EngineMissing, ""},
        Outcome{"FailingExit", "printf '  Error: cannot read image\\r\\n' >&2; exit 1", OcrErrorKind::Engine,
                "Error: cannot read image"},
        Outcome{"FailingExitIgnoresItsOutput", "printf 'level\\n5\\t1\\t1\\t1\\t1\\t1\\t1\\t1\\t1\\t1\\t9\\tw\\n'; exit 3",
                OcrErrorKind::Engine, ""},
        Outcome{"LongDiagnostics", "/usr/bin/head -c 4096 /dev/zero | /usr/bin/tr '\\0' d >&2; exit 2",
                OcrErrorKind::Engine, std::string(500, 'd')},
        Outcome{"FloodsItsOutput", "exec /usr/bin/head -c 16777300 /dev/zero", OcrErrorKind::Engine,
                "OCR output exceeded the safety limit"},
        Outcome{"FloodsItsDiagnostics", "/usr/bin/head -c 5000 /dev/zero >&2", OcrErrorKind::Engine,
                "OCR diagnostics exceeded the safety limit"},
        Outcome{"KilledBySignal", "kill -9 $$", OcrErrorKind::Engine, ""}),
    pagewell::testing::CaseName{});

// The file stays in place and loses only its execute permission, which must be told apart from an
// engine that is not installed.
TEST_F(FakeEngine, NotExecutableIsAnIoError) {
    engine("exit 0");
    fs::permissions(file("bin") / "tesseract", fs::perms::owner_read | fs::perms::owner_write);
    auto r = recognize();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, OcrErrorKind::Io);
    EXPECT_EQ(r.error().io, std::errc::permission_denied);
    EXPECT_TRUE(temporary_directory_empty());
}

TEST_F(FakeEngine, HangingEngineTimesOut) {
    // With exec the sleep is the started process itself, not a child of the shell that could
    // outlive it.
    engine("exec /bin/sleep 60");
    // run_ocr_engine is called directly here, so the test makes and removes the page file itself.
    // Its content does not matter, as the script never opens it.
    const fs::path png = file("tmp") / "page.png";
    std::ofstream(png) << "x";
    // 300 milliseconds against a sleep of 60 seconds, so only the time limit can end the run this
    // early.
    auto r = run_ocr_engine(png, "eng", EngineLimits{16777216, 4096, std::chrono::milliseconds(300)});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, OcrErrorKind::Engine);
    EXPECT_EQ(r.error().message, "OCR engine timed out");
    fs::remove(png);
}

TEST_F(FakeEngine, BadLanguagesFailBeforeAnyFileOrProcess) {
    // The script leaves a file behind if it ever runs, which the check after the loop looks for.
    engine("echo ran > " + file("ran").string());
    // A trailing plus, an empty list, a leading dash and a space in place of the plus.
    for (std::string_view list : {"eng+", "", "-eng", "eng deu"}) {
        auto r = recognize(list);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, OcrErrorKind::InvalidLanguages);
        // The page does not exist either, so this error shows that the languages are judged first.
        auto direct = run_ocr_engine(file("none.png"), list);
        ASSERT_FALSE(direct.has_value());
        EXPECT_EQ(direct.error().kind, OcrErrorKind::InvalidLanguages);
    }
    EXPECT_FALSE(fs::exists(file("ran")));
    EXPECT_TRUE(temporary_directory_empty());
}

// temporary_directory() looks only for a leading slash, so a missing directory is first noticed
// when the page file cannot be created.
TEST_F(FakeEngine, UnusableTemporaryDirectoryIsAnIoError) {
    engine("exit 0");
    ::setenv("TMPDIR", file("missing").c_str(), 1);
    auto r = recognize();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, OcrErrorKind::Io);
    EXPECT_EQ(r.error().io, std::errc::no_such_file_or_directory);
}

// Runs without the fixture, so it saves and restores TMPDIR by itself.
TEST(TemporaryDirectory, OnlyAnAbsoluteTmpdirCounts) {
    const char* old = std::getenv("TMPDIR");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", "relative/dir", 1);
    EXPECT_EQ(temporary_directory(), "/tmp");
    ::setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(temporary_directory(), "/var/tmp");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(temporary_directory(), "/tmp");
    // No else is needed: the variable is already unset at this point.
    if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
}

}  // namespace
}  // namespace media::ocr
