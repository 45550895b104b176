/*
 * Checks turning and cropping a scanned page, from the pixel arithmetic up to the edit as the
 * surface runs it. The first tests call the picture functions directly. The later ones send
 * RotatePage or ApplyCrop, which mark the page as being edited and leave its picture alone until a
 * job answers with PageEditFinished. That answer names the page by the encoded buffer it had, so
 * it still finds a page that was moved and finds nothing once the page is removed. The surface
 * also keeps a copy of the page on screen, which has to stay equal to its entry in pages. Tests
 * that must act during an edit create HeldWork first and release it before waiting for the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <limits>

#include "dispatch_fixture.hpp"
#include "held_work.hpp"
#include "jobs/page_edit.hpp"
#include "no_thread_room.hpp"
#include "pagewell/testing/case_name.hpp"

namespace pagewell::surface::testing {
namespace {

using jobs::crop_picture;
using jobs::crop_rectangle;
using jobs::crop_selection_valid;
using jobs::encode_png;
using jobs::Picture;
using jobs::PixelRect;
using jobs::rotate_right;
using vask_ui::widget::image_crop::CropSelection;

// The selection is in fractions of the page; the expected rectangle is left, top, width and height
// in pixels.
struct RectCase {
    CropSelection selection;
    std::uint32_t width;
    std::uint32_t height;
    PixelRect kept;
};

// Near edges round down and far edges round up, so no pixel that is partly selected gets lost. For
// 0.25 to 0.75 of 1001 pixels the edges are 250.25 and 750.75, which become 250 and 751, a width
// of 501. On a page of one pixel, 0.95 to 1.0 still keeps that pixel.
TEST(CropRectangle, EdgesWidenToWholePixels) {
    const std::vector<RectCase> cases{
        {{0.1, 0.2, 0.5, 0.6}, 1000, 800, {100, 160, 400, 320}},
        {{0.25, 0.25, 0.75, 0.75}, 1001, 801, {250, 200, 501, 401}},
        {{0.0, 0.0, 0.5, 1.0}, 3, 3, {0, 0, 2, 3}},
        {{0.0, 0.0, 1.0, 1.0}, 7, 5, {0, 0, 7, 5}},
        {{0.95, 0.95, 1.0, 1.0}, 1, 1, {0, 0, 1, 1}},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(crop_rectangle(c.selection, c.width, c.height), c.kept)
            << c.selection.left << "," << c.selection.top << " of " << c.width << "x" << c.height;
    }
}

// A side of exactly 0.05 is accepted and one of 0.04 is not, in either direction. Edges outside 0
// to 1 are refused, and so are reversed ones: 0.6 to 0.2 would be a negative width.
TEST(CropSelectionCheck, NeedsFiveHundredthsAndTheInsideOfThePage) {
    // Comparisons with a NaN are false, so a check that only looks for values outside the range
    // would let one through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        CropSelection selection;
        bool valid;
    };
    const std::vector<Case> cases{
        {{0.0, 0.0, 0.04, 1.0}, false}, {{0.0, 0.0, 0.05, 1.0}, true},  {{0.0, 0.5, 1.0, 0.54}, false},
        {{-0.01, 0.0, 0.5, 1.0}, false}, {{0.0, -0.2, 1.0, 1.0}, false}, {{0.0, 0.0, 1.01, 1.0}, false},
        {{0.0, 0.0, 1.0, 1.5}, false},  {{nan, 0.0, 1.0, 1.0}, false},  {{0.0, 0.0, inf, 1.0}, false},
        {{0.6, 0.0, 0.2, 1.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crop_selection_valid(c.selection), c.valid)
            << c.selection.left << " " << c.selection.top << " " << c.selection.right << " " << c.selection.bottom;
    }
}

// Reads the four bytes of one pixel, which start at (y * width + x) * 4. There is no bounds check:
// x and y must lie inside the picture and the buffer must be complete.
std::array<std::uint8_t, 4> pixel(const Picture& picture, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = picture.rgba->data() + (std::size_t{y} * picture.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Wraps the page's buffer without copying the pixels, so that pages and pictures can be compared
// by the same function.
std::array<std::uint8_t, 4> pixel(const ScannedPage& page, std::uint32_t x, std::uint32_t y) {
    return pixel(Picture{page.rgba, page.width, page.height}, x, y);
}

// The sides differ, so a result with width and height mixed up is noticed, and page_of gives every
// pixel of such a small page its own colour.
TEST(RotateRight, EveryPixelMovesClockwise) {
    const ScannedPage page = page_of(5, 3);
    auto turned = rotate_right(page);
    ASSERT_TRUE(turned) << turned.error();
    ASSERT_EQ(turned->width, 3u);
    ASSERT_EQ(turned->height, 5u);
    ASSERT_EQ(turned->rgba->size(), 5u * 3 * 4);
    // Pixel (x, y) moves to (height - 1 - y, x): the top left (0, 0) goes to (2, 0) and the bottom
    // right (4, 2) to (0, 4).
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixel(*turned, 3 - 1 - y, x), pixel(page, x, y));
    }
}

// A 4 x 4 page needs 64 bytes and this one has 63. The crop rectangle lies well inside the page,
// so its refusal comes from the missing byte and not from the rectangle.
TEST(PageEdits, IncompletePixelsAreRefused) {
    ScannedPage page = page_of(4, 4);
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(63));
    EXPECT_EQ(rotate_right(page).error(), "scanned page pixels were incomplete");
    EXPECT_EQ(crop_picture(page, {0, 0, 2, 2}).error(), "scanned page pixels were incomplete");
    // Sizes whose byte count does not fit in 64 bits are incomplete too, never a wrapped small size.
    page.width = 0xFFFFFFFFu;
    page.height = 0xFFFFFFFFu;
    EXPECT_EQ(rotate_right(page).error(), "scanned page pixels were incomplete");
}

TEST(PageEdits, EncodedPngStartsWithItsSignature) {
    auto png = encode_png(Picture{page_of(3, 2).rgba, 3, 2});
    ASSERT_TRUE(png) << png.error();
    // Must stop the test here, since the next check reads eight bytes from the start.
    ASSERT_GE((*png)->size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>((*png)->begin(), (*png)->begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
}

// Adds an empty snapshot to the common fixture, along with helpers to wait for edits and to look
// for text on the screen.
class PageEditDispatchTest : public DispatchTest {
protected:
    // The base fixture creates the surface, so it has to run first.
    void SetUp() override {
        DispatchTest::SetUp();
        surface->snapshot = snapshot_of({});
    }
    // Runs the update loop until no page is being edited any more.
    bool finish_edits() {
        // This holds at once when no page is marked, or when there are no pages, so a true result
        // alone does not prove that an edit took place. The tests therefore check the marking or
        // the new picture as well.
        return update_until([&] {
            return std::ranges::none_of(surface->pages,
                                        [](const ScannedPage& page) { return page.editing != PageEdit::None; });
        });
    }
    bool shows(const std::string& text) { return screens::testing::has_text(*surface->root, text); }
};

// The page starts with a recognition under way, a text and an old notice, so the test can show
// that a rotation ends or clears all three.
TEST_F(PageEditDispatchTest, RotatingGivesATurnedPageThatAsksForNewText) {
    surface->pages = {page_of(600, 400)};
    surface->pages[0].recognizing = true;
    surface->current_page = surface->pages[0].clone();
    surface->notice = Notice{"old", "old", false};
    (void)surface->crop.publish(CropSelection{0.1, 0.1, 0.9, 0.9});
    // Holding the old buffer keeps its address in use, so the later check for a different buffer
    // cannot be misled by a reused address.
    const SharedBytes old_encoded = surface->pages[0].encoded;
    surface->apply_message(msg::RotatePage{});
    // Under way: the page is as it was and says that it is being rotated.
    EXPECT_EQ(surface->pages[0].editing, PageEdit::Rotating);
    EXPECT_EQ(surface->current_page->editing, PageEdit::Rotating);
    EXPECT_EQ(surface->pages[0].width, 600u);
    EXPECT_EQ(surface->pages[0].encoded, old_encoded);
    EXPECT_TRUE(shows("Rotating…"));
    ASSERT_TRUE(finish_edits());

    const ScannedPage& page = surface->pages[0];
    EXPECT_EQ(page.width, 400u);
    EXPECT_EQ(page.height, 600u);
    EXPECT_FALSE(page.text);
    EXPECT_EQ(page.status, "Text recognition needs updating after rotation.");
    EXPECT_TRUE(page.text_stale);
    EXPECT_FALSE(page.recognizing);
    EXPECT_NE(page.encoded, old_encoded);
    // The top left pixel of the 600 x 400 page ends up at the top right of the turned one: x is
    // 400 - 1 - 0 = 399 and y is 0.
    EXPECT_EQ(pixel(page, 399, 0), pixel(page_of(600, 400), 0, 0));
    // Pages compare their buffers by identity, so this also proves that the copy on screen shares
    // the new picture.
    EXPECT_EQ(surface->current_page, page);
    EXPECT_FALSE(surface->notice);
    EXPECT_FALSE(shows("Rotating…"));
    EXPECT_EQ(surface->crop.get(), (CropSelection{0.1, 0.1, 0.9, 0.9})) << "a rotation keeps the selection";
    EXPECT_EQ(screen(), "scan review");
}

TEST_F(PageEditDispatchTest, RotatingIncompletePixelsShowsTheFailureAndKeepsThePage) {
    ScannedPage broken = page_of(4, 4);
    // Ten bytes, where a 4 x 4 page needs 64.
    broken.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(10));
    surface->pages = {broken};
    surface->current_page = broken.clone();
    surface->apply_message(msg::RotatePage{});
    ASSERT_TRUE(finish_edits());
    EXPECT_EQ(surface->notice, (Notice{"Could not rotate this page", "scanned page pixels were incomplete", false}));
    // The whole page is compared, so the editing mark must be gone again and the text must not
    // have become stale.
    EXPECT_EQ(surface->pages[0], broken);
}

// On 1000 x 800 pixels the selection runs from (100, 160) up to but not including (500, 480). That
// leaves 400 x 320 pixels, the last of them the original's (499, 479).
TEST_F(PageEditDispatchTest, CroppingKeepsTheSelectedPixels) {
    surface->pages = {page_of(1000, 800)};
    surface->current_page = surface->pages[0].clone();
    surface->notice = Notice{"old", "old", false};
    (void)surface->crop.publish(CropSelection{0.1, 0.2, 0.5, 0.6});
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_EQ(surface->pages[0].editing, PageEdit::Cropping);
    EXPECT_TRUE(shows("Cropping…"));
    ASSERT_TRUE(finish_edits());
    const ScannedPage& page = surface->pages[0];
    ASSERT_EQ(page.width, 400u);
    ASSERT_EQ(page.height, 320u);
    const ScannedPage original = page_of(1000, 800);
    EXPECT_EQ(pixel(page, 0, 0), pixel(original, 100, 160));
    EXPECT_EQ(pixel(page, 399, 319), pixel(original, 499, 479));
    EXPECT_EQ(page.status, "Text recognition needs updating after cropping.");
    EXPECT_TRUE(page.text_stale);
    EXPECT_FALSE(page.text);
    EXPECT_EQ(surface->current_page, page);
    // Fractions chosen on the old picture would mark a different part of the smaller one, so a
    // crop returns the selection to the whole page.
    EXPECT_EQ(surface->crop.get(), (CropSelection{0, 0, 1, 1}));
    EXPECT_FALSE(surface->notice);
}

// Covers three outcomes in turn: the whole page selected (nothing happens, even the notice stays),
// a strip of 4 percent (refused) and one of 5 percent (cropped to 5 of 100 pixels).
TEST_F(PageEditDispatchTest, CropSelectionsThatAreTooSmallFailAndTheWholePageDoesNothing) {
    surface->pages = {page_of(100, 100)};
    surface->current_page = surface->pages[0].clone();
    const Notice kept{"kept", "kept", true};
    surface->notice = kept;
    const vask_ui::widget::Widget* before = surface->root.get();
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_EQ(surface->notice, kept);
    EXPECT_EQ(surface->root.get(), before);
    EXPECT_EQ(surface->pages[0].width, 100u);

    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.04, 1.0});
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_EQ(surface->notice, (Notice{"Could not crop this page", "crop selection was invalid", false}));
    EXPECT_EQ(surface->pages[0].editing, PageEdit::None) << "refused at once, no job";
    EXPECT_EQ(surface->pages[0].width, 100u);

    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.05, 1.0});
    surface->apply_message(msg::ApplyCrop{});
    ASSERT_TRUE(finish_edits());
    // The notice of the refused crop goes away once a later crop succeeds.
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(surface->pages[0].width, 5u);
}

// The selection is too small on purpose. With a page it would bring a failure notice, so its
// absence shows that a missing page takes precedence over a bad selection.
TEST_F(PageEditDispatchTest, EditsWithoutAPageOnlyShowTheScanScreen) {
    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.04, 1.0});
    for (SurfaceMessage message : {SurfaceMessage(msg::RotatePage{}), SurfaceMessage(msg::ApplyCrop{})}) {
        surface->apply_message(message);
        EXPECT_FALSE(surface->notice) << message.index();
        EXPECT_EQ(screen(), "scan capture") << message.index();
    }
}

// The edits that the page tools start, each with the size of a 6 x 4 page after it.
struct EditCase {
    const char* name;
    PageEdit edit;
    std::uint32_t width;
    std::uint32_t height;
    const char* title;  // of a refusal or failure
};
// GoogleTest finds this by its name and uses it to print the parameter, instead of dumping the
// bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// A 6 x 4 page turns into 4 x 6. The crop's 3 x 4 holds only for the selection of the left half,
// which a fixture or test has to publish beforehand.
const EditCase kRotate{"Rotate", PageEdit::Rotating, 4, 6, "Could not rotate this page"};
const EditCase kCrop{"Crop", PageEdit::Cropping, 3, 4, "Could not crop this page"};

// The crop message carries no selection; the surface takes the one last published.
SurfaceMessage request(const EditCase& c) {
    return c.edit == PageEdit::Cropping ? SurfaceMessage(msg::ApplyCrop{}) : SurfaceMessage(msg::RotatePage{});
}

// Places the page to be edited between two others.
class EditJobTest : public PageEditDispatchTest, public ::testing::WithParamInterface<EditCase> {
protected:
    void SetUp() override {
        PageEditDispatchTest::SetUp();
        for (int i = 0; i < 3; ++i) surface->pages.push_back(page_of(6, 4, "p" + std::to_string(i)));
        // The index and the copy on screen have to name the same page, since the test sets both by
        // hand.
        surface->page_index = 1;
        surface->current_page = surface->pages[1].clone();
        (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.5, 1.0});
    }
};

// Takes the answer from the channel before the surface sees it, checks it, and then applies it by
// hand.
TEST_P(EditJobTest, EncodesAwayFromTheWindowThreadAndAnswersByMessage) {
    // Created with false, it records the threads that do the work without holding them up: the
    // answer arrives although nothing is released. It has to exist before the edit starts.
    pagewell::testing::HeldWork watched(false);
    const SharedBytes edited = surface->pages[1].encoded;
    surface->apply_message(request(GetParam()));
    std::optional<SurfaceMessage> answer = wait_for_message();
    ASSERT_TRUE(answer);
    auto* finished = std::get_if<msg::PageEditFinished>(&*answer);
    ASSERT_NE(finished, nullptr);
    // Compares the identity of the buffer and not its bytes, which are the same in every page that
    // page_of makes.
    EXPECT_EQ(finished->page, edited) << "the answer names the page by the picture it had";
    EXPECT_EQ(finished->edit, GetParam().edit);
    ASSERT_TRUE(finished->result);
    const std::vector<std::thread::id> threads = watched.threads();
    // One recorded thread means one piece of work, and it must not be this test's thread, which
    // plays the part of the window's.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());

    // Copied now because the pointer into the answer is of no use once the answer has been moved
    // away.
    const SharedBytes png = finished->result->encoded;
    surface->apply_message(std::move(*answer));
    const ScannedPage& page = surface->pages[1];
    EXPECT_EQ(page.editing, PageEdit::None);
    EXPECT_EQ(page.width, GetParam().width);
    EXPECT_EQ(page.height, GetParam().height);
    EXPECT_EQ(page.rgba->size(), std::size_t{page.width} * page.height * 4) << "pixels and size agree";
    EXPECT_EQ(page.encoded, png);
    EXPECT_EQ(surface->current_page, page);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditJobTest, ::testing::Values(kRotate, kCrop),
                         pagewell::testing::CaseName{});

// Two edits to ask for in this order, the second while the first still runs.
struct SecondEditCase {
    const char* name;
    EditCase first;
    EditCase second;
};
void PrintTo(const SecondEditCase& c, std::ostream* out) { *out << c.name; }

// Starts with a single 6 x 4 page and its left half selected, the state for which the sizes in the
// edit cases hold.
class SecondEditWhileOneRuns : public PageEditDispatchTest, public ::testing::WithParamInterface<SecondEditCase> {
protected:
    void SetUp() override {
        PageEditDispatchTest::SetUp();
        surface->pages = {page_of(6, 4, "p0")};
        surface->current_page = surface->pages[0].clone();
        (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.5, 1.0});
    }
};

// One page takes one edit at a time: a second is refused, not queued, and the user has to ask
// again.
TEST_P(SecondEditWhileOneRuns, IsRefusedWithANoticeAndCanBeAskedForAgainAfterwards) {
    const SecondEditCase& c = GetParam();
    pagewell::testing::HeldWork held;
    surface->apply_message(request(c.first));
    // Makes sure that the first job has reached its work and is held there, so the second request
    // surely comes during it.
    ASSERT_TRUE(held.wait_for_arrivals(1));
    surface->apply_message(request(c.second));
    // The title belongs to the edit that was refused and the explanation to the one still running.
    EXPECT_EQ(surface->notice, (Notice{c.second.title,
                                       c.first.edit == PageEdit::Cropping
                                           ? "The page is still being cropped. Try again when it is done."
                                           : "The page is still being rotated. Try again when it is done.",
                                       false}));
    EXPECT_EQ(surface->pages[0].editing, c.first.edit) << "the first edit still runs";
    held.release();
    ASSERT_TRUE(finish_edits());
    EXPECT_EQ(held.threads().size(), 1u) << "the refused edit started nothing";
    EXPECT_EQ(surface->pages[0].width, c.first.width);
    // The refusal notice told the user to wait, so it goes when the first edit is done.
    EXPECT_FALSE(surface->notice);

    // The refused edit, asked for again once the first is done, runs on the new picture.
    const SharedBytes before = surface->pages[0].encoded;
    const std::uint32_t width = surface->pages[0].width;
    const std::uint32_t height = surface->pages[0].height;
    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.5, 1.0});
    // The selection was published anew because a finished crop resets it to the whole page, and
    // cropping the whole page does nothing.
    surface->apply_message(request(c.second));
    ASSERT_TRUE(finish_edits());
    EXPECT_NE(surface->pages[0].encoded, before);
    // Half a width is rounded up: 3 pixels after a first crop become 2, and 4 after a rotation
    // become 2. A rotation gives the former height as the new width.
    EXPECT_EQ(surface->pages[0].width, c.second.edit == PageEdit::Cropping ? (width + 1) / 2 : height);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SecondEditWhileOneRuns,
                         ::testing::Values(SecondEditCase{"RotateThenRotate", kRotate, kRotate},
                                           SecondEditCase{"RotateThenCrop", kRotate, kCrop},
                                           SecondEditCase{"CropThenRotate", kCrop, kRotate},
                                           SecondEditCase{"CropThenCrop", kCrop, kCrop}),
                         pagewell::testing::CaseName{});

// The order p0, p1, p2 becomes p1, p0, p2 while the rotation of p0 is held, and the next page
// brings p2 on screen. The result therefore belongs at index 1, neither where the edit began nor
// where the user is now.
TEST_F(PageEditDispatchTest, AnEditLandsOnItsPageWhereverThePageHasMoved) {
    pagewell::testing::HeldWork held;
    for (int i = 0; i < 3; ++i) surface->pages.push_back(page_of(6, 4, "p" + std::to_string(i)));
    surface->page_index = 0;
    surface->current_page = surface->pages[0].clone();
    surface->apply_message(msg::RotatePage{});
    ASSERT_TRUE(held.wait_for_arrivals(1));
    surface->apply_message(msg::MovePageLater{});  // p0 is now second, under review
    surface->apply_message(msg::NextPage{});       // and p2 is on screen
    held.release();
    ASSERT_TRUE(finish_edits());
    // The new status replaces "p0", so finding it here, with "p1" and "p2" untouched, shows that
    // the edit reached the right page.
    ASSERT_EQ(surface->pages[1].status, "Text recognition needs updating after rotation.");
    EXPECT_EQ(surface->pages[1].width, 4u);
    EXPECT_EQ(surface->pages[0].status, "p1");
    EXPECT_EQ(surface->pages[2].status, "p2");
    EXPECT_EQ(surface->pages[2].width, 6u);
    EXPECT_EQ(surface->current_page, surface->pages[2]) << "the page on screen is left as it is";
}

// The answer still arrives after the removal, but its buffer matches no page, so it has to be
// dropped without a notice or a new screen.
TEST_F(PageEditDispatchTest, AnEditOfAPageRemovedMeanwhileChangesNothing) {
    pagewell::testing::HeldWork held;
    for (int i = 0; i < 2; ++i) surface->pages.push_back(page_of(6, 4, "p" + std::to_string(i)));
    surface->current_page = surface->pages[0].clone();
    surface->apply_message(msg::RotatePage{});
    ASSERT_TRUE(held.wait_for_arrivals(1));
    surface->apply_message(msg::RemovePage{});
    const std::vector<ScannedPage> left = surface->pages;
    const vask_ui::widget::Widget* before = surface->root.get();
    held.release();
    // finish_edits would return at once here, as no page left is marked, so the test waits for the
    // answer itself.
    std::optional<SurfaceMessage> answer = wait_for_message();
    ASSERT_TRUE(answer);
    surface->apply_message(std::move(*answer));
    EXPECT_EQ(surface->pages, left);
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(surface->root.get(), before) << "nothing to show";
}

// Freeing a page's worth of pixels and file holds a thread for tens of milliseconds, so the
// picture an edit replaced is freed away from the window's thread, once nothing shows it.
TEST_F(PageEditDispatchTest, TheReplacedPictureIsFreedAwayFromTheWindowThread) {
    // Both fields are atomic because the deleters may run on another thread. The struct is shared
    // with them, so it outlives the test if they run late.
    struct Freed {
        std::atomic<int> count{0};
        std::atomic<bool> here{false};
    };
    auto freed = std::make_shared<Freed>();
    const std::thread::id window = std::this_thread::get_id();
    // Wraps bytes in a buffer that reports its own release. The count goes up last, after the
    // delete and after the thread was noted, so a count of 2 means that both buffers are gone and
    // "here" is final.
    auto tracked = [&](std::vector<std::uint8_t> bytes) {
        return SharedBytes(new std::vector<std::uint8_t>(std::move(bytes)), [freed, window](const std::vector<std::uint8_t>* b) {
            if (std::this_thread::get_id() == window) freed->here = true;
            delete b;
            freed->count.fetch_add(1);
        });
    };
    ScannedPage page = page_of(6, 4);
    page.rgba = tracked(*page.rgba);
    page.encoded = tracked(*page.encoded);
    surface->pages = {page};
    surface->current_page = page.clone();
    surface->show_scan_screen();
    // The answer needs the old file buffer as the page's name. After that the local page is
    // emptied, because a reference left in this test would keep the buffers alive and the count
    // would stay below 2.
    SharedBytes name = page.encoded;
    page = ScannedPage{};
    // A finished rotation made by hand, so no edit job runs: 4 * 6 * 4 bytes of pixels for a 4 x 6
    // page, and eight bytes that stand for its file.
    msg::EditedPage edited{std::make_shared<const std::vector<std::uint8_t>>(4 * 6 * 4, 1),
                           std::make_shared<const std::vector<std::uint8_t>>(8, 2), 4, 6};
    surface->apply_message(msg::PageEditFinished{std::move(name), PageEdit::Rotating, std::move(edited)});
    EXPECT_EQ(surface->pages[0].width, 4u);
    // Waits for up to about a minute without calling update, so the release must not depend on the
    // window's loop.
    for (int k = 0; k < 6000 && freed->count.load() < 2; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(freed->count.load(), 2) << "the former pixels and file were never freed";
    EXPECT_FALSE(freed->here.load());
}

class EditThatCannotStart : public PageEditDispatchTest, public ::testing::WithParamInterface<EditCase> {};

// Where no thread can start, the page must not stay marked as being edited, and the notice says so.
TEST_P(EditThatCannotStart, LeavesThePageFreeAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#else
    // The page and the selection are valid, so the only thing left to fail is starting the thread.
    surface->pages = {page_of(6, 4)};
    surface->current_page = surface->pages[0].clone();
    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.5, 1.0});
    // The result comes back as a number. The mark is looked at right after the request, with no
    // update in between, so a failed start has to be undone within the same call.
    const int code = pagewell::testing::exit_code_without_thread_room([&] {
        surface->apply_message(request(GetParam()));
        if (surface->pages[0].editing != PageEdit::None) return 2;
        const Notice expected{GetParam().title, "could not update the scanned page: the work could not be started",
                              false};
        // Gives 0 only if the notice is right and the copy on screen equals the page as well.
        return surface->notice == expected && surface->current_page == surface->pages[0] ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "1: wrong notice or page copy; 2: still marked as edited";
#endif
}

INSTANTIATE_TEST_SUITE_P(Edits, EditThatCannotStart, ::testing::Values(kRotate, kCrop),
                         pagewell::testing::CaseName{});

}  // namespace
}  // namespace pagewell::surface::testing
