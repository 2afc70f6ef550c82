// The session's messages as bytes: every kind reads back as it was written, and whatever a
// damaged or hostile packet holds is refused with a reason instead of read as something.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/protocol/net_messages.h"

namespace korv {
namespace {

struct Sample {
    const char* what;
    NetMessage message;
};

const std::vector<Sample> kSamples = {
    {"hello", Hello{kNetProtocolVersion, "1.11", 0x0123456789ABCDEFull, NetRole::Player}},
    {"hello of a watcher", Hello{kNetProtocolVersion, "", ~0ull, NetRole::Watcher}},
    {"welcome", Welcome{NetRole::Watcher, 0xFEDCBA9876543210ull}},
    {"refusal", Refusal{"другое содержимое"}},
    {"journal text", JournalText{"korvalidy journal 2\ngame 1.11\n12 t 1\n"}},
    {"a whole piece of journal", JournalText{std::string(kLongestJournalPiece, 'j')}},
    {"count", SessionCount{16, true}},
    {"end", SessionEnd{}},
    {"mouse", MouseInput{-kLongestMouseStep, kLongestMouseStep, 3}},
    {"mouse at rest", MouseInput{0, 0, 0}},
    {"answer", AnswerKey{1, '1'}},
    {"answer to the last question a count holds", AnswerKey{65535, '2'}},
    {"ping", Ping{0xFEDCBA98u}},
    {"pong", Pong{7}},
    {"the journal whole up to a turn", JournalWhole{0x0123456789ABCDEFull}},
};

TEST(NetMessages, EveryKindReadsBackAsItWasWritten) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.what);
        const std::string bytes = encodeMessage(s.message);
        const DecodedMessage decoded = decodeMessage(bytes);
        ASSERT_TRUE(decoded.message) << decoded.error;
        EXPECT_EQ(decoded.message->index(), s.message.index());
        EXPECT_EQ(encodeMessage(*decoded.message), bytes);
    }
    const auto hello = decodeMessage(encodeMessage(kSamples[0].message));
    const Hello& h = std::get<Hello>(*hello.message);
    EXPECT_EQ(h.gameVersion, "1.11");
    EXPECT_EQ(h.content, 0x0123456789ABCDEFull);
    EXPECT_EQ(h.role, NetRole::Player);
    const auto mouse = decodeMessage(encodeMessage(kSamples[8].message));
    const MouseInput& m = std::get<MouseInput>(*mouse.message);
    EXPECT_EQ(m.dx, -kLongestMouseStep);
    EXPECT_EQ(m.dy, kLongestMouseStep);
    EXPECT_EQ(m.buttons, 3);
    const auto answer = decodeMessage(encodeMessage(kSamples[11].message));
    EXPECT_EQ(std::get<AnswerKey>(*answer.message).question, 65535);
    EXPECT_EQ(std::get<AnswerKey>(*answer.message).key, '2');
}

// Every byte short is refused as that, whatever field it cuts, and so is one byte more.
TEST(NetMessages, AMessageCutShortOrTooLongIsRefused) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.what);
        const std::string bytes = encodeMessage(s.message);
        for (std::size_t n = 1; n < bytes.size(); ++n) {
            const DecodedMessage cut = decodeMessage(bytes.substr(0, n));
            EXPECT_FALSE(cut.message) << n << " bytes";
            EXPECT_EQ(cut.error, "a message cut short") << n << " bytes";
        }
        EXPECT_EQ(decodeMessage(bytes + "x").error, "a message longer than its kind");
    }
    EXPECT_EQ(decodeMessage("").error, "an empty message");
    EXPECT_EQ(decodeMessage(encodeMessage(MouseInput{1, 2, 0}).substr(0, 4)).error,
              "a message cut short");
}

TEST(NetMessages, UnknownKindsAndValuesOutOfRangeAreRefused) {
    const auto withByte = [](const NetMessage& m, std::size_t at, char value) {
        std::string bytes = encodeMessage(m);
        bytes[at] = value;
        return bytes;
    };
    const Hello hello{kNetProtocolVersion, "1.11", 7, NetRole::Player};
    const std::string helloBytes = encodeMessage(hello);
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"an unknown kind", "Z", "a message of unknown kind 90"},
        {"a kind byte of 0", std::string(1, '\0'), "a message of unknown kind 0"},
        {"a hello without its mark", withByte(hello, 1, 'k'), "a hello without its mark"},
        {"a hello for no role", withByte(hello, helloBytes.size() - 1, 3),
         "a hello asking for no known role"},
        {"a hello for role 0", withByte(hello, helloBytes.size() - 1, 0),
         "a hello asking for no known role"},
        {"a welcome to no role", withByte(Welcome{}, 1, 0), "a welcome to no known role"},
        {"a count with a player flag of 2", withByte(SessionCount{}, 3, 2),
         "a peer count with a bad player flag"},
        {"motion right beyond the screen", encodeMessage(MouseInput{kLongestMouseStep + 1, 0, 0}),
         "mouse motion beyond the screen"},
        {"motion up beyond the screen", encodeMessage(MouseInput{0, -kLongestMouseStep - 1, 0}),
         "mouse motion beyond the screen"},
        {"the most negative motion", encodeMessage(MouseInput{-32768, 0, 0}),
         "mouse motion beyond the screen"},
        {"a third button", encodeMessage(MouseInput{0, 0, 4}),
         "mouse buttons beyond the two the game knows"},
        // A peer types nothing into the host's game but the rematch question's answer.
        {"an answer of 3", withByte(AnswerKey{}, 3, '3'), "an answer key other than 1 or 2"},
        {"an answer of 0", withByte(AnswerKey{}, 3, '0'), "an answer key other than 1 or 2"},
        {"an answer of Escape", withByte(AnswerKey{}, 3, 27), "an answer key other than 1 or 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedMessage decoded = decodeMessage(c.bytes);
        EXPECT_FALSE(decoded.message);
        EXPECT_EQ(decoded.error, c.error);
    }
}

// A sender's texts are cut to what a reader takes, so that no message of its own is refused.
TEST(NetMessages, LongTextsAreCutToTheirBounds) {
    const std::string longVersion(kLongestGameVersion + 10, 'v');
    const auto hello = decodeMessage(encodeMessage(Hello{1, longVersion, 0, NetRole::Player}));
    ASSERT_TRUE(hello.message);
    EXPECT_EQ(std::get<Hello>(*hello.message).gameVersion,
              longVersion.substr(0, kLongestGameVersion));
    EXPECT_LE(encodeMessage(Hello{1, longVersion, ~0ull, NetRole::Player}).size(),
              kLongestPeerMessage);
    const auto refusal =
        decodeMessage(encodeMessage(Refusal{std::string(kLongestReason + 5, 'r')}));
    ASSERT_TRUE(refusal.message);
    EXPECT_EQ(std::get<Refusal>(*refusal.message).reason.size(), kLongestReason);
}

// The protocol number stands where it is in every version, whatever follows it.
TEST(NetMessages, TheProtocolOfAnyHelloCanBeRead) {
    std::string later = encodeMessage(Hello{}).substr(0, 7);
    later[5] = 2;
    later[6] = 1;  // 258
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::uint16_t> protocol;
    };
    const Case cases[] = {
        {"this version's", encodeMessage(Hello{}), kNetProtocolVersion},
        {"a later one of another layout", later + "anything at all", 258},
        {"a later one that ends there", later, 258},
        {"one cut in its number", later.substr(0, 6), std::nullopt},
        {"a hello without its mark", "HKORW" + later.substr(5), std::nullopt},
        {"no hello", encodeMessage(MouseInput{}), std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(helloProtocol(c.bytes), c.protocol);
    }
}

}  // namespace
}  // namespace korv
