// The main of every test program: GoogleTest's, and after the last test the
// program's headless engine is released while everything it uses is still
// loaded (see tests/support/headlessgame.h).
#include <gtest/gtest.h>

#include "headlessgame.h"

namespace
{
    class ReleaseEngine : public ::testing::Environment
    {
    public:
        void TearDown() override { headless::shutdown(); }
    };
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ReleaseEngine);
    return RUN_ALL_TESTS();
}
