#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "handles/gobject_ptr.hpp"
#include "handles/unique_fd.hpp"

namespace {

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
        kept = owner.release();
    }
    EXPECT_TRUE(is_open(kept));
    ::close(kept);
    ::close(fds[1]);
}

TEST(GObjectPtr, DropsItsOneReference) {
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    bool finalized = false;
    g_object_weak_ref(object, [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &finalized);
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
