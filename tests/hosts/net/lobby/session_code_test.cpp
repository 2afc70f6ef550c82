// Session codes: read as typed (lower case too), made of the alphabet without look-alikes,
// uniform over it, and never handed out twice while listed or lately left.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hosts/net/lobby/session_code.h"
#include "hosts/net/protocol/transports/system_random.h"

namespace korv {
namespace {

TEST(SessionCodes, OnlySixCharactersOfTheAlphabetAreACode) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
    };
    const std::vector<Case> cases = {
        {"K7Q2MX", "K7Q2MX"},     {"k7q2mx", "K7Q2MX"},      {"222222", "222222"},
        {"K7Q2M", std::nullopt},  {"K7Q2MXA", std::nullopt}, {"K7Q2M0", std::nullopt},
        {"K7Q2MO", std::nullopt}, {"K7Q2M1", std::nullopt},  {"K7Q2MI", std::nullopt},
        {"K7Q2ML", std::nullopt}, {"K7Q2MB", std::nullopt},  {"K7Q2MS", std::nullopt},
        {"K7Q2MZ", std::nullopt}, {"K7Q2M ", std::nullopt},  {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(sessionCode(c.typed), c.code);
    }
    EXPECT_FALSE(isSessionCode("k7q2mx"));  // what a message carries is written in capitals
}

TEST(SessionCodes, TheAlphabetHoldsNoLookAlikes) {
    for (char c : std::string_view("01OILBSZ"))
        EXPECT_EQ(kCodeAlphabet.find(c), std::string::npos) << c;
    EXPECT_EQ(kCodeAlphabet.size(), 28u);
}

// Each draw all one byte, the next draw the next byte: every value of a byte comes in turn.
RandomBytes eachByteInTurn() {
    return [n = 0u](unsigned char* into, std::size_t size) mutable {
        std::fill(into, into + size, static_cast<unsigned char>(n++));
    };
}

TEST(SessionCodes, EachCharacterIsUniformOverTheAlphabet) {
    // 252 bytes of the 256 map 9 to each character; the 4 beyond are drawn again, or the
    // first characters would come more often than the rest.
    std::map<char, int> seen;
    const RandomBytes random = eachByteInTurn();
    for (int i = 0; i < 252 * 4; ++i) {
        const std::string code = makeSessionCode(random);
        ASSERT_EQ(code, std::string(kCodeLength, code[0]));
        ++seen[code[0]];
    }
    ASSERT_EQ(seen.size(), kCodeAlphabet.size());
    for (const auto& [c, n] : seen) EXPECT_EQ(n, 9 * 4) << c;
}

TEST(SessionCodes, TheSystemsSourceGivesCodesThatDiffer) {
    const RandomBytes random = systemRandomBytes();
    std::set<std::string> codes;
    for (int i = 0; i < 1000; ++i) {
        const std::string code = makeSessionCode(random);
        EXPECT_TRUE(isSessionCode(code)) << code;
        codes.insert(code);
    }
    // Two alike in a thousand are a chance of 1 in 1000 at most.
    EXPECT_GE(codes.size(), 999u);
}

// The same bytes over and over: every code the same, until the book refuses it.
RandomBytes repeating(std::vector<unsigned char> cycle) {
    return [cycle, i = std::size_t{0}](unsigned char* into, std::size_t size) mutable {
        for (std::size_t k = 0; k < size; ++k) into[k] = cycle[i++ % cycle.size()];
    };
}

TEST(CodeBooks, ACodeInUseOrRestingIsNotHandedOutAgain) {
    using namespace std::chrono_literals;
    const auto t0 = CodeBook::Clock::time_point{} + 1h;
    // 16 bytes a draw: the draws give 222222, 222222, 333333, and round again.
    std::vector<unsigned char> cycle(48, 0);
    for (int i = 32; i < 48; ++i) cycle[i] = 1;
    {
        CodeBook book(repeating(cycle));
        EXPECT_EQ(book.issue(t0), "222222");
        // In use: the second draw is passed over for the third.
        EXPECT_EQ(book.issue(t0), "333333");
    }
    CodeBook book(repeating(cycle));
    const std::string a = book.issue(t0);
    EXPECT_TRUE(book.inUse(a));
    book.release(a, t0);
    EXPECT_FALSE(book.inUse(a));
    // Resting: passed over too.
    EXPECT_TRUE(book.resting(a, t0 + CodeBook::kRest - 1s));
    EXPECT_EQ(book.issue(t0 + 1s), "333333");
    EXPECT_FALSE(book.resting(a, t0 + CodeBook::kRest));
    // Rested, the code may come again.
    EXPECT_EQ(book.issue(t0 + CodeBook::kRest), a);
}

// Each draw of 16 bytes spells the next number in the alphabet's digits: every code new.
RandomBytes numbered() {
    return [n = 0u](unsigned char* into, std::size_t size) mutable {
        unsigned v = n++;
        for (std::size_t i = 0; i < size; ++i, v /= 28)
            into[i] = static_cast<unsigned char>(v % 28);
    };
}

TEST(CodeBooks, RestingCodesAreBounded) {
    const auto t0 = CodeBook::Clock::time_point{};
    CodeBook book(numbered());
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < CodeBook::kMostResting + 1; ++i) codes.push_back(book.issue(t0));
    for (const std::string& c : codes) book.release(c, t0);
    EXPECT_FALSE(book.resting(codes.front(), t0));
    EXPECT_TRUE(book.resting(codes[1], t0));
    EXPECT_TRUE(book.resting(codes.back(), t0));
}

}  // namespace
}  // namespace korv
