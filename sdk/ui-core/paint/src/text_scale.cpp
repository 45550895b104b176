/*
 * Keeps the factor in one atomic, so threads may set and read it without a lock.
 */
#include "vask_ui/paint/text_scale.hpp"

#include <atomic>
#include <cmath>

namespace vask_ui::paint {
namespace {
std::atomic<double> g_factor{1.0};
}

void set_text_scale(double factor) {
    // NaN slips through both comparisons, hence the finite test.
    if (!std::isfinite(factor) || factor < 0.5 || factor > 3.0) factor = 1.0;
    g_factor.store(factor);
}

double text_scale() { return g_factor.load(); }

}  // namespace vask_ui::paint
