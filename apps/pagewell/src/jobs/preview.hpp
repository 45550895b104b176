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

// Draws the preview of the chosen document and sends it (or none) on the preview channel. A
// stop asked for on `stop` ends the drawing; the job then sends none.
void run_print_preview(PreviewSender sender, std::filesystem::path document, std::stop_token stop = {});

}  // namespace pagewell::jobs
