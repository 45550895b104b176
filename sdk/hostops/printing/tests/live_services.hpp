#pragma once

// Tests against the real print server and scanner library run wherever the test-services
// script has started them; outside it they are skipped, except in CI, where they must run.

#include <gtest/gtest.h>

#include <cstdlib>

#define REQUIRE_TEST_SERVICES()                                                               \
    do {                                                                                      \
        if (!std::getenv("PAGEWELL_TEST_SERVICES")) {                                         \
            if (std::getenv("CI")) FAIL() << "run under scripts/test-services";               \
            GTEST_SKIP() << "needs scripts/test-services";                                    \
        }                                                                                     \
    } while (0)
