#include "hosts/net/host/upnp_client.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <string>

namespace korv {
namespace {

// UPnP's answer to a lease the router cannot time: it keeps only mappings for good.
constexpr int kOnlyPermanentLeases = 725;
// The search asks for four kinds of device in turn, each waited for this share of the
// patience: a router answers within milliseconds.
constexpr int kSearchKinds = 4;
// Hops of the search's multicast: the home network, and one router beyond at most.
constexpr unsigned char kSearchHops = 2;

std::string upnpError(int code) {
    const char* words = strupnperror(code);
    return words ? std::string(words) : "error " + std::to_string(code);
}

class UpnpClient final : public RouterClient {
  public:
    explicit UpnpClient(std::string host) : host_(std::move(host)) {}
    ~UpnpClient() override {
        if (found_) FreeUPNPUrls(&urls_);
    }
    const char* name() const override { return "UPnP"; }

    RouterAnswer<std::string> find(Patience patience) override {
        int error = 0;
        const int share = static_cast<int>(patience.count()) / kSearchKinds;
        UPNPDev* devices =
            upnpDiscover(share, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, kSearchHops, &error);
        if (!devices) return {std::nullopt, "no router found"};
        char lan[64] = "";
        const int valid = UPNP_GetValidIGD(devices, &urls_, &data_, lan, sizeof lan);
        freeUPNPDevlist(devices);
        if (valid == 0) return {std::nullopt, "no internet gateway among the devices found"};
        found_ = true;
        if (valid != 1) return {std::nullopt, "the router says it is not connected"};
        // One bound to an address is forwarded there; one on every address where the router
        // sees it.
        in_addr bound{};
        const bool boundToOne = inet_pton(AF_INET, host_.c_str(), &bound) == 1 && bound.s_addr != 0;
        internal_ = boundToOne ? host_ : std::string(lan);
        char outside[40] = "";
        if (const int e =
                UPNP_GetExternalIPAddress(urls_.controlURL, data_.first.servicetype, outside);
            e != UPNPCOMMAND_SUCCESS || outside[0] == '\0')
            return {std::nullopt, "the router names no outside address (" + upnpError(e) + ")"};
        return {std::string(outside), {}};
    }

    RouterAnswer<Granted> map(const PortToMap& port, std::chrono::seconds lifetime,
                              Patience) override {
        int e = add(port, lifetime);
        if (e == kOnlyPermanentLeases) {
            lifetime = std::chrono::seconds{0};
            e = add(port, lifetime);
        }
        if (e != UPNPCOMMAND_SUCCESS) return {std::nullopt, upnpError(e)};
        return {Granted{port.outsideAsked(), lifetime}, {}};
    }

    void unmap(const PortToMap& port, const Granted& granted, Patience) override {
        const std::string outside = std::to_string(granted.outsidePort);
        UPNP_DeletePortMapping(urls_.controlURL, data_.first.servicetype, outside.c_str(),
                               protocol(port), nullptr);
    }

  private:
    static const char* protocol(const PortToMap& port) {
        return port.protocol == MappedProtocol::Udp ? "UDP" : "TCP";
    }
    int add(const PortToMap& port, std::chrono::seconds lifetime) {
        const std::string inside = std::to_string(port.port);
        const std::string outside = std::to_string(port.outsideAsked());
        const std::string lease = std::to_string(lifetime.count());
        return UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, outside.c_str(),
                                   inside.c_str(), internal_.c_str(), "Korvalidy", protocol(port),
                                   nullptr, lease.c_str());
    }

    std::string host_;
    std::string internal_;
    bool found_ = false;
    UPNPUrls urls_{};
    IGDdatas data_{};
};

}  // namespace

std::unique_ptr<RouterClient> makeUpnpClient(const std::string& host) {
    return std::make_unique<UpnpClient>(host);
}

}  // namespace korv
