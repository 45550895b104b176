#pragma once

// What a program hands the toolkit at start. The toolkit opens the window, runs the loop and
// calls back only through these functions.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vask_ui/launch/persist.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch {

// What the toolkit knows about this start when it asks for a scene.
struct LaunchContext {
    std::optional<std::string> scene_name;
};

// The toolkit's answer record for a requested scene.
struct SceneAnswer {
    widget::BoxedWidget root;
    std::uint8_t initial_focus = 0;  // 255: no widget takes the focus at start
};

struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

using PersistOpener = std::optional<persist::Store> (*)(std::string_view application_id);

struct LaunchSpec {
    std::string application_id;
    std::vector<std::string> mime_types;
    std::vector<std::string> url_schemes;
    std::vector<std::string> exported_actions;
    std::vector<std::string> keywords;
    std::span<const std::string_view> scene_names;
    widget::BoxedWidget (*default_root)() = nullptr;
    SceneAnswer& (*scene_for_name)(SceneAnswer& answer, const LaunchContext& context) = nullptr;
    WindowSize (*window_size_for_scene)(const LaunchContext& context) = nullptr;
    bool (*always_true)() = nullptr;
    PersistOpener persist_open = nullptr;
    // resizable, transparent, decorated, single instance
    std::array<std::uint8_t, 4> flags{0, 0, 0, 0};
};

// Runs the window and its loop until the window closes; then returns. The process ends here
// instead when there is no window to run: with status 2 after one line on standard error for an
// argument it does not know or a value it cannot read, with 0 after --help has printed the
// options, and with 1 when the window cannot be opened.
void run_or_exit(const LaunchSpec& spec);
// The same with the arguments given rather than this process's own.
void run_or_exit(const LaunchSpec& spec, std::span<const std::string> arguments);

// The arguments the toolkit reads itself (the program reads none): "--scene NAME",
// "--frames N" (leave after N rounds of the loop; for scripted runs) and "--screenshot FILE"
// (write the last drawn frame there as PNG when the loop leaves; without --frames the loop then
// leaves after a few rounds), and "--help".
struct LoopOptions {
    std::optional<std::string> scene;
    std::optional<std::uint64_t> frames;
    std::optional<std::string> screenshot;
    // --color-scheme light or dark: drawn so whatever the desktop prefers.
    std::optional<bool> dark;
    // --window-size WIDTHxHEIGHT: in place of the scene's size.
    std::optional<WindowSize> window_size;
    bool help = false;
};
// The options, or one line for the person that names the argument refused: one unknown, one
// without its value, a value that cannot be read, or a scene that is not among `scene_names`
// (when there are any).
std::expected<LoopOptions, std::string> parse_loop_options(std::span<const std::string> arguments,
                                                           std::span<const std::string_view> scene_names = {});
// What --help prints: the options and the program's scene names.
std::string help_text(std::string_view program, std::span<const std::string_view> scene_names);
// This process's own arguments, read from the system rather than from main.
std::vector<std::string> process_arguments();

}  // namespace vask_ui::launch
