#include <gtest/gtest.h>

#include "jobs/discovery.hpp"
#include "jobs/preview.hpp"
#include "jobs_fixtures.hpp"
#include "pdf/build_pdf.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;

class DiscoveryJob : public WithService<> {};

TEST_F(DiscoveryJob, SendsTheServicesAnswerUnchanged) {
    using Answer = hp::Result<std::vector<hp::DiscoveredPrinter>>;
    const std::vector<Answer> answers = {
        std::vector<hp::DiscoveredPrinter>{{"ipps://studio.local:8631/ipp/print", "Studio printer", "Upstairs"},
                                           {"ipps://b.local/ipp/print", "B", std::nullopt}},
        std::vector<hp::DiscoveredPrinter>{},
        std::unexpected(std::string("avahi is not running")),
    };
    for (const auto& answer : answers) {
        service->set_discovered(answer);
        auto [tx, rx] = vask_ui::channel::make_channel<surface::SurfaceMessage>();
        run_discovery(std::move(tx));
        auto messages = drain(rx);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], surface::SurfaceMessage(surface::msg::DiscoveryFinished{answer}));
    }
}

std::optional<hp::PreviewImage> preview_of(const std::filesystem::path& document) {
    auto [tx, rx] = vask_ui::channel::make_channel<std::optional<hp::PreviewImage>>();
    run_print_preview(std::move(tx), document);
    auto answer = rx.try_take();
    EXPECT_TRUE(answer.has_value()) << "the job sends exactly one answer";
    EXPECT_FALSE(rx.try_take().has_value());
    return answer ? std::move(*answer) : std::nullopt;
}

TEST(PreviewJob, DrawsEachKindOfDocumentInsideTheSquare) {
    TempDir dir;
    const auto text = text_picture("Page one of the report", 300);
    pdf::PdfPage page;
    page.width = 40;
    page.height = 30;
    page.rgb.assign(40 * 30 * 3, 90);
    page.text = "hidden words";
    const auto pdf_bytes = pdf::build_pdf({page});

    struct Case {
        const char* label;
        std::filesystem::path file;
    };
    const std::vector<Case> cases = {
        {"plain text", dir.write("notes.txt", std::string("Dear printer,\nplease print this.\n"))},
        {"PNG without its extension", dir.write("picture", encode_png(text.rgba, text.width, text.height))},
        {"PDF", dir.write("report.pdf", std::vector<std::uint8_t>(pdf_bytes.begin(), pdf_bytes.end()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = preview_of(c.file);
        ASSERT_TRUE(image.has_value());
        EXPECT_GT(image->width, 0u);
        EXPECT_GT(image->height, 0u);
        EXPECT_LE(image->width, preview_size);
        EXPECT_LE(image->height, preview_size);
        ASSERT_TRUE(image->bytes);
        EXPECT_EQ(image->bytes->size(), std::size_t{image->width} * image->height * 4);
    }
}

TEST(PreviewJob, NothingToDrawGivesNoPicture) {
    TempDir dir;
    std::vector<std::uint8_t> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    const std::vector<std::filesystem::path> documents = {
        dir.write("garbage.bin", garbage),
        dir.write("broken.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}),
        dir.path() / "missing.pdf",
        dir.path(),
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.string());
        EXPECT_FALSE(preview_of(document).has_value());
    }
}

}  // namespace
}  // namespace pagewell::jobs
