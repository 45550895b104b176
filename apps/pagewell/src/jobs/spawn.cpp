#include "jobs/spawn.hpp"

#include <pthread.h>

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace pagewell::jobs {

namespace {

struct InstalledStarter {
    std::mutex mutex;
    ThreadStarter starter;
};

InstalledStarter& installed() {
    static InstalledStarter s;
    return s;
}

ThreadStarter current_starter() {
    std::lock_guard lock(installed().mutex);
    if (installed().starter) return installed().starter;
    return spawn_named;
}

void run_guarded(const std::function<void()>& body, const std::function<void(std::string_view)>& failed) noexcept {
    try {
        try {
            body();
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed("an unknown failure");
        }
    } catch (...) {
        // Reporting failed too; there is nothing left to tell the surface with.
    }
}

}  // namespace

std::string system_thread_name(std::string_view name) {
    constexpr std::size_t kLimit = 15;  // 16 bytes with the terminating NUL
    if (name.size() <= kLimit) return std::string(name);
    std::size_t cut = kLimit;
    // Do not leave half of a UTF-8 sequence at the end.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

bool spawn_named(std::string_view name, std::function<void()> body) {
    try {
        std::thread([label = system_thread_name(name), body = std::move(body)]() mutable {
            pthread_setname_np(pthread_self(), label.c_str());  // a label only; a failure is harmless
            body();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void install_thread_starter(ThreadStarter starter) {
    std::lock_guard lock(installed().mutex);
    installed().starter = std::move(starter);
}

bool spawn_job(std::string_view name, std::function<void()> body, std::function<void(std::string_view)> failed) {
    try {
        const ThreadStarter start = current_starter();
        return start(name, [body = std::move(body), failed = std::move(failed)] { run_guarded(body, failed); });
    } catch (...) {
        // Not even the thread's closure could be made: the same as a thread that did not start.
        return false;
    }
}

}  // namespace pagewell::jobs
