// The base of the layers: whatever a layer does not override reaches the backend below as it
// was made, and a layer over nothing answers as a backend of nothing.

#include "platform/layered_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/call_log_backend.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

// A layer that changes nothing.
class BareLayer : public LayeredBackend {
  public:
    explicit BareLayer(Backend* below) : LayeredBackend(below) {}
};

class ALayer : public ::testing::Test, protected test::HostViewParts {};

TEST_F(ALayer, PassesEveryCallOnAsItWasMade) {
    for (const test::BackendCall& call : test::kBackendCalls) {
        SCOPED_TRACE(call.name);
        test::CallLogBackend below;
        BareLayer layer(&below);
        call.make(layer, view_);
        EXPECT_EQ(below.calls, std::vector<std::string>{call.name});
    }
    // What the calls carry arrives too.
    test::CallLogBackend below;
    BareLayer layer(&below);
    EXPECT_EQ(layer.secondsSinceMidnight(), 1234.5);
    EXPECT_EQ(layer.drawWatch(), below.watch());
    layer.showSessionNote("игрок подключился");
    EXPECT_EQ(below.said, "игрок подключился");
    layer.showFatalError(view_, "cannot read td.dat");
    EXPECT_EQ(below.said, "cannot read td.dat");
}

TEST_F(ALayer, OverNothingAnswersAsABackendOfNothing) {
    BareLayer layer(nullptr);
    for (const test::BackendCall& call : test::kBackendCalls) {
        if (std::string(call.name) == "clock") continue;  // a layer over nothing keeps its own
        SCOPED_TRACE(call.name);
        call.make(layer, view_);
    }
    EXPECT_EQ(layer.drawWatch(), nullptr);
}

}  // namespace
}  // namespace korv
