// The router asked through NAT-PMP (libnatpmp), the simpler of the two ways: one UDP question
// to the default gateway. Routers that speak its successor PCP answer it too.

#pragma once

#include <memory>

#include "hosts/net/host/router_client.h"

namespace korv {

std::unique_ptr<RouterClient> makeNatPmpClient();

}  // namespace korv
