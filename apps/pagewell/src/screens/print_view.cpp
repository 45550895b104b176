/*
 * Lays out the print screen from its arguments: a header, three cards that scroll, and a footer
 * with the buttons. The chosen printer is plain input, and a new choice goes out as a message
 * through `sender`; copies and sides instead live in two `LocalState` objects that the caller
 * passes in and the inputs are bound to. The dropdown is filled from `queues`, but the problem
 * banner is decided by the snapshot, so the caller has to keep the two in step.
 */
#include "screens/print_view.hpp"

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "screens/banners.hpp"
#include "screens/buttons.hpp"
#include "screens/headers.hpp"
#include "screens/icons.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/print_parts.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/divider.hpp"
#include "vask_ui/widget/dropdown.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/spacer.hpp"
#include "vask_ui/widget/toggle.hpp"

namespace pagewell::screens {

using vask_ui::widget::divider::Divider;
using vask_ui::widget::dropdown::Dropdown;
using vask_ui::widget::image::Image;
using vask_ui::widget::number_input::NumberInput;
using vask_ui::widget::toggle::Toggle;

namespace {

// Shared by every preview state, so the box keeps its width when loading ends.
constexpr float kPreviewWidth = 180.0f;
constexpr float kPictureHeight = 220.0f;
// Used for both the loading bar and the unavailable notice, so the box changes height only when a
// picture takes their place.
constexpr float kPlaceholderHeight = 138.0f;
constexpr float kUnavailableIconSize = 42.0f;
// Three slots of this width with two gaps of 16 between them need 812; in less room the row has to
// wrap.
constexpr float kCardMinWidth = 260.0f;

BoxedWidget sized_box(BoxedWidget child, float height) {
    Container box = Container().with_child(std::move(child));
    box.width = kPreviewWidth;
    box.height = height;
    return std::make_unique<Container>(std::move(box));
}

// `std::visit` passes the lambda whichever alternative the preview holds, and the lambda is
// compiled once for each. The branches need `if constexpr` because the picture's fields are read
// from `PreviewReady` alone; with a plain `if` that code would have to compile for the other
// alternatives too.
BoxedWidget preview_box(const model::PrintPreview& preview, const std::string& name) {
    return std::visit(
        [&](const auto& state) -> BoxedWidget {
            using State = std::decay_t<decltype(state)>;
            // The type must be decayed before it is compared: `decltype(state)` is a const
            // reference, which equals neither of the plain types.
            if constexpr (std::is_same_v<State, model::PreviewReady>) {
                Image picture = Image(state.bytes, state.width, state.height).with_description("Preview of " + name);
                picture.mode = 2;
                picture.smooth = true;
                picture.visible = true;
                return sized_box(std::make_unique<Image>(std::move(picture)), kPictureHeight);
            } else if constexpr (std::is_same_v<State, model::PreviewLoading>) {
                return sized_box(
                    std::make_unique<ProgressBar>(ProgressBar::indeterminate().with_label("Preparing document preview")),
                    kPlaceholderHeight);
            } else {
                // Any alternative other than ready and loading ends here, so a new one would show
                // as unavailable without a compile error.
                Column column = Column()
                                    .push(IconWidget(icon::kUnavailable, kUnavailableIconSize, icon::kAccentStyle))
                                    .push(gap(10))
                                    .push(body_text("Preview unavailable"))
                                    .push(secondary_text("The original document is unchanged."));
                return sized_box(std::make_unique<Column>(std::move(column)), kPlaceholderHeight);
            }
        },
        preview);
}

BoxedWidget titled_card(std::string_view title, Column body) {
    body.stretch = 1;
    return std::make_unique<vask_ui::widget::card::Card>(
        vask_ui::widget::surface_card(title, std::make_unique<Column>(std::move(body))));
}

// All three cards go through this, so they share one minimum width and the same claim to the room
// left in the row.
BoxedWidget card_slot(BoxedWidget card) {
    Container box = Container().with_child(std::move(card));
    box.min_width = kCardMinWidth;
    box.expand = 1;
    box.fit_content = 0;
    return std::make_unique<Container>(std::move(box));
}

Dropdown printer_dropdown(const std::expected<std::vector<model::PrintQueue>, std::string>& queues,
                          const std::optional<std::string>& chosen_printer, const MessageSender& sender) {
    Dropdown dropdown =
        Dropdown().with_id("pagewell.print.printer").with_label("Printer").with_placeholder("Choose a printer");
    // A list that could not be fetched becomes an empty one, so the dropdown itself does not tell
    // the two apart.
    dropdown.set_value_options(queues ? printer_option(*queues)
                                      : std::vector<vask_ui::widget::dropdown::DropdownOption>{});
    // A printer that has left the list stays chosen until the user picks another.
    if (chosen_printer) dropdown.set_value(*chosen_printer);
    return std::move(dropdown).on_change(send_selected_printer(sender));
}

BoxedWidget options_card(const LocalState<double>& copies, const LocalState<bool>& two_sided) {
    // The copy count is held as a double because the input is bound to a `LocalState<double>`. The
    // starting value is not checked here, so the caller should begin within 1 to 99.
    NumberInput copies_input = NumberInput::from_state(copies)
                                   .with_range(1.0, 99.0, 1.0)
                                   .with_id("pagewell.print.copies")
                                   .with_label("Number of copies");
    copies_input.width = 150.0;
    copies_input.height = 40.0;
    Row copies_row = Row().push(body_text("Copies")).push(Spacer()).push(std::move(copies_input));
    Row sides_row = Row().push(body_text("Print on both sides")).push(Spacer()).push(Toggle::from_state(two_sided));
    return titled_card("Printing options",
                       Column().push(std::move(copies_row)).push(gap(18)).push(std::move(sides_row)));
}

}  // namespace

BoxedWidget print_document_view(const std::expected<std::vector<hostops::printing::PrintQueue>, std::string>& queues,
                                const std::filesystem::path& document, const model::PrintPreview& preview,
                                const std::optional<std::string>& chosen_printer,
                                const LocalState<double>& copies, const LocalState<bool>& two_sided,
                                const std::optional<model::DeviceSnapshot>& current_snapshot,
                                const MessageSender& sender) {
    const std::string name = document_name(document);

    Row buttons = Row().push(Spacer()).push(action_button("pagewell.print.cancel", "Cancel", sender, msg::CancelPrint{}));
    // With no printer chosen the Print button is left out, so this screen cannot send
    // `SubmitPrint`. The message is sent without arguments, so its receiver has to take the
    // printer, copies and sides from its own state.
    if (chosen_printer) {
        buttons = std::move(buttons).push(primary_button("pagewell.print.submit", "Print", sender, msg::SubmitPrint{}));
    }

    BoxedWidget document_card = titled_card(name, Column()
                                                      .push(preview_box(preview, name))
                                                      .push(gap(10))
                                                      .push(body_text("Ready to print"))
                                                      .push(secondary_text("The printer will render this document")));
    BoxedWidget printer_card = titled_card("Printer", Column()
                                                          .push(printer_dropdown(queues, chosen_printer, sender))
                                                          .push(gap(10))
                                                          .push(secondary_text("Choose where to send this document.")));
    Row cards = Row()
                    .push(card_slot(std::move(document_card)))
                    .push(card_slot(options_card(copies, two_sided)))
                    .push(card_slot(std::move(printer_card)));
    cards.wrap = 1;
    cards.stretch = 1;
    cards.spacing = 16.0;

    Column content;
    content.stretch = 1;
    // Used until there is a snapshot. Its three lists are empty but hold a value, so
    // `failed_areas` reports no failure; an error in one of them would count as a failed service.
    const model::DeviceSnapshot empty_snapshot{std::vector<model::PrintQueue>{}, std::vector<model::PrintJob>{},
                                               std::vector<model::ScannerDevice>{}};
    // Both operands are const lvalues of the same type, so the reference binds without copying the
    // snapshot. `empty_snapshot` has to be a named local for this, as it must live as long as the
    // reference.
    const model::DeviceSnapshot& snapshot = current_snapshot ? *current_snapshot : empty_snapshot;
    if (std::optional<BoxedWidget> problem = service_problem_banner(failed_areas(snapshot, true, false, false), sender)) {
        content = std::move(content).push(std::move(*problem)).push(gap(12));
    }
    content = std::move(content).push(std::move(cards)).push(gap(24));

    Column footer_column = Column().push(Divider()).push(gap(12)).push(std::move(buttons));
    footer_column.stretch = 1;
    Container footer = Container().with_child(std::move(footer_column));
    footer.fit_content = 0;

    // Only the content sits in the scrollable, so the header and the footer's buttons stay in view
    // however long the cards become. This is why the page calls `page_frame` directly:
    // `scrolling_page` would scroll all of it together.
    Column page = Column()
                      .push(page_header("Print a document", "Review the document and choose a printer", sender))
                      .push(gap(16))
                      .push(Scrollable().with_child(std::move(content)))
                      .push(gap(8))
                      .push(std::move(footer));
    page.stretch = 1;
    // `page_frame` adds no inset of its own, so the page has to set it.
    page.inset = kScreenInset;

    return page_frame(std::make_unique<Column>(std::move(page)), page_width_wide);
}

}  // namespace pagewell::screens
