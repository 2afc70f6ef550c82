// Feeds arbitrary bytes to the journal reader as a whole journal. Whatever the bytes:
// - nothing crashes, and a journal that cannot be replayed is a FatalError that starts with
//   the replay's prefix;
// - fed in pieces, as a network peer gets it (cut where the input's own bytes say), it reads
//   the same journal, or fails with the same message;
// - a journal that reads formats back into one that reads the same, whole;
// - one whose last line has no line end is read as cut short;
// - read as a live stream (its turn gaps and head as a recorder writes them, and a line
//   bound cut down here so that inputs of this size reach it), it reads the same journal or
//   fails: a stream is never let through where a file would not be;
// - its changeable files restore into a scratch directory as the last of their lines says,
//   and nothing else is written there; the check of that directory can be taken.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in
// fuzz/corpus/fuzz_journal/ (journals of headless sessions: battles, a duel, the records
// screen, one in the version before and one cut short).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_bench.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/journal_check.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/framebuffer.h"

namespace {

using namespace korv;

struct Bench {
    fuzz::ScratchDirectory dir{"fuzz_journal"};
    FileChannels files{dir.path};
    Framebuffer screen;
};

std::string formatted(const Journal& j) {
    std::string text = formatJournalHead(j);
    std::int64_t turn = 0;
    for (const JournalEvent& e : j.events) {
        text += formatJournalEvent(e, turn);
        turn = e.turn;
    }
    return text;
}

bool sameEvent(const JournalEvent& a, const JournalEvent& b) {
    return a.turn == b.turn && a.kind == b.kind && a.value == b.value && a.x == b.x && a.y == b.y &&
           a.hash == b.hash;
}

void expectSame(const Journal& a, const Journal& b) {
    KORV_FUZZ_EXPECT(a.gameVersion == b.gameVersion && a.battle == b.battle);
    KORV_FUZZ_EXPECT(a.files.size() == b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i)
        KORV_FUZZ_EXPECT(a.files[i].name == b.files[i].name &&
                         a.files[i].bytes == b.files[i].bytes);
    KORV_FUZZ_EXPECT(a.events.size() == b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i)
        KORV_FUZZ_EXPECT(sameEvent(a.events[i], b.events[i]));
}

// What restoring must leave for `name`: the last line of the journal that names it.
std::optional<std::string> wanted(const Journal& j, const std::string& name) {
    std::optional<std::string> bytes;
    for (const ChangeableFile& f : j.files)
        if (f.name == name) bytes = f.bytes;
    return bytes;
}

void expectRestored(Bench& bench, const Journal& j) {
    try {
        restoreChangeableFiles(bench.files, j.files);
    } catch (const FatalError& e) {
        KORV_FUZZ_EXPECT(std::string_view(e.what()).starts_with("replay: "));
        return;
    }
    for (const ChangeableFile& f : readChangeableFiles(bench.files))
        KORV_FUZZ_EXPECT(f.bytes == wanted(j, f.name));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(bench.dir.path))
        ++entries;
    KORV_FUZZ_EXPECT(entries <= changeableFileNames().size());
    static_cast<void>(sessionCheck(bench.screen, bench.dir.path));
}

// The bytes read piece by piece, each piece 1 to 16 bytes long as the byte at its start
// says: the journal, or the message of the FatalError.
std::optional<Journal> readInPieces(std::string_view bytes, std::string& error) {
    JournalReader reader("j");
    try {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = 1 + static_cast<unsigned char>(bytes[at]) % 16;
            reader.feed(bytes.substr(at, n));
            at += n;
        }
        return reader.finish();
    } catch (const FatalError& e) {
        error = e.what();
        return std::nullopt;
    }
}

// The live stream's bounds, with a line bound that a few hundred bytes of input reach.
constexpr JournalLimits kLiveHere{kLiveJournalLimits.longestTurnGap, 256, true};

std::optional<Journal> readLive(std::string_view bytes) {
    JournalReader reader("j", kLiveHere);
    try {
        reader.feed(bytes);
        return reader.finish();
    } catch (const FatalError& e) {
        KORV_FUZZ_EXPECT(std::string_view(e.what()).starts_with("replay: j"));
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string piecesError;
    const std::optional<Journal> pieces = readInPieces(bytes, piecesError);
    const std::optional<Journal> live = readLive(bytes);
    std::optional<Journal> journal;
    try {
        journal = parseJournal(bytes, "j");
    } catch (const FatalError& e) {
        KORV_FUZZ_EXPECT(std::string_view(e.what()).starts_with("replay: j"));
        KORV_FUZZ_EXPECT(!pieces && piecesError == e.what());
        KORV_FUZZ_EXPECT(!live);
        return 0;
    }
    if (live) expectSame(*journal, *live);
    KORV_FUZZ_EXPECT(pieces);
    expectSame(*journal, *pieces);
    KORV_FUZZ_EXPECT(journal->cut == pieces->cut);
    KORV_FUZZ_EXPECT(bytes.ends_with('\n') || journal->cut);

    // A journal without a game line formats one the reader refuses; the recorder always
    // writes one.
    if (!journal->gameVersion.empty()) {
        const Journal again = parseJournal(formatted(*journal), "j");
        expectSame(*journal, again);
        const auto& events = journal->events;
        const bool ended =
            !events.empty() && (events.back().kind == 'q' || events.back().kind == 'e');
        KORV_FUZZ_EXPECT(again.cut.has_value() != ended);
    }
    expectRestored(bench, *journal);
    return 0;
}
