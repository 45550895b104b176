#include "helper_run.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "frame.hpp"
#include "limitrun/run.hpp"

namespace glimpse::detail {
namespace {

// Enough for any warning the helper's libraries print despite it; more is a runaway.
constexpr std::size_t helper_stderr_limit = 64 * 1024;

limitrun::PreparedCommand helper_command(const std::filesystem::path& helper, const std::filesystem::path& path,
                                         category::Category category, std::uint32_t size) {
    limitrun::PreparedCommand command{
        helper.string(),
        {category == category::Category::Pdf ? "pdf" : "picture", std::to_string(size), path.string()},
    };
    // The wall-clock limit is kept by the waiting thread alone; these two hold when nobody waits
    // any more, so a helper left behind by a program that ended (even by SIGKILL) still stops.
    command.cpu_time_limit = std::chrono::ceil<std::chrono::seconds>(helper_time_limit) + std::chrono::seconds(1);
    command.ends_with_caller = true;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of address space as it starts, which leaves an
    // address-space limit no room; its own limit on resident memory stands in for it.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    command.environment.push_back(
        {"ASAN_OPTIONS", std::string(inherited != nullptr ? inherited : "") + ":hard_rss_limit_mb=" +
                             std::to_string(helper_address_space >> 20)});
#else
    command.address_space_limit = helper_address_space;
#endif
    return command;
}

}  // namespace

std::filesystem::path helper_program() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) return {};
    return self.parent_path() / "pagewell-preview";
}

std::optional<hostops::printing::PreviewImage> render_in_helper(const std::filesystem::path& path,
                                                                category::Category category, std::uint32_t size,
                                                                std::stop_token stop) {
    if (category != category::Category::Pdf && category != category::Category::Image) return std::nullopt;
    const auto helper = helper_program();
    if (helper.empty()) return std::nullopt;
    auto run = limitrun::run_prepared_with_limits(helper_command(helper, path, category, size), std::nullopt,
                                                  max_frame_bytes(size), helper_stderr_limit, helper_time_limit,
                                                  std::move(stop));
    if (!run || !run->status.success()) return std::nullopt;
    return read_frame(run->stdout_bytes, size);
}

}  // namespace glimpse::detail
