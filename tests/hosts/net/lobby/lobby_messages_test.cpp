// The lobby's messages as bytes: every kind reads back as it was written, and what a damaged
// or hostile packet holds (a count beyond its bound, a code of look-alikes, a flag of 2) is
// refused with a reason instead of read as something.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/lobby/lobby_messages.h"

namespace korv {
namespace {

struct Sample {
    const char* what;
    LobbyMessage message;
};

const Endpoint kHome{0xC0A80102, 31866};  // 192.168.1.2

const std::vector<Sample> kSamples = {
    {"register",
     Register{kLobbyProtocolVersion, "1.11", 0x0123456789ABCDEFull, true, 3, 31866, 31867}},
    {"register of a full session", Register{kLobbyProtocolVersion, "", 0, false, 16, 0, 0}},
    {"update", Update{false, 16, 40000}},
    {"registered", Registered{"K7Q2MX", kHome}},
    {"peer coming", PeerComing{Endpoint{0xFFFFFFFF, 65535}}},
    {"relay open", RelayOpen{65535, kHome, true}},
    {"relay closed", RelayClosed{7, 0x20000001}},
    {"relay close", RelayClose{1}},
    {"relayed", Relayed{3, {"M\x01\x00\x02\x00\x01", "P\x01\x02\x03\x04"}}},
    {"relayed journal piece", Relayed{0, {std::string(32 * 1024 + 3, 'J')}}},
    {"relayed to the bound",
     Relayed{0, std::vector<std::string>(
                    kMostRelayedMessages,
                    std::string(kLongestRelayedBytes / kMostRelayedMessages, 'x'))}},
    {"list ask", ListAsk{}},
    {"empty list", SessionList{}},
    {"list", SessionList{{{"K7Q2MX", true, 0, "1.11"}, {"AAAAAA", false, 16, ""}}}},
    {"full list", SessionList{std::vector<ListedSession>(
                      kMostListed, {"22XY99", true, 1, std::string(32, 'v')})}},
    {"find", Find{kLobbyProtocolVersion, "k7q2mx"}},
    {"found", Found{"K7Q2MX", kHome, 40000, 31867, "1.11", 42, Endpoint{0x7F000001, 5}}},
    {"relay ask", RelayAsk{}},
    {"relay ready", RelayReady{}},
    {"refusal", LobbyRefusal{"no session has the code K7Q2MX"}},
};

TEST(LobbyMessages, EveryKindReadsBackAsItWasWritten) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.what);
        const std::string bytes = encodeLobbyMessage(s.message);
        ASSERT_LE(bytes.size(), kLongestLobbyMessage);
        const DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
        ASSERT_TRUE(decoded.message) << decoded.error;
        EXPECT_EQ(decoded.message->index(), s.message.index());
        EXPECT_EQ(encodeLobbyMessage(*decoded.message), bytes);
    }
    const auto found = decodeLobbyMessage(encodeLobbyMessage(kSamples[16].message));
    const Found& f = std::get<Found>(*found.message);
    EXPECT_EQ(f.host, kHome);
    EXPECT_EQ(f.mappedPort, 40000);
    EXPECT_EQ(f.you, (Endpoint{0x7F000001, 5}));
    const auto relayed = decodeLobbyMessage(encodeLobbyMessage(kSamples[8].message));
    EXPECT_EQ(std::get<Relayed>(*relayed.message).messages,
              (std::vector<std::string>{"M\x01\x00\x02\x00\x01", "P\x01\x02\x03\x04"}));
    const auto list = decodeLobbyMessage(encodeLobbyMessage(kSamples[13].message));
    EXPECT_EQ(std::get<SessionList>(*list.message).sessions,
              (std::vector<ListedSession>{{"K7Q2MX", true, 0, "1.11"}, {"AAAAAA", false, 16, ""}}));
}

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

struct Bad {
    const char* what;
    std::string bytes;
    const char* error;
};

TEST(LobbyMessages, MalformedOnesAreRefusedWithAReason) {
    const std::string list1 = encodeLobbyMessage(SessionList{{{"K7Q2MX", true, 0, "v"}}});
    std::string badCode = list1;
    badCode[3] = 'O';  // a look-alike of 0
    std::string badSeat = list1;
    badSeat[3 + kCodeLength] = 2;
    std::string overList = encodeLobbyMessage(SessionList{});
    overList[1] = static_cast<char>((kMostListed + 1) & 0xFF);
    overList[2] = static_cast<char>((kMostListed + 1) >> 8);
    const std::string reg = encodeLobbyMessage(Register{});
    std::string longVersion = bytes({'r', 1, 0, 33}) + std::string(33, 'v') + std::string(15, 0);
    const std::vector<Bad> cases = {
        {"nothing", "", "an empty message"},
        {"an unknown kind", "Z", "a lobby message of unknown kind 90"},
        {"a session's hello", "HKORV", "a lobby message of unknown kind 72"},
        {"a register cut short", reg.substr(0, reg.size() - 1), "a lobby message cut short"},
        {"a register with a byte more", reg + "x", "a lobby message longer than its kind"},
        {"a version beyond its bound", longVersion, "a version of more than 32 bytes"},
        {"a seat flag of 2", bytes({'u', 2, 0, 0, 0, 0}), "a seat flag other than 0 or 1"},
        {"a code with a look-alike", badCode, "a listed session with a bad field"},
        {"a listed seat flag of 2", badSeat, "a listed session with a bad field"},
        {"a list beyond its bound", overList, "a list of more than 256"},
        {"a code of look-alikes registered",
         bytes({'g', 'O', '0', 'I', '1', 'L', 'B', 0, 0, 0, 0, 0, 0}),
         "a code not of the code's alphabet"},
        {"a relay without messages", bytes({'m', 1, 0}), "a relay without messages"},
        {"an empty relayed message", bytes({'m', 1, 0, 0, 0}), "an empty relayed message"},
        {"a relayed message cut short", bytes({'m', 1, 0, 5, 0, 'a'}), "a lobby message cut short"},
        {"a find of a long code", bytes({'f', 1, 0, 17}) + std::string(17, 'A'),
         "a code of more than 16 bytes"},
        {"a reason beyond its bound", bytes({'n', 201, 0}) + std::string(201, 'r'),
         "a reason of more than 200 bytes"},
        {"a page flag of 2", bytes({'o', 1, 0, 0, 0, 0, 0, 0, 0, 2}),
         "a page flag other than 0 or 1"},
        {"a packet beyond the longest", std::string(kLongestLobbyMessage + 1, 'm'),
         "a lobby message of too many bytes"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedLobbyMessage decoded = decodeLobbyMessage(c.bytes);
        EXPECT_FALSE(decoded.message);
        EXPECT_EQ(decoded.error, c.error);
    }
}

TEST(LobbyMessages, RelayedMessagesAreBoundedInCountAndBytes) {
    Relayed many{0, std::vector<std::string>(kMostRelayedMessages + 1, "x")};
    EXPECT_EQ(decodeLobbyMessage(encodeLobbyMessage(many)).error, "relayed messages beyond 256");
    Relayed big{0,
                {std::string(kLongestRelayedBytes / 2 + 1, 'a'),
                 std::string(kLongestRelayedBytes / 2, 'b')}};
    EXPECT_EQ(decodeLobbyMessage(encodeLobbyMessage(big)).error,
              "relayed messages of too many bytes");
}

TEST(LobbyMessages, AFirstMessageNamesItsProtocolWhateverFollows) {
    EXPECT_EQ(lobbyProtocolOf(bytes({'r', 9, 0, 'x'})), 9);
    EXPECT_EQ(lobbyProtocolOf(bytes({'l', 2, 1})), 0x102);
    EXPECT_EQ(lobbyProtocolOf(encodeLobbyMessage(Find{kLobbyProtocolVersion, "K7Q2MX"})),
              kLobbyProtocolVersion);
    EXPECT_FALSE(lobbyProtocolOf(encodeLobbyMessage(Update{})));
    EXPECT_FALSE(lobbyProtocolOf("r"));
}

TEST(LobbyEndpoints, ALinksNameReadsAsItsAddressAndPort) {
    struct Case {
        const char* name;
        std::optional<Endpoint> endpoint;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:31866", Endpoint{0x7F000001, 31866}},
        {"255.255.255.255:65535", Endpoint{0xFFFFFFFF, 65535}},
        {"0.0.0.0:0", Endpoint{0, 0}},
        {"256.0.0.1:1", std::nullopt},
        {"1.2.3:4", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1.2.3.4:", std::nullopt},
        {"1.2.3.4:65536", std::nullopt},
        {"1.2.3.4:5x", std::nullopt},
        {"example.org:80", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endpointOfName(c.name), c.endpoint);
        if (c.endpoint) {
            EXPECT_EQ(describe(*c.endpoint), c.name);
        }
    }
}

}  // namespace
}  // namespace korv
