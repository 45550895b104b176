#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "virtual_desktop.hpp"

namespace pagewell::window_test {

// A test of the real window: skipped where the virtual desktop cannot run, failed there on CI.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_prerequisite()) {
            if (std::getenv("CI") != nullptr) FAIL() << *missing;
            GTEST_SKIP() << *missing;
        }
    }
};

}  // namespace pagewell::window_test
