// The option table against what the player reads about it: the README's table of options and
// its list of what a page refuses, the man page's OPTIONS, and the parser itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

std::string sourceFile(const fs::path& relative) {
    std::ifstream in(fs::path(KORVALIDY_SOURCE_DIR) / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// From `start` to the next line that begins with `nextSection`, or to the end.
std::string section(const std::string& text, const std::string& start,
                    const std::string& nextSection) {
    const std::size_t begin = text.find(start);
    if (begin == std::string::npos) return "";
    const std::size_t end = text.find("\n" + nextSection, begin + start.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Every `...` span of a piece of Markdown.
std::vector<std::string> codeSpans(std::string_view text) {
    std::vector<std::string> spans;
    for (std::size_t open = text.find('`'); open != std::string_view::npos;) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string_view::npos) break;
        spans.emplace_back(text.substr(open + 1, close - open - 1));
        open = text.find('`', close + 1);
    }
    return spans;
}

// "--dir DIR", "--fullscreen": as each document writes an option with its argument.
std::set<std::string> tableOptions() {
    std::set<std::string> options;
    for (const OptionRow& row : optionTable())
        options.insert(std::string(row.name) +
                       (row.argument.empty() ? "" : " " + std::string(row.argument)));
    return options;
}

// The first cell of each row of the README's option table.
std::set<std::string> readmeOptions() {
    std::set<std::string> options;
    std::istringstream lines(section(sourceFile("README.md"), "## Options\n", "## "));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| `")) continue;
        const std::size_t cellEnd = line.find('|', 1);
        for (const std::string& span : codeSpans(std::string_view(line).substr(1, cellEnd - 1)))
            options.insert(span);
    }
    return options;
}

// The tag line after each .TP of the man page's OPTIONS: ".BI \-\-dir " DIR"", ".B \-\-help".
std::set<std::string> manPageOptions() {
    std::set<std::string> options;
    std::istringstream lines(section(sourceFile("data/korvalidy.6"), ".SH OPTIONS\n", ".SH "));
    bool tag = false;
    for (std::string line; std::getline(lines, line); tag = line == ".TP") {
        if (!tag || !(line.starts_with(".B ") || line.starts_with(".BI "))) continue;
        std::string plain;
        for (std::size_t i = line.find(' '); i < line.size(); ++i)
            if (line.compare(i, 2, "\\-") == 0) {
                plain += '-';
                ++i;
            } else if (line[i] != '"') {
                plain += line[i];
            }
        std::istringstream words(plain);
        std::string option, word;
        while (words >> word) option += (option.empty() ? "" : " ") + word;
        options.insert(option);
    }
    return options;
}

// The options the README says a page refuses: the list in brackets before those words.
std::set<std::string> readmePageRefusals() {
    const std::string readme = sourceFile("README.md");
    const std::size_t words = readme.find(") have no meaning in a page");
    const std::size_t open = readme.rfind('(', words);
    if (words == std::string::npos || open == std::string::npos) return {};
    const std::vector<std::string> spans =
        codeSpans(std::string_view(readme).substr(open, words - open));
    return {spans.begin(), spans.end()};
}

std::string missingFrom(const std::set<std::string>& all, const std::set<std::string>& some) {
    std::string missing;
    for (const std::string& s : all)
        if (!some.contains(s)) missing += " '" + s + "'";
    return missing;
}

TEST(OptionTable, TheDocumentsNameEachOptionOfTheProgramAndNoOther) {
    struct Case {
        const char* document;
        std::set<std::string> options;
    };
    const Case cases[] = {
        {"README.md, its option table", readmeOptions()},
        {"data/korvalidy.6, its OPTIONS", manPageOptions()},
    };
    const std::set<std::string> program = tableOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        ASSERT_FALSE(c.options.empty()) << "no options found";
        EXPECT_EQ(missingFrom(program, c.options), "") << "options the document lacks";
        EXPECT_EQ(missingFrom(c.options, program), "") << "options the program lacks";
    }
}

TEST(OptionTable, TheReadmeNamesTheOptionsAPageRefuses) {
    std::set<std::string> refused;
    for (const OptionRow& row : optionTable())
        if (!row.usedInPage) refused.insert(std::string(row.name));
    const std::set<std::string> readme = readmePageRefusals();
    ASSERT_FALSE(readme.empty()) << "README.md lists no options that a page refuses";
    EXPECT_EQ(missingFrom(refused, readme), "") << "refused in a page, not said in README.md";
    EXPECT_EQ(missingFrom(readme, refused), "") << "said in README.md, not refused in a page";
}

std::string parseMessage(std::vector<std::string> args, bool inPage) {
    args.insert(args.begin(), "korvalidy");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    try {
        parseOptions(static_cast<int>(argv.size()), argv.data(), inPage);
    } catch (const BadOptions& e) {
        return e.message;
    } catch (const EarlyExit&) {
        return "(exit)";
    }
    return "";
}

// What the table says of an option's argument and of a page is what the parser does with it.
TEST(OptionTable, ThePartsOfAnOptionAreWhatTheParserDoes) {
    for (const OptionRow& row : optionTable()) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        if (row.argument.empty())
            EXPECT_EQ(parseMessage({name + "=1"}, false), name + " takes no value");
        else
            EXPECT_EQ(parseMessage({name}, false), name + " needs a value");
        const std::string refusal = name + " has no meaning in a web page";
        EXPECT_EQ(parseMessage({name + "=1"}, true) == refusal, !row.usedInPage);
    }
}

}  // namespace
}  // namespace korv::test
