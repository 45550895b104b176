/*
 * Runs the window's root widget: it keeps the application state, swaps the screen held in root,
 * and forwards layout, drawing and events to that screen. Background jobs and file choosers answer
 * through channels, which update polls one after another before it takes a message from
 * message_rx. An arrival changes the fields first and then calls a show function, which builds a
 * new screen from them. An exception in a forwarded call sets screen_failed_, and the next update
 * turns that into a notice.
 */
#include "surface/pagewell.hpp"

#include <algorithm>
#include <utility>

#include "jobs/refresh.hpp"
#include "jobs/start.hpp"
#include "screens/dashboard_view.hpp"
#include "screens/print_view.hpp"
#include "screens/queue_view.hpp"
#include "screens/scan_view.hpp"
#include "screens/welcome_loading.hpp"
#include "surface/dispatch.hpp"
#include "surface/resources.hpp"
#include "vask_actions/resource.hpp"

namespace pagewell::surface {

using namespace vask_ui;

// Both outcomes return a receiver, so the caller waits for a snapshot in the same way whether or
// not the job started. The clone has to be made before tx is moved into the job.
std::optional<Receiver<DeviceSnapshot>> start_refresh_thread() {
    auto [tx, rx] = channel::make_channel<DeviceSnapshot>();
    // Kept so that a refresh that cannot start still answers: with every part failed, which
    // brings the main screen with its service-problem banner and "Try again".
    Sender<DeviceSnapshot> unstarted = tx.clone();
    if (!jobs::start_refresh(std::move(tx))) unstarted.send(jobs::failed_snapshot("the refresh could not start"));
    // rx is a structured binding, which a plain return would not move, so the move is spelled out.
    return std::move(rx);
}

// Cells is filled by position, and four of its members share the type LocalState<std::uint64_t>,
// so swapping two of them would still compile.
Pagewell::Cells Pagewell::initial_cells() {
    // Made in this order: copies, two-sided, resolution, appearance, paper source, language, crop.
    LocalState<double> copies(1.0);
    LocalState<bool> two_sided(false);
    LocalState<std::uint64_t> resolution(model::kDefaultResolutionIndex);
    LocalState<std::uint64_t> color(0);
    LocalState<std::uint64_t> source(0);
    LocalState<std::uint64_t> language(0);
    LocalState<CropSelection> crop(CropSelection{0.0, 0.0, 1.0, 1.0});
    return Cells{std::move(copies), std::move(two_sided), std::move(resolution), std::move(color),
                 std::move(source), std::move(language), std::move(crop)};
}

// Fields not named here keep their defaults from the class: no snapshot, no pages, no open
// chooser, and PreviewUnavailable as the preview.
Pagewell::Pagewell(ChannelPair channel, BoxedWidget first_root, std::optional<Receiver<DeviceSnapshot>> first_refresh,
                   Cells cells)
    : message_tx(std::move(channel.tx)),
      message_rx(std::move(channel.rx)),
      refresh_rx(std::move(first_refresh)),
      root(std::move(first_root)),
      copies(std::move(cells.copies)),
      two_sided(std::move(cells.two_sided)),
      resolution_index(std::move(cells.resolution_index)),
      color_index(std::move(cells.color_index)),
      source_index(std::move(cells.source_index)),
      language_index(std::move(cells.language_index)),
      crop(std::move(cells.crop)) {}

// The lambda gives each step a statement of its own, since the order in which function arguments
// are evaluated is not fixed. By the final call initial_cells is the one step left to run; the
// other arguments are just moved.
Pagewell::Pagewell() : Pagewell([] {
          // The order matters: the channel, the loading screen, the first refresh, then the cells.
          auto [tx, rx] = channel::make_channel<SurfaceMessage>();
          ChannelPair channel{std::move(tx), std::move(rx)};
          BoxedWidget first_root = screens::loading_view();
          auto first_refresh = start_refresh_thread();
          return Pagewell(std::move(channel), std::move(first_root), std::move(first_refresh), initial_cells());
      }()) {}

// Until the first snapshot arrives there is nothing to fill a dashboard with, so the welcome
// screen stands in.
void Pagewell::show_main_screen() {
    if (!snapshot.has_value()) {
        root = screens::welcome_view();
        return;
    }
    // The new screen is complete before root is replaced, so an exception while building it leaves
    // the old screen in place. The other show functions work the same way.
    BoxedWidget next = screens::dashboard_view(*snapshot, message_tx, notice);
    root = std::move(next);
}

void Pagewell::show_scan_screen() {
    if (!snapshot.has_value()) return;
    BoxedWidget next = screens::scan_view(*snapshot, chosen_scanner, resolution_index, color_index, source_index,
                                          language_index, crop, current_page, page_index, pages.size(), scanning,
                                          notice, message_tx);
    root = std::move(next);
}

// Needs both a snapshot and a document; lacking either, it returns and the current screen stays.
void Pagewell::show_print_screen() {
    if (!snapshot.has_value() || !document.has_value()) return;
    BoxedWidget next = screens::print_document_view(snapshot->queues, *document, print_preview, chosen_printer,
                                                    copies, two_sided, snapshot, message_tx);
    root = std::move(next);
}

void Pagewell::show_queue_screen() {
    if (!snapshot.has_value()) return;
    BoxedWidget next = screens::queue_view(*snapshot, message_tx, pending_cancel, notice);
    root = std::move(next);
}

// Called from the catch block of update, so an exception must not leave it: in a noexcept function
// that would end the program. The notice is stored first, so it survives even when the main screen
// cannot be built.
void Pagewell::show_failure_notice() noexcept {
    try {
        notice = Notice{"Something went wrong", "Pagewell could not finish that step. Your scanned pages are kept.",
                        false};
        show_main_screen();
    } catch (...) {
        // The screen on show stays; the notice waits for the next screen that can be built.
    }
}

// The message is taken by value and lives until the visit ends, so handlers may move parts out of
// it.
void Pagewell::apply_message(SurfaceMessage message) {
    std::visit(dispatch::Handlers{*this}, message);
}

namespace {

// One answer of a chooser; a chooser that went away without answering counts as failed.
std::optional<PickResult> pick_answer(Receiver<PickResult>& receiver) {
    channel::TryReceive<PickResult> got = receiver.try_receive();
    if (auto* answer = std::get_if<0>(&got)) return std::move(*answer);
    if (std::holds_alternative<channel::Disconnected>(got))
        return PickResult(portal::Failed{"The file picker stopped responding"});
    // Nothing has come yet: the caller keeps its receiver and asks again on a later update.
    return std::nullopt;
}

// The default queue wins, otherwise the first in the list: with A and B where B is the default the
// result is B, and with no default it is A. The result is absent when there is no snapshot, no
// queue list or an empty one.
std::optional<std::string> preferred_queue(const std::optional<DeviceSnapshot>& snapshot) {
    if (!snapshot || !snapshot->queues || snapshot->queues->empty()) return std::nullopt;
    for (const PrintQueue& queue : *snapshot->queues) {
        if (queue.is_default) return queue.name;
    }
    return snapshot->queues->front().name;
}

}  // namespace

// Returns true for any answer, even one that is neither a pick nor a failure; in that case the
// receiver is dropped and the screen stays as it is.
bool Pagewell::poll_document_chooser() {
    if (!document_pick_rx) return false;
    std::optional<PickResult> answer = pick_answer(*document_pick_rx);
    if (!answer) return false;
    document_pick_rx.reset();
    if (auto* picked = std::get_if<portal::Picked>(&*answer)) {
        document = picked->path;
        chosen_printer = preferred_queue(snapshot);
        auto [tx, rx] = channel::make_channel<PreviewAnswer>();
        print_preview = PreviewLoading{};
        // Replacing the receiver also drops that of an earlier preview, so a late answer for the
        // previous document cannot appear beside this one.
        preview_rx = std::move(rx);
        if (jobs::start_print_preview(std::move(tx), picked->path)) {
            preview_owner.started();
        } else {
            // With no job to wait for, the state is settled here, and the print screen built below
            // already shows that there is no preview.
            print_preview = PreviewUnavailable{};
            preview_rx.reset();
        }
        show_print_screen();
    } else if (std::holds_alternative<portal::Failed>(*answer)) {
        notice = Notice{"Could not open the file picker", "Try again, or print from the document's app.", false};
        show_main_screen();
    }
    return true;
}

// The preview job's answer as the print screen shows it; absent while nothing has come. A job
// that vanished without answering gives no picture.
static std::optional<PrintPreview> preview_answer(Receiver<PreviewAnswer>& receiver) {
    // Stays absent for an empty channel. An answer without an image, or with null bytes, counts as
    // unavailable, so PreviewReady never carries a null picture.
    std::optional<PrintPreview> shown;
    std::visit(dispatch::Overloaded{
                   [&](PreviewAnswer&& answer) {
                       if (answer && answer->bytes != nullptr)
                           shown = PreviewReady{std::move(answer->bytes), answer->width, answer->height};
                       else
                           shown = PreviewUnavailable{};
                   },
                   [&](channel::Empty&&) {},
                   [&](channel::Disconnected&&) { shown = PreviewUnavailable{}; },
               },
               receiver.try_receive());
    return shown;
}

bool Pagewell::poll_print_preview() {
    if (!preview_rx) return false;
    std::optional<PrintPreview> shown = preview_answer(*preview_rx);
    if (!shown) return false;
    // One job gives one answer, so the receiver is dropped as soon as it has been read.
    // print_preview must be set before the screen is rebuilt, because the screen is built from it.
    preview_rx.reset();
    print_preview = std::move(*shown);
    show_print_screen();
    return true;
}

bool Pagewell::poll_save_chooser() {
    if (!save_pick_rx) return false;
    std::optional<PickResult> answer = pick_answer(*save_pick_rx);
    if (!answer) return false;
    save_pick_rx.reset();
    // Reads the flag and clears it in one step, whatever the answer was, so an abandoned document
    // save does not carry over to the next one.
    const bool as_document = std::exchange(save_as_document, false);
    if (auto* picked = std::get_if<portal::Picked>(&*answer)) {
        save_picked(std::move(picked->path), as_document);
    } else if (std::holds_alternative<portal::Failed>(*answer)) {
        notice = Notice{"Could not open the file picker", "Try saving the scanned page again.", false};
        show_scan_screen();
    }
    return true;
}

bool Pagewell::poll_refresh() {
    if (!refresh_rx) return false;
    // A refresh that ended without a result keeps the surface waiting for the next one.
    std::optional<DeviceSnapshot> arrived = refresh_rx->try_take();
    if (!arrived) return false;
    refresh_rx.reset();
    // The snapshot is stored before the screen is chosen; in the other order the first refresh
    // would still find none and show the welcome screen.
    snapshot = std::move(arrived);
    show_main_screen();
    return true;
}

bool Pagewell::update() {
    // Nothing that goes wrong here may end the program with the scanned pages in it.
    try {
        // Clears the flag as it reads it, so one failure leads to one notice rather than one on
        // every update.
        if (std::exchange(screen_failed_, false)) {
            show_failure_notice();
            return true;
        }
        // The chain stops at the first step that received something, so one update handles one
        // arrival; the rest wait in their channels. Queued messages get their turn when no poll
        // step had anything.
        bool arrived = poll_document_chooser() || poll_print_preview() || poll_save_chooser() || poll_refresh();
        if (!arrived) {
            if (std::optional<SurfaceMessage> message = message_rx.try_take()) {
                apply_message(std::move(*message));
                arrived = true;
            }
        }
        // With no arrival the screen does its own update. After an arrival root may be a new
        // widget, so it is synced instead.
        if (!arrived) return root->update();
        root->sync();
        return true;
    } catch (...) {
        show_failure_notice();
        return true;
    }
}

// The toolkit's own calls into the screen are guarded the same way: a failure is noted, and the
// next update shows the notice on a freshly built screen.
std::string Pagewell::type_name() const { return "pagewell::surface::Pagewell"; }
void Pagewell::sync() {
    try {
        root->sync();
    } catch (...) {
        screen_failed_ = true;
    }
}
widget::LayoutRecord Pagewell::build_layout() const {
    try {
        return root->build_layout();
    } catch (...) {
        // The flag is mutable because this method and draw are const yet must record a failure.
        // The empty layout record serves until the next update rebuilds the screen.
        screen_failed_ = true;
        return {};
    }
}
void Pagewell::apply_layout(const Rect& rect, const widget::LayoutContext& context) {
    try {
        root->apply_layout(rect, context);
    } catch (...) {
        screen_failed_ = true;
    }
}
void Pagewell::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                    const widget::DrawContext& context) const {
    try {
        root->draw(painter, theme, scale, opacity, context);
    } catch (...) {
        screen_failed_ = true;
    }
}
void Pagewell::handle_event(const event::Event& event, event::EventContext& context) {
    try {
        root->handle_event(event, context);
    } catch (...) {
        screen_failed_ = true;
    }
}
// The pointer is valid until root is next replaced, which any of the show functions may do.
std::vector<const widget::Widget*> Pagewell::children() const { return {root.get()}; }
std::vector<widget::Widget*> Pagewell::children_mut() { return {root.get()}; }
// The same id that operation_message compares with and that operation_action puts into the
// published actions.
std::vector<std::string_view> Pagewell::resource_operation_kinds() const { return {operation_id}; }
std::string_view Pagewell::short_type_name() const { return "Pagewell"; }
Rect Pagewell::get_rect() const { return root->get_rect(); }

// True while a refresh or a file chooser is still to answer. The poll steps reset these receivers
// when they take the answer, which ends the need.
bool Pagewell::needs_idle_sync() const {
    return refresh_rx.has_value() || document_pick_rx.has_value() || save_pick_rx.has_value();
}

bool Pagewell::take_structure_dirty() { return root->take_structure_dirty(); }

}  // namespace pagewell::surface
