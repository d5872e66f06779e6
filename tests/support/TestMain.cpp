// The main of every test program: GoogleTest's, with the sanitizer reports of
// the processes that the tests start (tests/support/SanitizerReports.h).

#include <gtest/gtest.h>

#include "tests/support/SanitizerReports.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test::SanitizerReports reports;
    const int status = RUN_ALL_TESTS();
    return reports.noneLeft() ? status : 1;
}
