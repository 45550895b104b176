#pragma once

// A private folder under the system's temporary directory for one test, removed with
// everything in it when it goes out of scope, so also when an assertion ends the test early.
// Hold one as a fixture member or a local of the test instead of naming a folder by hand:
//
//   const pagewell::testing::TempDir dir("dispatch");  // $TMPDIR/pagewell-dispatch-XXXXXX
//   save_to(dir.path() / "scan.pdf");

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pagewell::testing {

class TempDir {
public:
    // `label` goes into the folder's name, to tell whose a folder is; a name made unique by the
    // system follows it. Anything but letters, digits, '-' and '_' becomes '-'.
    explicit TempDir(std::string_view label = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file of that name into the folder and gives its path.
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace pagewell::testing
