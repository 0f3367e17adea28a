#include "platform/foundation/RunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A script or queue thread may still be finishing a test's last task: let it end before the
    // process's static objects go.
    fnd::RunLoop::settleAll(std::chrono::seconds(10));
    return result;
}
