#include <charconv>
#include <fstream>
#include <iterator>

#include "vask_ui/launch/launch_spec.hpp"

namespace vask_ui::launch {

LoopOptions parse_loop_options(std::span<const std::string> arguments) {
    LoopOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (arg == "--scene" && has_value) {
            options.scene = arguments[++i];
        } else if (arg == "--screenshot" && has_value) {
            options.screenshot = arguments[++i];
        } else if (arg == "--color-scheme" && has_value) {
            const std::string& scheme = arguments[++i];
            if (scheme == "dark") options.dark = true;
            if (scheme == "light") options.dark = false;
        } else if (arg == "--window-size" && has_value) {
            const std::string& text = arguments[++i];
            unsigned width = 0;
            unsigned height = 0;
            const char* end = text.data() + text.size();
            auto [x, ec] = std::from_chars(text.data(), end, width);
            if (ec == std::errc() && x != end && *x == 'x') {
                auto [last, ec2] = std::from_chars(x + 1, end, height);
                if (ec2 == std::errc() && last == end && width > 0 && height > 0) {
                    options.window_size = WindowSize{width, height};
                }
            }
        } else if (arg == "--frames" && has_value) {
            const std::string& text = arguments[++i];
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (ec == std::errc() && end == text.data() + text.size()) options.frames = n;
        }
    }
    return options;
}

std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());  // the program's own path
    return args;
}

}  // namespace vask_ui::launch
