#include "hosts/net/host/natpmp_client.h"

#include <arpa/inet.h>
#include <sys/select.h>

#include <algorithm>
#include <string>

// libnatpmp's header declares its error words only with this.
#define ENABLE_STRNATPMPERR
#include <natpmp.h>

namespace korv {
namespace {

using Clock = std::chrono::steady_clock;

std::string errorWords(int code) {
    // A gateway that answers with "port unreachable" runs no NAT-PMP: the commonest case.
    if (code == NATPMP_ERR_NOGATEWAYSUPPORT || code == NATPMP_ERR_RECVFROM)
        return "the gateway does not answer NAT-PMP";
    if (code == NATPMP_ERR_CANNOTGETGATEWAY) return "no default gateway";
    const char* words = strnatpmperr(code);
    return words ? words : "error " + std::to_string(code);
}

class NatPmpClient final : public RouterClient {
  public:
    ~NatPmpClient() override {
        if (open_) closenatpmp(&natpmp_);
    }
    const char* name() const override { return "NAT-PMP"; }

    RouterAnswer<std::string> find(Patience patience) override {
        if (const int e = initnatpmp(&natpmp_, 0, 0); e < 0) return {std::nullopt, errorWords(e)};
        open_ = true;
        natpmpresp_t answer{};
        if (const int e = ask(sendpublicaddressrequest(&natpmp_), answer, patience); e < 0)
            return {std::nullopt, e == NATPMP_TRYAGAIN ? noAnswer() : errorWords(e)};
        char ip[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &answer.pnu.publicaddress.addr, ip, sizeof ip);
        return {std::string(ip), {}};
    }

    RouterAnswer<Granted> map(const PortToMap& port, std::chrono::seconds lifetime,
                              Patience patience) override {
        natpmpresp_t answer{};
        const int sent =
            sendnewportmappingrequest(&natpmp_, protocol(port), port.port, port.outsideAsked(),
                                      static_cast<std::uint32_t>(lifetime.count()));
        if (const int e = ask(sent, answer, patience); e < 0)
            return {std::nullopt, e == NATPMP_TRYAGAIN ? noAnswer() : errorWords(e)};
        return {Granted{answer.pnu.newportmapping.mappedpublicport,
                        std::chrono::seconds{answer.pnu.newportmapping.lifetime}},
                {}};
    }

    void unmap(const PortToMap& port, const Granted& granted, Patience patience) override {
        natpmpresp_t answer{};
        // A lifetime of zero takes the mapping back.
        ask(sendnewportmappingrequest(&natpmp_, protocol(port), port.port, granted.outsidePort, 0),
            answer, patience);
    }

  private:
    static int protocol(const PortToMap& port) {
        return port.protocol == MappedProtocol::Udp ? NATPMP_PROTOCOL_UDP : NATPMP_PROTOCOL_TCP;
    }
    std::string noAnswer() const {
        in_addr gateway{};
        gateway.s_addr = natpmp_.gateway;
        char ip[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &gateway, ip, sizeof ip);
        return std::string("no answer from the gateway ") + ip;
    }

    // Waits for the answer to the request just sent, the library resending it on its own
    // schedule (250 ms, doubling), for `patience` at most; NATPMP_TRYAGAIN when none came.
    int ask(int sent, natpmpresp_t& answer, Patience patience) {
        if (sent < 0) return sent;
        const auto deadline = Clock::now() + patience;
        for (;;) {
            const int r = readnatpmpresponseorretry(&natpmp_, &answer);
            if (r != NATPMP_TRYAGAIN) return r;
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return NATPMP_TRYAGAIN;
            timeval retry{};
            getnatpmprequesttimeout(&natpmp_, &retry);
            const auto wait =
                std::min<Clock::duration>(left, std::chrono::seconds{retry.tv_sec} +
                                                    std::chrono::microseconds{retry.tv_usec});
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
            timeval until{static_cast<time_t>(us / 1000000),
                          static_cast<suseconds_t>(us % 1000000)};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(natpmp_.s, &readable);
            select(natpmp_.s + 1, &readable, nullptr, nullptr, &until);
        }
    }

    natpmp_t natpmp_{};
    bool open_ = false;
};

}  // namespace

std::unique_ptr<RouterClient> makeNatPmpClient() {
    return std::make_unique<NatPmpClient>();
}

}  // namespace korv
