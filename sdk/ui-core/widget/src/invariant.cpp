/*
 * Prints both views to standard error by explicit length, since they may lack a terminating null,
 * then aborts.
 */
#include "vask_ui/widget/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace vask_ui::widget {

void stop_program(std::string_view message, std::string_view detail) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(message.size()), message.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace vask_ui::widget
