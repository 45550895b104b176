#pragma once

// The surface: the window's one root widget and the only owner of application state. Only the
// UI thread touches it; background jobs report by message.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/preview.hpp"
#include "jobs/save_file.hpp"
#include "surface/model_names.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/crop_selection.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::surface {

using vask_ui::widget::BoxedWidget;
using vask_ui::widget::LocalState;
using vask_ui::widget::image_crop::CropSelection;

template <typename T>
using Sender = vask_ui::channel::Sender<T>;
template <typename T>
using Receiver = vask_ui::channel::Receiver<T>;
using PreviewAnswer = std::optional<hostops::printing::PreviewImage>;

class Pagewell : public vask_ui::widget::Widget {
public:
    // A normal start: the loading screen, the first refresh under way.
    Pagewell();
    // A preview surface: no snapshot of its own making and no background work.
    static Pagewell for_scene(model::PreviewScene scene);

    Pagewell(Pagewell&&) = default;
    Pagewell& operator=(Pagewell&&) = default;

    // Applies one message: the one way the surface's state changes.
    void apply_message(SurfaceMessage message);

    // The screen choosers called after each change; each builds the new screen, then replaces
    // `root`, and changes nothing else.
    void show_main_screen();
    void show_scan_screen();
    void show_print_screen();
    // The print queue, with the pending cancel's warning; only while a snapshot exists.
    void show_queue_screen();

    // Fields, in the order the rest of the program reads them.
    Sender<SurfaceMessage> message_tx;
    Receiver<SurfaceMessage> message_rx;
    std::optional<DeviceSnapshot> snapshot;
    std::optional<Receiver<DeviceSnapshot>> refresh_rx;
    std::optional<Receiver<PickResult>> document_pick_rx;
    std::optional<Receiver<PreviewAnswer>> preview_rx;
    std::optional<Receiver<PickResult>> save_pick_rx;
    std::vector<ScannedPage> pages;
    std::optional<Notice> notice;
    std::optional<std::string> pending_cancel;
    std::optional<std::filesystem::path> document;
    std::optional<std::string> chosen_printer;
    std::optional<std::string> chosen_scanner;
    std::optional<ScannedPage> current_page;
    PrintPreview print_preview = PreviewUnavailable{};
    BoxedWidget root;
    LocalState<double> copies;
    LocalState<bool> two_sided;
    LocalState<std::uint64_t> resolution_index;
    LocalState<std::uint64_t> color_index;
    LocalState<std::uint64_t> source_index;
    LocalState<std::uint64_t> language_index;
    LocalState<CropSelection> crop;
    std::size_t page_index = 0;
    bool save_as_document = false;
    bool scanning = false;
    // The `encoded` buffers of the pages as the last document save wrote them, in order: while
    // `pages` is still exactly that, the document is safe in its file. Held weakly, so that a
    // page changed or removed since does not keep its old picture alive.
    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>> saved_document;
    // Stops the running preview when the surface goes with its window.
    jobs::PreviewOwner preview_owner;

    // Widget operations the surface answers itself; the rest are the defaults over `root`.
    std::string type_name() const override;
    void sync() override;
    bool update() override;
    vask_ui::widget::LayoutRecord build_layout() const override;
    void apply_layout(const vask_ui::Rect& rect, const vask_ui::widget::LayoutContext& context) override;
    void draw(vask_ui::paint::Painter& painter, const vask_ui::theme::Theme& theme, double scale, double opacity,
              const vask_ui::widget::DrawContext& context) const override;
    void handle_event(const vask_ui::event::Event& event, vask_ui::event::EventContext& context) override;
    std::vector<const Widget*> children() const override;
    std::vector<Widget*> children_mut() override;
    std::vector<std::string_view> resource_operation_kinds() const override;
    std::string_view short_type_name() const override;
    vask_ui::Rect get_rect() const override;
    bool needs_idle_sync() const override;
    std::vector<vask_actions::resource::Resource> resources() const override;
    vask_ui::widget::HandledOrFailure invoke_resource_operation(std::uint8_t kind, std::string_view operation,
                                                                std::string_view payload,
                                                                const vask_ui::widget::Record& further) override;
    bool take_structure_dirty() override;

private:
    struct ChannelPair {
        Sender<SurfaceMessage> tx;
        Receiver<SurfaceMessage> rx;
    };
    struct Cells {
        LocalState<double> copies;
        LocalState<bool> two_sided;
        LocalState<std::uint64_t> resolution_index;
        LocalState<std::uint64_t> color_index;
        LocalState<std::uint64_t> source_index;
        LocalState<std::uint64_t> language_index;
        LocalState<CropSelection> crop;
    };
    static Cells initial_cells();
    Pagewell(ChannelPair channel, BoxedWidget first_root, std::optional<Receiver<DeviceSnapshot>> first_refresh,
             Cells cells);

    // The steps of `update`, each true when it received something.
    bool poll_document_chooser();
    bool poll_print_preview();
    bool poll_save_chooser();
    bool poll_refresh();
    void save_picked(std::filesystem::path path, bool as_document);
    bool start_save(std::filesystem::path path, bool as_document, OutcomeTexts texts, jobs::ExistingFile existing);

    // A step of the UI thread failed (out of memory, a fault of a screen): the notice says so
    // and the main screen is built again; the pages and every other field stay as they are.
    void show_failure_notice() noexcept;
    mutable bool screen_failed_ = false;    // drawing, layout or an event failed since the last update
};

// Starts the refresh job on its own thread; absent when the thread could not start.
std::optional<Receiver<DeviceSnapshot>> start_refresh_thread();

}  // namespace pagewell::surface
