#include "surface/pagewell.hpp"

#include "jobs/start.hpp"
#include "screens/welcome_loading.hpp"
#include "vask_actions/resource.hpp"

namespace pagewell::surface {

using namespace vask_ui;

namespace {

constexpr std::string_view kOperationId = "pagewell.operation";

}  // namespace

std::optional<Receiver<DeviceSnapshot>> start_refresh_thread() {
    auto [tx, rx] = channel::make_channel<DeviceSnapshot>();
    if (!jobs::start_refresh(std::move(tx))) return std::nullopt;
    return std::move(rx);
}

Pagewell::Cells Pagewell::initial_cells() {
    // Made in this order: copies, two-sided, resolution, appearance, paper source, language, crop.
    LocalState<double> copies(1.0);
    LocalState<bool> two_sided(false);
    LocalState<std::uint64_t> resolution(1);
    LocalState<std::uint64_t> color(0);
    LocalState<std::uint64_t> source(0);
    LocalState<std::uint64_t> language(0);
    LocalState<CropSelection> crop(CropSelection{0.0, 0.0, 1.0, 1.0});
    return Cells{std::move(copies), std::move(two_sided), std::move(resolution), std::move(color),
                 std::move(source), std::move(language), std::move(crop)};
}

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

Pagewell::Pagewell() : Pagewell([] {
          // The order matters: the channel, the loading screen, the first refresh, then the cells.
          auto [tx, rx] = channel::make_channel<SurfaceMessage>();
          ChannelPair channel{std::move(tx), std::move(rx)};
          BoxedWidget first_root = screens::loading_view();
          auto first_refresh = start_refresh_thread();
          return Pagewell(std::move(channel), std::move(first_root), std::move(first_refresh), initial_cells());
      }()) {}

Pagewell Pagewell::for_scene(scenes::PreviewScene) {
    auto [tx, rx] = channel::make_channel<SurfaceMessage>();
    return Pagewell(ChannelPair{std::move(tx), std::move(rx)}, screens::loading_view(), std::nullopt,
                    initial_cells());
}

void Pagewell::show_main_screen() {
    if (!snapshot.has_value()) {
        root = screens::welcome_view();
    }
}

void Pagewell::apply_message(SurfaceMessage message) {
    if (std::holds_alternative<msg::Refresh>(message)) {
        notice.reset();
        root = screens::loading_view();
        refresh_rx = start_refresh_thread();
    }
}

bool Pagewell::update() {
    if (refresh_rx.has_value()) {
        if (std::optional<DeviceSnapshot> arrived = refresh_rx->try_take()) {
            refresh_rx.reset();
            snapshot = std::move(arrived);
            show_main_screen();
            root->sync();
            return true;
        }
    }
    if (std::optional<SurfaceMessage> message = message_rx.try_take()) {
        apply_message(std::move(*message));
        root->sync();
        return true;
    }
    return root->update();
}

std::string Pagewell::type_name() const { return "pagewell::surface::Pagewell"; }
void Pagewell::sync() { root->sync(); }
widget::LayoutRecord Pagewell::build_layout() const { return root->build_layout(); }
void Pagewell::apply_layout(const Rect& rect, const widget::LayoutContext& context) {
    root->apply_layout(rect, context);
}
void Pagewell::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                    const widget::DrawContext& context) const {
    root->draw(painter, theme, scale, opacity, context);
}
void Pagewell::handle_event(const event::Event& event, event::EventContext& context) {
    root->handle_event(event, context);
}
std::vector<const widget::Widget*> Pagewell::children() const { return {root.get()}; }
std::vector<widget::Widget*> Pagewell::children_mut() { return {root.get()}; }
std::vector<std::string_view> Pagewell::resource_operation_kinds() const { return {kOperationId}; }
std::string_view Pagewell::short_type_name() const { return "Pagewell"; }
Rect Pagewell::get_rect() const { return root->get_rect(); }

bool Pagewell::needs_idle_sync() const {
    return refresh_rx.has_value() || document_pick_rx.has_value() || save_pick_rx.has_value();
}

std::vector<vask_actions::resource::Resource> Pagewell::resources() const { return {}; }

widget::HandledOrFailure Pagewell::invoke_resource_operation(std::uint8_t, std::string_view, std::string_view,
                                                             const widget::Record&) {
    return false;
}

bool Pagewell::take_structure_dirty() { return root->take_structure_dirty(); }

}  // namespace pagewell::surface
