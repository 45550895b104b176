#pragma once

// The surface owns the application's state; the records it is made of live in the model, below
// the screens and the jobs. The surface's code names them as its own.

#include "model/message.hpp"
#include "model/preview_scene.hpp"
#include "model/records.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::surface {

namespace msg = model::msg;

using model::clone;
using model::ColorMode;
using model::copy_shown_page;
using model::DeviceSnapshot;
using model::DiscoveredPrinter;
using model::Notice;
using model::OutcomeTexts;
using model::PageEdit;
using model::PaperSource;
using model::PickResult;
using model::PreviewLoading;
using model::PreviewReady;
using model::PreviewUnavailable;
using model::PrintJob;
using model::PrintPreview;
using model::PrintQueue;
using model::RecognitionLanguage;
using model::ScannedPage;
using model::ScannerDevice;
using model::ScanSettings;
using model::SharedBytes;
using model::SurfaceMessage;

}  // namespace pagewell::surface
