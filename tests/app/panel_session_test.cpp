// A session started from the online panel: the options the program starts anew with, and the
// parser's checks of what the player typed.

#include "app/panel_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "support/scratch_directory.h"

namespace korv {
namespace {

using Arguments = std::vector<std::string>;

Options optionsOf(const Arguments& commandLine) {
    return parseArguments(commandLine, false);
}

TEST(PanelSession, KeepsWhatStillHoldsForTheNewSession) {
    const std::string dir = test::makeScratchDirectory("panel_session").string();
    struct Case {
        const char* what;
        Arguments now, panel, wanted;
    };
    const Case cases[] = {
        {"a plain start", {}, {"--host", "31866"}, {"--online", "--host", "31866"}},
        {"the window's options and the last dumps",
         {"--scale", "2", "--fullscreen", "--mouse-speed", "3", "--pad-speed", "5",
          "--no-focus-hold", "--last-text", "end.txt", "--last-shot", "end.png"},
         {"--watch", "h"},
         {"--fullscreen", "--scale", "2", "--mouse-speed", "3", "--pad-speed", "5",
          "--no-focus-hold", "--last-text", "end.txt", "--last-shot", "end.png", "--online",
          "--watch", "h"}},
        {"a host keeps --dir",
         {"--dir", dir},
         {"--host", "0"},
         {"--dir", dir, "--online", "--host", "0"}},
        // A peer's game files are the host's, in a directory of its own.
        {"a peer leaves --dir", {"--dir", dir}, {"--join", "h"}, {"--online", "--join", "h"}},
        // The run that ends keeps its journal; the session's own, unasked, overwrites nothing.
        {"not a session of its own",
         {"--record", "j.txt", "--battle", "2"},
         {"--host", "0"},
         {"--online", "--host", "0"}},
        {"a host asks no router again",
         {"--host", "5000", "--no-port-mapping"},
         {"--host", "0"},
         {"--no-port-mapping", "--online", "--host", "0"}},
        {"a peer maps nothing",
         {"--host", "5000", "--no-port-mapping"},
         {"--watch", "h"},
         {"--online", "--watch", "h"}},
        {"nor the session before it",
         {"--host", "5000", "--web-port", "5001"},
         {"--join", "h"},
         {"--online", "--join", "h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Options now = optionsOf(c.now);
        EXPECT_EQ(panelSessionArguments(now, c.panel), c.wanted);
        EXPECT_EQ(panelSessionRefusal(now, c.panel), std::nullopt);
    }
    std::filesystem::remove_all(dir);
}

TEST(PanelSession, WhatTheParserRefusesIsRefusedWithItsWords) {
    struct Case {
        Arguments panel;
        std::string said;  // a part of the parser's message
    };
    const Case cases[] = {
        {{"--host", "99999"}, "--host: "},
        {{"--join", "a host"}, "--join: "},
        {{"--watch", "h:0"}, "--watch: "},
        {{"--join", ""}, "--join: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel.back());
        const auto refusal = panelSessionRefusal(Options{}, c.panel);
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(c.said), std::string::npos) << *refusal;
    }
}

TEST(PanelSession, ARunThatCouldNotStartIsRefusedWithItsReason) {
    const auto refusal = panelSessionRefusal(Options{}, {"--watch", "h"}, [](const Options& o) {
        if (o.watch) throw FatalError("--watch: cannot find the game's content");
    });
    EXPECT_EQ(refusal, "--watch: cannot find the game's content");
}

}  // namespace
}  // namespace korv
