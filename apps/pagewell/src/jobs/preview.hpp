#pragma once

#include <filesystem>
#include <optional>

#include "hostops/printing/records.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs {

using PreviewSender = vask_ui::channel::Sender<std::optional<hostops::printing::PreviewImage>>;

// The size the print screen shows a preview at: it fits in this many pixels either way.
inline constexpr std::uint32_t preview_size = 720;

// Draws the preview of the chosen document and sends it (or none) on the preview channel.
void run_print_preview(PreviewSender sender, std::filesystem::path document);

}  // namespace pagewell::jobs
