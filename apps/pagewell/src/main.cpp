#include <cstdio>
#include <cstdlib>

#include "scenes/launch.hpp"

namespace pagewell {

// The program's entry: everything after the toolkit call happens in its callbacks.
int launch_main() {
    const vask_ui::launch::LaunchSpec spec = scenes::make_launch_spec();
    vask_ui::launch::run_or_exit(spec);
    return 0;
}

}  // namespace pagewell

int main() {
    const int status = pagewell::launch_main();
    // Background jobs are never cancelled and may still be inside a print-service call; ending
    // here, without tearing down static state under them, lets them vanish with the process.
    std::fflush(nullptr);
    std::_Exit(status);
}
