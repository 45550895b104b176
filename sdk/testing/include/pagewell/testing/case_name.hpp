#pragma once

// Names the cases of a parameterised test after the `name` field of its case record, so that
// the test list and the log say which case ran instead of dumping the record's bytes.
//
//   INSTANTIATE_TEST_SUITE_P(Pages, PageMoveTest, ::testing::Values(MoveCase{"AtStart", ...}, ...),
//                            pagewell::testing::CaseName{});
//
// GoogleTest itself refuses a name that is not letters, digits and underscores, or that two cases
// of one suite share, when the tests are listed; so a bad name fails the build's test discovery.

#include <gtest/gtest.h>

#include <string>

namespace pagewell::testing {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace pagewell::testing
