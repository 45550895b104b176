#include "vask_ui/thread/spawn.hpp"

#include <pthread.h>

#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace vask_ui::thread {

namespace {

struct InstalledStarter {
    std::mutex mutex;
    Starter starter;
};

InstalledStarter& installed() {
    static InstalledStarter s;
    return s;
}

Starter current_starter() {
    std::lock_guard lock(installed().mutex);
    if (installed().starter) return installed().starter;
    return start_detached;
}

// Taken by value: the body's inputs go when it ends, before the thread does.
void run_guarded(Body body) noexcept {
    try {
        try {
            body.work();
        } catch (const std::exception& e) {
            body.failed(e.what());
        } catch (...) {
            body.failed("an unknown failure");
        }
    } catch (...) {
        // Answering failed too; there is nobody left to tell.
    }
}

}  // namespace

std::string system_name(std::string_view name) {
    constexpr std::size_t kLimit = 15;  // 16 bytes with the terminating NUL
    if (name.size() <= kLimit) return std::string(name);
    std::size_t cut = kLimit;
    // name[cut] is the first byte left out; while it continues a character, that character
    // would be cut in two, so it goes whole.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

bool start_detached(std::string_view name, std::function<void()> run) {
    try {
        std::thread([label = system_name(name), run = std::move(run)]() mutable {
            pthread_setname_np(pthread_self(), label.c_str());  // a label only; a failure is harmless
            run();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void install_starter(Starter starter) {
    std::lock_guard lock(installed().mutex);
    installed().starter = std::move(starter);
}

bool spawn_job(std::string_view name, Body body) {
    try {
        const Starter start = current_starter();
        return start(name, [body = std::move(body)]() mutable { run_guarded(std::move(body)); });
    } catch (...) {
        // Not even the thread's closure could be made: the same as a thread that did not start.
        return false;
    }
}

}  // namespace vask_ui::thread
