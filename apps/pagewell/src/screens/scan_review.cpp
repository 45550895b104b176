#include <memory>
#include <string>

#include "screens/layout.hpp"
#include "screens/scan_modes.hpp"
#include "screens/text_excerpt.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/row.hpp"

namespace pagewell::screens {

using vask_ui::widget::image_crop::ImageCropEditor;

namespace {

constexpr float kBoxMinWidth = 280.0f;
constexpr float kEditorHeight = 360.0f;
constexpr float kPageHeadingSize = 20.0f;
constexpr float kToolsHeadingSize = 16.0f;
constexpr std::size_t kExcerptCharacters = 320;

// A box of the review row: at least `kBoxMinWidth` wide, sharing what the row has left.
BoxedWidget review_box(BoxedWidget child, std::optional<float> height) {
    Container box = Container().with_child(std::move(child));
    box.min_width = kBoxMinWidth;
    box.height = height;
    box.expand = 1;
    box.fit_content = 0;
    return std::make_unique<Container>(std::move(box));
}

bool has_readable_text(const model::ScannedPage& page) { return page.text && !is_blank(*page.text); }

Row tools_row(const model::ScannedPage& page, const MessageSender& sender) {
    Row row = Row()
                  .push(action_button("pagewell.scan.rotate", "Rotate right", sender, msg::RotatePage{}))
                  .push(action_button("pagewell.scan.apply-crop", "Apply crop", sender, msg::ApplyCrop{}));
    if (page.editing == model::PageEdit::Rotating) {
        row = std::move(row).push(secondary_text("Rotating…"));
    } else if (page.editing == model::PageEdit::Cropping) {
        row = std::move(row).push(secondary_text("Cropping…"));
    }
    if (page.recognizing) {
        row = std::move(row).push(secondary_text("Updating recognized text…"));
    } else if (page.text_stale) {
        row = std::move(row).push(
            action_button("pagewell.scan.recognize", "Update recognized text", sender, msg::RecognizePage{}));
    }
    if (has_readable_text(page)) {
        row = std::move(row).push(
            action_button("pagewell.scan.copy-text", "Copy recognized text", sender, msg::CopyRecognizedText{}));
    }
    // Four tools are wider than the details box beside the page; the rest go on a new line.
    row.wrap = 1;
    return row;
}

Column details_column(const ReviewInputs& inputs, const MessageSender& sender) {
    const model::ScannedPage& page = inputs.page;
    Column column =
        card_column()
            .push(heading_text("Page " + std::to_string(inputs.page_index + 1) + " of " +
                                   std::to_string(inputs.page_count),
                               kPageHeadingSize))
            .push(gap(6))
            .push(secondary_text(page.width > page.height ? "Landscape page" : "Portrait page"))
            .push(secondary_text("Reading text as " + page.language))
            .push(gap(14))
            .push(body_text(page.status));
    if (page.text) {
        const std::string_view excerpt = first_characters(*page.text, kExcerptCharacters);
        if (!is_blank(excerpt)) {
            column = std::move(column).push(gap(12)).push(
                vask_ui::widget::surface_card(std::string("Recognized text"), body_text(excerpt)));
        }
    }
    return std::move(column)
        .push(gap(16))
        .push(heading_text("Page tools", kToolsHeadingSize))
        .push(gap(8))
        .push(tools_row(page, sender));
}

Column pages_column(const ReviewInputs& inputs, const MessageSender& sender) {
    const bool has_previous = inputs.page_index > 0;
    const bool has_next = inputs.page_index + 1 < inputs.page_count;
    Row navigation;
    if (has_previous) {
        navigation =
            std::move(navigation).push(action_button("pagewell.scan.previous", "Previous page", sender, msg::PreviousPage{}));
    }
    if (has_next) {
        navigation = std::move(navigation).push(action_button("pagewell.scan.next", "Next page", sender, msg::NextPage{}));
    }
    if (has_previous) {
        navigation = std::move(navigation).push(
            action_button("pagewell.scan.move-earlier", "Move before previous page", sender, msg::MovePageEarlier{}));
    }
    if (has_next) {
        navigation = std::move(navigation).push(
            action_button("pagewell.scan.move-later", "Move after next page", sender, msg::MovePageLater{}));
    }
    navigation = std::move(navigation).push(
        action_button("pagewell.scan.delete-page", "Remove this page", sender, msg::RemovePage{}));
    navigation.wrap = 1;

    return card_column()
        .push(body_text("Page " + std::to_string(inputs.page_index + 1) + " selected · " +
                        std::to_string(inputs.page_count) + (inputs.page_count == 1 ? " page" : " pages") + " total"))
        .push(gap(10))
        .push(std::move(navigation));
}

}  // namespace

Column push_review_content(Column screen, const ReviewInputs& inputs, const MessageSender& sender) {
    const model::ScannedPage& page = inputs.page;
    Row review = Row()
                     .push(review_box(std::make_unique<ImageCropEditor>(page.rgba, page.width, page.height, inputs.crop),
                                      kEditorHeight))
                     .push(review_box(std::make_unique<Card>(std::make_unique<Column>(details_column(inputs, sender))),
                                      std::nullopt));
    review.wrap = 1;
    return std::move(screen)
        .push(Row()
                  .push(primary_button("pagewell.scan.save-document", "Save document", sender,
                                       msg::SaveScannedDocument{}))
                  .push(action_button("pagewell.scan.again", "Scan another page", sender, msg::ScanAnotherPage{})))
        .push(gap(16))
        .push(std::move(review))
        .push(gap(12))
        .push(vask_ui::widget::surface_card(std::string("Pages in this document"),
                                            std::make_unique<Column>(pages_column(inputs, sender))))
        .push(gap(12))
        .push(Row()
                  .push(action_button("pagewell.scan.save-page", "Export this page", sender, msg::SaveScannedPage{}))
                  .push(action_button("pagewell.scan.done", "Back to Pagewell", sender, msg::ShowDashboard{})));
}

}  // namespace pagewell::screens
