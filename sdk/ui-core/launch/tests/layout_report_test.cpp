/*
 * Checks that the JSON report of a laid-out widget tree stays readable when its strings hold
 * invalid bytes, and that writing it to a file gives the same text that describe returns. A write
 * that cannot succeed has to pass quietly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vask_ui/launch/layout_report.hpp"
#include "pagewell/testing/temp_dir.hpp"
#include "screen_fixture.hpp"

namespace vask_ui::launch {
namespace {

using nlohmann::json;

// Gives an empty string when the file cannot be opened, so a missing report shows up as a failed
// comparison.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Labels and keys are made from names a print server or a file gave, which need not be UTF-8.
TEST(LayoutReport, LabelsAndKeysThatAreNotUtf8ComeOutAsReplacementCharacters) {
    widget::column::Column root = widget::column::Column()
                                      .push(widget::text::Text("Bad\xFF\xFE printer"))
                                      .push(widget::button::Button("open.Bad\xFF", "Open \xC0\xAF", 0));
    testing::lay_out(root);
    const layout_report::Frame frame{520, 400, 1.0, false};

    std::string text;
    ASSERT_NO_THROW(text = layout_report::describe(root, frame));
    json report;
    ASSERT_NO_THROW(report = json::parse(text)) << "the reader refuses what is not UTF-8";
    std::vector<std::string> labels;
    std::vector<std::string> keys;
    for (const json& widget : report.at("widgets")) {
        labels.push_back(widget.at("label"));
        if (!widget.at("key").is_null()) keys.push_back(widget.at("key"));
    }
    // Each bad byte becomes one U+FFFD: FF FE gives two, and so does C0 AF. The text widget's key
    // is null, hence two labels but one key.
    EXPECT_EQ(labels, (std::vector<std::string>{"Bad\uFFFD\uFFFD printer", "Open \uFFFD\uFFFD"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"open.Bad\uFFFD"}));

    const pagewell::testing::TempDir dir;
    const std::filesystem::path target = dir.path() / "report.json";
    layout_report::write(target.string(), root, frame);
    EXPECT_EQ(read_all(target), text);
    // A folder that is not there: nothing is written, nothing thrown, nothing left behind.
    layout_report::write((dir.path() / "gone" / "report.json").string(), root, frame);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Listing the whole folder also catches a temporary file left behind by either write.
    EXPECT_EQ(names, (std::vector<std::string>{"report.json"}));
}

}  // namespace
}  // namespace vask_ui::launch
