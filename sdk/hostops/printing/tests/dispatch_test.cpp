/*
 * Checks that the free printing functions go to whichever service is installed, and that the real
 * one returns once the fake is taken out. The fixture installs one shared fake before a test and
 * removes it afterwards. The first test loads the fake with answers, calls the free functions,
 * then reads back the calls it recorded.
 */
#include <gtest/gtest.h>

#include "hostops/printing/testing/fake_service.hpp"

namespace hostops::printing {
namespace {

class InstalledFake : public ::testing::Test {
protected:
    void SetUp() override { install_service(fake); }
    // The installed service outlives the fixture object, so without this a later test would still
    // reach this fake.
    void TearDown() override { install_service(nullptr); }
    std::shared_ptr<testing::FakeService> fake = std::make_shared<testing::FakeService>();
};

TEST_F(InstalledFake, FreeFunctionsReachTheInstalledService) {
    PrintQueue studio;
    studio.name = "Studio_printer";
    fake->set_queues(std::vector<PrintQueue>{studio});
    // This makes the calls that only report success return false, yet they are still recorded.
    fake->set_status(std::unexpected(std::string("refused")));
    fake->set_scan_result(std::vector<std::uint8_t>{1, 2, 3});

    ASSERT_TRUE(queues());
    EXPECT_EQ(queues()->at(0).name, "Studio_printer");
    EXPECT_FALSE(set_enabled("Studio_printer", false));
    EXPECT_FALSE(print_document("Studio_printer", "/tmp/a.pdf", 3, true));
    EXPECT_EQ(*scan_page("test:0", {600, ColorMode::Text, PaperSource::TwoSided}), (std::vector<std::uint8_t>{1, 2, 3}));

    using testing::FakeCall;
    EXPECT_EQ(fake->calls_of("set_enabled"), (std::vector<FakeCall>{{"set_enabled", {"Studio_printer", "false"}}}));
    EXPECT_EQ(fake->calls_of("print_document"),
              (std::vector<FakeCall>{{"print_document", {"Studio_printer", "/tmp/a.pdf", "3", "true"}}}));
    EXPECT_EQ(fake->calls_of("scan_page"), (std::vector<FakeCall>{{"scan_page", {"test:0", "600", "2", "2"}}}));
    // Five, because queues() ran twice above and the other three functions once each.
    EXPECT_EQ(fake->calls().size(), 5u);
}

TEST_F(InstalledFake, RemovingItBringsBackTheRealService) {
    EXPECT_EQ(current_service(), fake);
    install_service(nullptr);
    const auto real = current_service();
    EXPECT_NE(real, nullptr);
    EXPECT_NE(real, fake);
    EXPECT_EQ(current_service(), real);  // made once, then kept
}

}  // namespace
}  // namespace hostops::printing
