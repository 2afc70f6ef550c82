// How long a peer lets ENet wait for the host: what is left of its wait, in whole milliseconds
// rounded up, so that a waiting peer sleeps instead of asking the socket in a loop.

#include <gtest/gtest.h>

#include <chrono>

#include "hosts/net/peer/service_wait.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

TEST(ServiceWait, RoundsWhatIsLeftUpToWholeMilliseconds) {
    struct Case {
        std::chrono::microseconds left;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        {0us, 0ms}, {1us, 1ms}, {400us, 1ms}, {1000us, 1ms}, {4200us, 5ms}, {-300us, 0ms},
    };
    const auto now = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.count());
        EXPECT_EQ(serviceWait(now + c.left, now), c.wait);
    }
}

}  // namespace
}  // namespace korv::test
