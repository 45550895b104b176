#pragma once

// A GLib main context as the calling thread's default for a scope, as a thread that waits on a
// bus of its own needs it.

#include <glib.h>

namespace handles {

// Runs whatever is ready on `context` until nothing is.
inline void run_pending(GMainContext* context) {
    while (g_main_context_iteration(context, FALSE)) {
    }
}

// Pushes `context` as the thread's default; at the end of the scope runs what is still pending
// there (callbacks of a dropped subscription or connection release their data on it) and pops it.
class ThreadDefaultContext {
public:
    explicit ThreadDefaultContext(GMainContext* context) noexcept : context_(context) {
        g_main_context_push_thread_default(context_);
    }
    ~ThreadDefaultContext() {
        run_pending(context_);
        g_main_context_pop_thread_default(context_);
    }
    ThreadDefaultContext(const ThreadDefaultContext&) = delete;
    ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

private:
    GMainContext* context_;
};

}  // namespace handles
