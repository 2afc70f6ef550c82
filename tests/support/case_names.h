#pragma once

// Names for the cases of a parameterised suite. CTest lists each case by its gtest name, so a
// case named by its index says nothing in a run's listing, and one printed as raw bytes holds
// addresses that change with every build.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace korv::test {

// `description` as a gtest name, which may hold only letters, digits and underscores: those
// letters and digits kept, a minus before a digit said as "minus" (the sign tells cases
// apart), every other run of characters one underscore, and none at either end.
inline std::string caseName(std::string_view description) {
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < description.size(); ++i) {
        const auto c = static_cast<unsigned char>(description[i]);
        const bool minus =
            c == '-' && i + 1 < description.size() &&
            std::isdigit(static_cast<unsigned char>(description[i + 1])) &&
            (i == 0 || !std::isalnum(static_cast<unsigned char>(description[i - 1])));
        if (std::isalnum(c) || minus) {
            if (gap && !name.empty()) name += '_';
            name += minus ? std::string("minus_") : std::string(1, static_cast<char>(c));
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// A parameter that prints as itself: by a PrintTo of its own, or an operator<<. Without
// either gtest prints its bytes, which may hold addresses.
template <class Param>
concept HasPrintTo = requires(const Param& p, std::ostream* os) {
    PrintTo(p, os);
};
template <class Param>
concept HasOutput = requires(const Param& p, std::ostream& os) {
    os << p;
};
template <class Param>
concept PrintsItself = HasPrintTo<Param> || HasOutput<Param>;

// The name generator (INSTANTIATE_TEST_SUITE_P's fourth argument) that names each case by how
// it prints, so that a failure's "GetParam() = ..." and the test's name say the same. A bare
// number is no name (it reads as an index): `before` and `after` say what it counts. (Round
// brackets, not braces, around two words: the macro would split them at the comma.)
struct PrintedCaseName {
    explicit PrintedCaseName(std::string_view before = {}, std::string_view after = {})
        : before(before), after(after) {}
    std::string_view before;
    std::string_view after;

    template <PrintsItself Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(std::string(before) + " " + ::testing::PrintToString(info.param) + " " +
                        std::string(after));
    }
};

}  // namespace korv::test
