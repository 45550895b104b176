#include "jobs/spawn.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace pagewell::jobs {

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
    }
}

}  // namespace pagewell::jobs
