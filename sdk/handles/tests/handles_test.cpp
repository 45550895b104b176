/*
 * Checks the owners by watching the resource itself: fcntl on descriptors, a counting deleter, and
 * callbacks that set a flag. Owners sit in inner braces where their destructors must run before
 * the expectations that follow.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "handles/gobject_ptr.hpp"
#include "handles/main_context.hpp"
#include "handles/unique_fd.hpp"

namespace {

// Descriptor numbers are reused, so the answer is about the old descriptor only while nothing has
// been opened since it was closed.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhetherDroppedMovedOrReset) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int read_end = fds[0];
    {
        handles::UniqueFd first(fds[0]);
        handles::UniqueFd second(fds[1]);
        handles::UniqueFd moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), read_end);
        moved = std::move(second);  // closes the read end, takes the write end
        EXPECT_FALSE(is_open(read_end));
        EXPECT_EQ(moved.close(), 0);
        EXPECT_FALSE(moved);
        EXPECT_EQ(moved.close(), 0);  // nothing left to close
    }
    EXPECT_FALSE(is_open(fds[1]));
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOnOpen) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int kept = -1;
    {
        handles::UniqueFd owner(fds[0]);
        // Leaves -1 in the owner, so its destructor closes nothing and the test has to close the
        // descriptor itself.
        kept = owner.release();
    }
    EXPECT_TRUE(is_open(kept));
    ::close(kept);
    ::close(fds[1]);
}

TEST(UniqueFd, CloseReportsAFailedClose) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ::close(fds[1]);
    // Nothing may open a descriptor between here and the close below: it could get the same
    // number, and the close would then succeed on it.
    handles::UniqueFd gone(fds[1]);  // closed behind the owner's back
    errno = 0;
    EXPECT_EQ(gone.close(), -1);
    EXPECT_EQ(errno, EBADF);
    // close() empties the owner before calling ::close, so even after a failure the destructor
    // does not try that number again.
    EXPECT_FALSE(gone);
    handles::UniqueFd open(fds[0]);
    EXPECT_EQ(open.close(), 0);
}

// Shared with the deleter, so a test that counts sets it to zero first.
int frees = 0;
void count_free(int* value) noexcept {
    ++frees;
    delete value;
}
using Counted = handles::Owned<int, count_free>;

void hand_back(int value, int** out) { *out = new int(value); }
// GLib wants the error slot to be null before it is set, which out() provides.
void hand_back_error(GError** error) {
    g_set_error(error, g_quark_from_static_string("handles-test"), 1, "the bus is %s", "gone");
}

TEST(OutParam, TheOwnerTakesWhatTheCallHandsBackAndDropsWhatItHeld) {
    frees = 0;
    Counted owner(new int(1));
    // The temporary from out() starts null, receives the 2, and resets the owner when the
    // statement ends; that reset frees the 1.
    hand_back(2, handles::out(owner));
    EXPECT_EQ(frees, 1);  // the first value
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(*owner, 2);
    hand_back(3, handles::out(owner));
    EXPECT_EQ(*owner, 3);
    owner.reset();
    // The values 1, 2 and 3, each freed once.
    EXPECT_EQ(frees, 3);
}

TEST(GErrorPtr, KeepsTheMessageOfAFailedCall) {
    handles::GErrorPtr error;
    EXPECT_EQ(handles::message_of(error), "unknown error");
    hand_back_error(handles::out(error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(handles::message_of(error), "the bus is gone");
}

TEST(ThreadDefaultContext, IsTheDefaultInItsScopeAndRunsWhatIsLeftAtItsEnd) {
    const handles::GMainContextPtr context(g_main_context_new());
    bool ran = false;
    {
        // Declared before the source, so it is destroyed after it: by then the test's own
        // reference is gone and the context's reference alone keeps the source alive for the final
        // run.
        const handles::ThreadDefaultContext scope(context.get());
        EXPECT_EQ(g_main_context_get_thread_default(), context.get());
        const handles::GSourcePtr idle(g_idle_source_new());
        g_source_set_callback(
            idle.get(),
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                // An idle source that stayed attached would be ready again each time, and the
                // scope's destructor, which iterates until nothing is ready, would never return.
                return G_SOURCE_REMOVE;
            },
            &ran, nullptr);
        g_source_attach(idle.get(), context.get());
        EXPECT_FALSE(ran);
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_main_context_get_thread_default(), nullptr);
}

TEST(GStrvPtr, FreesTheArrayWithItsStrings) {
    // Each string and the array are the owner's; the sanitizer build sees any that is not freed.
    const handles::GStrvPtr words(g_strsplit("print scan save", " ", -1));
    ASSERT_NE(words, nullptr);
    EXPECT_STREQ(words.get()[1], "scan");
    EXPECT_EQ(g_strv_length(words.get()), 3u);
}

TEST(GObjectPtr, DropsItsOneReference) {
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    bool finalized = false;
    g_object_weak_ref(object, [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &finalized);
    // The count is now two, and each owner below takes over one reference without adding its own.
    // The first drop leaves one, so the raw pointer is still valid for the second owner, whose
    // drop triggers the weak callback.
    g_object_ref(object);
    {
        handles::GObjectPtr<GObject> owner(object);
    }
    EXPECT_FALSE(finalized);
    {
        handles::GObjectPtr<GObject> last(object);
    }
    EXPECT_TRUE(finalized);
}

}  // namespace
