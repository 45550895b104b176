#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>

#include "hostops/printing/records.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs {

using PreviewSender = vask_ui::channel::Sender<std::optional<hostops::printing::PreviewImage>>;

// The size the print screen shows a preview at: it fits in this many pixels either way.
inline constexpr std::uint32_t preview_size = 720;

// Only the preview of the newest pick is still wanted. Taking a turn stops the preview job that
// holds the one before (a picture being drawn for it stops at once) and gives the token that the
// new job runs under. Called where the job is started, in the order of the picks.
std::stop_token take_preview_turn();

// Stops the preview job of the newest pick, if one still runs: its answer is no longer wanted
// (the print screen was left), so its helper is not left drawing for nobody.
void stop_print_preview();

// Held by the surface that starts previews: when the surface goes (the window closed), the
// preview it started stops with it. Moving it hands that on.
class PreviewOwner {
public:
    PreviewOwner() = default;
    PreviewOwner(PreviewOwner&& other) noexcept;
    PreviewOwner& operator=(PreviewOwner&& other) noexcept;
    ~PreviewOwner();
    void started() { started_ = true; }

private:
    bool started_ = false;
};

// Draws the preview of the chosen document and sends it (or none) on the preview channel. A
// stop asked for on `stop` ends the drawing; the job then sends none.
void run_print_preview(PreviewSender sender, std::filesystem::path document, std::stop_token stop = {});

}  // namespace pagewell::jobs
