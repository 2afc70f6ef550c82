#include "hosts/net/host/join_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace korv {

std::vector<std::string> joinAddresses(const std::string& host,
                                       const std::vector<InterfaceAddress>& interfaces) {
    // 0.0.0.0 is every address, as an empty host is.
    if (!host.empty() && host != "0.0.0.0") return {host};
    std::vector<std::string> found;
    for (const InterfaceAddress& a : interfaces)
        if (a.up && !a.loopback && std::find(found.begin(), found.end(), a.ip) == found.end())
            found.push_back(a.ip);
    if (found.empty()) found.push_back("127.0.0.1");
    return found;
}

std::vector<InterfaceAddress> interfaceAddresses() {
    std::vector<InterfaceAddress> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char ip[INET_ADDRSTRLEN] = "";
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, ip, sizeof ip)) continue;
        found.push_back({ip, (i->ifa_flags & IFF_LOOPBACK) != 0, (i->ifa_flags & IFF_UP) != 0});
    }
    freeifaddrs(list);
    return found;
}

}  // namespace korv
