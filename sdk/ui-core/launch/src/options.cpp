/*
 * Reads the program's command line into loop options and words the help and the refusals. Raw
 * arguments come from the process itself, without the program's path; the parser then walks them
 * once from left to right and stops at the first one it can't accept, returning a one-line reason
 * instead of options. The small readers take a text only when the whole of it is a number or a
 * size.
 */
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "vask_ui/launch/launch_spec.hpp"

namespace vask_ui::launch {
namespace {

// Every option takes a value; the person is told which one was wrong and why, in one line.
std::string refusal(const std::string& option, const std::string& why) {
    return option + ": " + why + " (see --help)";
}

// For "520x820" the first read stops at the x, and the second must end exactly at the end of the
// text. So "520x", "520x820px", "0x820", a minus sign and a number too large for unsigned are all
// refused.
std::optional<WindowSize> read_window_size(const std::string& text) {
    unsigned width = 0;
    unsigned height = 0;
    const char* end = text.data() + text.size();
    auto [x, ec] = std::from_chars(text.data(), end, width);
    if (ec != std::errc() || x == end || *x != 'x') return std::nullopt;
    auto [last, ec2] = std::from_chars(x + 1, end, height);
    if (ec2 != std::errc() || last != end || width == 0 || height == 0) return std::nullopt;
    return WindowSize{width, height};
}

// Zero is a valid count. Empty text, a sign, trailing characters and overflow give nothing.
std::optional<std::uint64_t> read_count(const std::string& text) {
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

std::expected<LoopOptions, std::string> parse_loop_options(std::span<const std::string> arguments,
                                                           std::span<const std::string_view> scene_names) {
    LoopOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the help option, so a wrong argument later on the line still
            // yields an error instead of the help.
            options.help = true;
            continue;
        }
        // The name is checked before the value is looked for, so an unknown option at the end of
        // the line is reported as unknown and not as lacking a value. A new option must be added
        // here as well as to the chain below, whose last branch takes whatever is left as
        // --frames.
        if (arg != "--scene" && arg != "--screenshot" && arg != "--color-scheme" && arg != "--window-size" &&
            arg != "--frames") {
            return std::unexpected(arg.starts_with("-") ? refusal(arg, "unknown option")
                                                        : refusal(arg, "unexpected argument"));
        }
        if (i + 1 >= arguments.size()) return std::unexpected(refusal(arg, "needs a value"));
        // The next argument is taken as the value whatever it looks like: in "--screenshot --help"
        // the file is named "--help" and no help is asked for. When an option is repeated, the
        // last value stands.
        const std::string& value = arguments[++i];
        if (arg == "--scene") {
            // An empty list of scenes turns this check off, and any name is accepted.
            if (!scene_names.empty() && std::ranges::find(scene_names, value) == scene_names.end()) {
                return std::unexpected(refusal(arg, "no scene is called \"" + value + "\""));
            }
            options.scene = value;
        } else if (arg == "--screenshot") {
            if (value.empty()) return std::unexpected(refusal(arg, "needs a file name"));
            options.screenshot = value;
        } else if (arg == "--color-scheme") {
            if (value != "dark" && value != "light") {
                return std::unexpected(refusal(arg, "\"" + value + "\" is neither light nor dark"));
            }
            options.dark = value == "dark";
        } else if (arg == "--window-size") {
            options.window_size = read_window_size(value);
            if (!options.window_size) {
                return std::unexpected(refusal(arg, "\"" + value + "\" is not WIDTHxHEIGHT in whole pixels"));
            }
        } else {
            options.frames = read_count(value);
            if (!options.frames) return std::unexpected(refusal(arg, "\"" + value + "\" is not a whole number"));
        }
    }
    return options;
}

std::string help_text(std::string_view program, std::span<const std::string_view> scene_names) {
    std::string text = "Usage: " + std::string(program) + " [OPTION]...\n\n";
    text += "  --scene NAME            open one of the preview scenes instead of the live window\n";
    text += "  --window-size WxH       the window's size in pixels, e.g. 520x820\n";
    text += "  --color-scheme SCHEME   light or dark, whatever the desktop prefers\n";
    text += "  --screenshot FILE       write the window as a PNG file and leave after a few frames\n";
    text += "  --frames N              leave after N rounds of the window's loop (scripted runs)\n";
    text += "  --help                  show this and leave\n";
    if (!scene_names.empty()) {
        text += "\nScenes:\n";
        for (std::string_view name : scene_names) text += "  " + std::string(name) + "\n";
    }
    return text;
}

// The kernel gives the arguments as one block with a NUL after each: "demo\0--frames\05\0" becomes
// "--frames" and "5". Two NULs in a row keep an empty argument in its place. If the file can't be
// read, the block is empty and so is the result.
std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        // A last argument without its NUL still counts, up to the end of the block.
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());  // the program's own path
    return args;
}

}  // namespace vask_ui::launch
