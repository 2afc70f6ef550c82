// The page's list of a lobby's sessions: the lobby's answer as lines of fields that the page's
// script only splits, so that nothing a host or a lobby sends can add a field, a line or mark-up.

#include "hosts/net/peer/lobby_list_text.h"

#include <gtest/gtest.h>

#include "hosts/net/lobby/lobby_messages.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

struct ListCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class LobbyListTextTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(LobbyListTextTest, SaysTheListInFieldsOfEscapedText) {
    EXPECT_EQ(lobbyListText(GetParam().bytes), GetParam().text);
}

SessionList twoSessions() {
    return SessionList{{{"K7Q2MX", true, 0, "1.11"}, {"ACDEFG", false, 12, "<b>2\t0\n"}}};
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LobbyListTextTest,
    ::testing::Values(
        ListCase{"TwoSessions", encodeLobbyMessage(twoSessions()),
                 "sessions\nK7Q2MX\tfree\t0\t1.11\nACDEFG\ttaken\t12\t<b>2\\x090\\x0a"},
        ListCase{"NoSession", encodeLobbyMessage(SessionList{}), "sessions"},
        ListCase{"Refused", encodeLobbyMessage(LobbyRefusal{"full\n\tnow"}),
                 "refused\tfull\\x0a\\x09now"},
        ListCase{"AnotherMessage", encodeLobbyMessage(RelayReady{}),
                 "unreadable\tanother message than a list"},
        ListCase{"CutShort", encodeLobbyMessage(twoSessions()).substr(0, 12),
                 "unreadable\ta lobby message cut short"},
        ListCase{"Empty", "", "unreadable\tan empty message"}),
    PrintedCaseName());

TEST(LobbyListTextTest, AsksForTheList) {
    const auto decoded = decodeLobbyMessage(lobbyListAsk());
    ASSERT_TRUE(decoded.message);
    const auto* ask = std::get_if<ListAsk>(&*decoded.message);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->protocol, kLobbyProtocolVersion);
}

}  // namespace
}  // namespace korv::test
