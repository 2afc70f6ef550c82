#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <set>

#include "campaign/campaign_screens.h"
#include "campaign/slot_format.h"
#include "platform/cp866.h"
#include "platform/number_text.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "shell/shell_screens.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

using Fields = std::array<std::int16_t, kSlotLines>;

PilotRecord record(const Fields& f) {
    return {f[0], f[1], f[2],  f[3],  f[4],  f[5],  f[6], f[7],
            f[8], f[9], f[10], f[11], f[12], f[13], f[14]};
}

const PilotRecord kNewCampaign = record({0, 2000, 90, 250, 250, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0});

constexpr std::string_view kNewCampaignSlot =
    "Номер битвы: 0 \r\n"
    "Деньги: 2000 \r\n"
    "Свободно: 90 \r\n"
    "Броня: 250 \r\n"
    "Макс. броня: 250 \r\n"
    "Скорость: 4 \r\n"
    "Очки: 0 \r\n"
    "Второй лазер: 0 \r\n"
    "Осколочная пушка: 0 \r\n"
    "Осколки: 0 \r\n"
    "Ракетомет: 0 \r\n"
    "Ракеты: 0 \r\n"
    "Дробовик: 0 \r\n"
    "Заряды: 0 \r\n"
    "Разброс дроби: 0 \r\n"_cp;

// The new-campaign slot with line `line` (1-based) replaced.
std::string withLine(int line, std::string_view text) {
    std::string slot(kNewCampaignSlot);
    std::size_t start = 0;
    for (int k = 1; k < line; ++k) start = slot.find("\r\n", start) + 2;
    slot.replace(start, slot.find("\r\n", start) - start, text);
    return slot;
}

class SlotFileTest : public ShellTest {
  protected:
    std::optional<PilotRecord> read(std::string_view name) {
        return readSlot(services_.files(), name);
    }
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST(SlotText, NewCampaignSlotIsExactly228Bytes) {
    EXPECT_EQ(kNewCampaignSlot.size(), 228u);
    EXPECT_EQ(slotText(kNewCampaign), kNewCampaignSlot);
    PilotRecord afterDuel = kNewCampaign;
    afterDuel.spreadMode = 2;
    EXPECT_EQ(slotText(afterDuel), withLine(15, "Разброс дроби: 2 "_cp));
}

TEST_F(SlotFileTest, NegativeValueStandsRightBehindItsLabel) {
    PilotRecord pilot = kNewCampaign;
    pilot.points = -5;
    const std::string text = slotText(pilot);
    EXPECT_EQ(text, withLine(7, "Очки:-5 "_cp));
    writeFile("2", text);
    ASSERT_TRUE(read("2"));
    EXPECT_EQ(read("2")->points, -5);
}

// Neighbouring fields hold opposite extremes, so a swapped or shifted field shows as well.
TEST_F(SlotFileTest, EveryFieldRoundTripsAtBothEndsOf16Bits) {
    for (const std::int16_t first : {std::int16_t{-32768}, std::int16_t{32767}}) {
        Fields values{};
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = k % 2 == 0 ? first : static_cast<std::int16_t>(-1 - first);
        writeFile("9", slotText(record(values)));
        const std::optional<PilotRecord> back = read("9");
        ASSERT_TRUE(back);
        EXPECT_EQ(fieldsOf(*back), values) << "first field " << first;
    }
}

// ---- What a slot file loads as ---------------------------------------------------------------

struct LoadCase {
    const char* what;
    std::optional<std::string> file;  // nothing: no file
    std::optional<Fields> loads;      // nothing: an empty slot
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }
};

// A slot of exactly `size` bytes (95 or more): fifteen lines, the first six with values at
// their columns behind placeholder labels, the last padded with blanks.
std::string paddedSlot(std::size_t size) {
    std::string slot;
    for (const std::string_view line : {"xxxxxxxxxxxx 1", "xxxxxxx 2", "xxxxxxxxx 3", "xxxxxx-4",
                                        "xxxxxxxxxxxx 5", "xxxxxxxxx 6"})
        slot += std::string(line) + "\r\n";
    for (int line = 7; line < kSlotLines; ++line) slot += "\r\n";
    slot += std::string(size - slot.size(), ' ');
    return slot;
}
const Fields kPadded = {1, 2, 3, -4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Fields kNewFields = fieldsOf(kNewCampaign);

Fields newCampaignWith(std::size_t field, std::int16_t value) {
    Fields f = kNewFields;
    f[field] = value;
    return f;
}

const Fields kDistinct = {5, 1234, -3, 180, 300, 6, -25, 1, 1, 17, 1, 8, 1, 33, 2};

// kDistinct's values behind labels of the right lengths in other words.
std::string otherLabels() {
    constexpr std::array<std::string_view, kSlotLines> labels = {
        "Battle no. :",      "Credits",   "Free cap:",     "Hull :",
        "Max hull is:",      "Engine is", "Score",         "Second laser:",
        "Fragment cannons:", "Shells =",  "Launcher =",    "Rockets",
        "Disinteg:",         "Charges",   "Pellet spread:"};
    std::string slot;
    for (std::size_t k = 0; k < labels.size(); ++k)
        slot += std::string(labels[k]) + formatNumber(kDistinct[k]) + "\r\n";
    return slot;
}

class SlotLoad : public SlotFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SlotLoad, ValuesComeFromTheirColumns) {
    const LoadCase& c = GetParam();
    if (c.file) writeFile("3", *c.file);
    const std::optional<PilotRecord> pilot = read("3");
    ASSERT_EQ(pilot.has_value(), c.loads.has_value());
    if (pilot) {
        EXPECT_EQ(fieldsOf(*pilot), *c.loads);
    }
    // Looking at a slot creates and changes nothing.
    EXPECT_EQ(std::filesystem::exists(path("3")), c.file.has_value());
    if (c.file) {
        EXPECT_EQ(readFile("3"), *c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SlotLoad,
    ::testing::Values(
        LoadCase{"missing_file", std::nullopt, std::nullopt},
        LoadCase{"empty_file", "", std::nullopt},
        LoadCase{"99_bytes_is_empty", paddedSlot(99), std::nullopt},
        LoadCase{"100_bytes_loads", paddedSlot(100), kPadded},
        LoadCase{"as_the_game_writes_it", std::string(kNewCampaignSlot), kNewFields},
        LoadCase{"other_labels_of_the_same_lengths", otherLabels(), kDistinct},
        // "Деньги" lengthened by one letter: column 8 holds the colon, which is no number.
        LoadCase{"lengthened_label_reads_0", withLine(2, "Деньгии: 2000 "_cp),
                 newCampaignWith(1, 0)},
        // A label lengthened by a number of its own: that number is taken for the value.
        LoadCase{"label_with_a_number_reads_it", withLine(4, "Броня 2: 250 "_cp),
                 newCampaignWith(3, 2)},
        LoadCase{"line_shorter_than_its_column", withLine(5, "Макс."_cp), newCampaignWith(4, 0)},
        LoadCase{"line_ending_at_its_label", withLine(5, "Макс. броня:"_cp), newCampaignWith(4, 0)},
        LoadCase{"letters_after_the_digits", withLine(2, "Деньги: 1500cr"_cp),
                 newCampaignWith(1, 1500)},
        LoadCase{"minus_inside_the_digits", withLine(2, "Деньги: 12-3"_cp), newCampaignWith(1, 12)},
        LoadCase{"fraction_stops_at_the_point", withLine(2, "Деньги: 7.9"_cp),
                 newCampaignWith(1, 7)},
        LoadCase{"plus_sign_is_no_number", withLine(2, "Деньги: +5"_cp), newCampaignWith(1, 0)},
        LoadCase{"two_minus_signs", withLine(2, "Деньги:--5"_cp), newCampaignWith(1, 0)},
        LoadCase{"blank_between_minus_and_digits", withLine(2, "Деньги:- 5"_cp),
                 newCampaignWith(1, 0)},
        LoadCase{"digits_beyond_16_bits_clamp", withLine(2, "Деньги: 99999999999"_cp),
                 newCampaignWith(1, 32767)},
        LoadCase{"negative_beyond_16_bits_clamps", withLine(2, "Деньги:-40000"_cp),
                 newCampaignWith(1, -32768)},
        LoadCase{"out_of_range_values_load_as_they_are", withLine(6, "Скорость: 99 "_cp),
                 newCampaignWith(5, 99)},
        LoadCase{"lf_line_ends",
                 [] {
                     std::string s(kNewCampaignSlot);
                     for (std::size_t at; (at = s.find('\r')) != std::string::npos;) s.erase(at, 1);
                     return s;
                 }(),
                 kNewFields}),
    PrintedCaseName());

TEST_F(SlotFileTest, FewerThanFifteenLinesIsFatalAndNamesTheSlot) {
    std::string fourteen(kNewCampaignSlot);
    fourteen.resize(fourteen.rfind("Разброс"_cp));
    ASSERT_GE(fourteen.size(), 100u);
    writeFile("7", fourteen);
    try {
        read("7");
        FAIL() << "fourteen lines loaded";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("\"7\""), std::string::npos) << e.what();
    }
    // The channel is free again, and the file as it was.
    EXPECT_EQ(read("3"), std::nullopt);
    EXPECT_EQ(readFile("7"), fourteen);
}

TEST_F(SlotFileTest, DirectoryNamedLikeASlotIsAnEmptySlot) {
    std::filesystem::create_directory(path("4"));
    EXPECT_EQ(read("4"), std::nullopt);
}

// ---- The dialogs on the screen ---------------------------------------------------------------

const Key kEscapeKey = "\x1b";
constexpr std::string_view kSavePrompt = "Выберите слот для сохранения: (0-9) "_cp;
constexpr std::string_view kSaved = "       Игра сохранена успешно...              "_cp;
constexpr std::string_view kNotSaved = "       Ошибка записи: игра не сохранена       "_cp;
constexpr std::string_view kLoadPrompt = "В ы б е р и т е   с л о т   ( 0 - 9 )"_cp;
constexpr std::string_view kEmptySlot = "Этот слот пуст"_cp;

constexpr std::string_view kSaveEntry = "0 - Сохраниться"_cp;
constexpr std::string_view kMissionEntry = "1 - Выполнять задание..."_cp;

class SlotDialogTest : public SlotFileTest {
  protected:
    SlotDialogTest() { copyGameContent(); }

    // The screen loop from `first` on until the keys run out: the screens it ran.
    std::vector<Screen> play(Screen first) {
        std::vector<Screen> ran;
        try {
            for (Screen s = first; s != Screen::Exit; s = runScreen(s, game_)) ran.push_back(s);
        } catch (const QuitRequest&) {
        }
        return ran;
    }
    // "0" in the HQ, then `keys` in the save dialog, then "2" for the shop: the HQ's keys still
    // work. The snapshot "after" holds the screen just before "2".
    std::vector<Screen> saveFromHq(std::vector<Key> keys, Screen first = Screen::ShowHq) {
        keys_.addOn(21, 32, kSaveEntry, {"0"});
        keys_.addOn(27, 20, kSavePrompt, std::move(keys));
        keys_.add({"2"}, "after");
        return play(first);
    }
    std::string after(int row, int column, std::size_t count) const {
        return textAt(keys_.snapshots.at("after"), row, column, count);
    }
    // The title menu with entry 2 chosen.
    void openLoadDialog() { keys_.add({kDownKey, kEnterKey}); }
};

const std::vector<Screen> kSavedThenShop = {Screen::ShowHq, Screen::Shop};

// The message stays on the HQ, which goes on without a redraw.
TEST_F(SlotDialogTest, SaveWritesTheRecordAndLeavesItsMessageOnTheHq) {
    game_.pilot = record(kDistinct);
    writeFile("4", kNewCampaignSlot);  // replaced without a question
    EXPECT_EQ(saveFromHq({"x", kEnterKey, kDownKey, "4"}), kSavedThenShop);
    EXPECT_EQ(readFile("4"), slotText(record(kDistinct)));
    EXPECT_EQ(after(27, 20, kSaved.size()), kSaved);
    EXPECT_EQ(kSaved.size(), 46u);
    EXPECT_EQ(after(17, 28, kMissionEntry.size()), kMissionEntry);
    EXPECT_EQ(fieldsOf(game_.pilot), kDistinct);
}

// A new campaign saved at once: the HQ has just set its values, spreadMode is still 0.
TEST_F(SlotDialogTest, NewCampaignSavedFromTheHq) {
    EXPECT_EQ(saveFromHq({"0"}, Screen::Hq),
              (std::vector<Screen>{Screen::Hq, Screen::ShowHq, Screen::Shop}));
    EXPECT_EQ(readFile("0"), kNewCampaignSlot);
}

TEST_F(SlotDialogTest, EscapeInTheSaveDialogWritesNothing) {
    const auto before = listing();
    EXPECT_EQ(saveFromHq({"a", kEscapeKey}), kSavedThenShop);
    EXPECT_EQ(after(27, 20, 36), std::string(35, ' ') + kSavePrompt.back());
    EXPECT_EQ(listing(), before);
}

// Escape leaves the dialog to the same title screen: Down and Enter then start entry 3.
TEST_F(SlotDialogTest, EscapeInTheLoadDialogGoesBackToTheMenu) {
    writeFile("6", kNewCampaignSlot);
    openLoadDialog();
    keys_.addOn(27, 24, kLoadPrompt, {"q", kEnterKey, kEscapeKey}, "prompt");
    keys_.add({}, "after");
    keys_.add({kDownKey, kEnterKey});
    EXPECT_EQ(run(enterMainMenu), Screen::DuelSetup);
    const TextDump& after = keys_.snapshots.at("after");
    EXPECT_EQ(textAt(after, 27, 24, 37), std::string(37, ' '));
    EXPECT_EQ(textAt(after, 26, 34, 14), std::string(14, ' '));
    EXPECT_EQ(textAt(after, 10, 30, 10), textAt(keys_.snapshots.at("prompt"), 10, 30, 10));
    EXPECT_EQ(game_.loadedFromSlot, 0);
    EXPECT_EQ(game_.pilot.money, 0) << "the record is untouched";
}

// The key that dismisses "empty" is the next choice: "3" loads slot 3 at once.
TEST_F(SlotDialogTest, DigitAfterAnEmptySlotTriesThatSlot) {
    writeFile("3", slotText(record(kDistinct)));
    writeFile("8", std::string(99, 'x'));
    openLoadDialog();
    keys_.addOn(27, 24, kLoadPrompt, {"5"}, "prompt");
    // Plain steps, not waits for the message: a dialog that lost the key must fail, not hang.
    keys_.add({"8"}, "missing");
    keys_.add({"3"}, "short");
    EXPECT_EQ(run(enterMainMenu), Screen::Hq);
    EXPECT_EQ(textAt(keys_.snapshots.at("prompt"), 27, 24, kLoadPrompt.size()), kLoadPrompt);
    for (const char* shown : {"missing", "short"}) {
        EXPECT_EQ(textAt(keys_.snapshots.at(shown), 26, 34, 14), kEmptySlot) << shown;
        EXPECT_EQ(textAt(keys_.snapshots.at(shown), 27, 24, kLoadPrompt.size()), kLoadPrompt);
    }
    EXPECT_EQ(textAt(26, 34, 14), std::string(14, ' '));
    EXPECT_EQ(fieldsOf(game_.pilot), kDistinct);
    EXPECT_EQ(game_.loadedFromSlot, 1);
    EXPECT_FALSE(std::filesystem::exists(path("5")));
    EXPECT_EQ(readFile("8"), std::string(99, 'x'));
}

// A hand-edited slot may hold any number for the disintegrator: every value but 0 counts as
// mounted for the spread menu, though only 1 shows the menu line.
class LoadedDisintegrator : public SlotDialogTest,
                            public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(LoadedDisintegrator, OpensTheSpreadMenuUnlessItIsZero) {
    const std::int16_t mounted = GetParam();
    writeFile("2", slotText(record({1, 500, 20, 250, 250, 4, 10, 0, 0, 0, 0, 0, mounted, 30, 1})));
    openLoadDialog();
    keys_.addOn(27, 24, kLoadPrompt, {"2"});
    keys_.addOn(21, 32, kSaveEntry, {"3"});
    keys_.add({}, "spread");
    keys_.add({"3"});
    play(Screen::MainMenu);
    const bool opens = mounted != 0;
    EXPECT_EQ(textAt(keys_.snapshots.at("spread"), 17, 28, 25),
              std::string(opens ? "1 - Высокий разброс дроби"_cp : "1 - Выполнять задание... "_cp));
    EXPECT_EQ(game_.pilot.spreadMode, opens ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(, LoadedDisintegrator, ::testing::Values(1, 2, -1, 0),
                         PrintedCaseName("disintegrator"));

// ---- A save that fails --------------------------------------------------------------------------

// Sets or clears the immutable flag, which stops root as well as everyone else.
void setImmutable(const std::filesystem::path& p, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
}

// The scratch directory made read-only for as long as it lives: by its permission bits, and
// for root (whom those do not stop) by the immutable flag where the file system has one.
struct ReadOnlyDirectory {
    std::filesystem::path dir;
    bool works = false;
    explicit ReadOnlyDirectory(std::filesystem::path d) : dir(std::move(d)) {
        std::filesystem::permissions(dir,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
        if (::geteuid() == 0) setImmutable(dir, true);
        const auto probe = dir / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        works = fd < 0;
        if (fd >= 0) ::close(fd), ::unlink(probe.c_str());
    }
    ~ReadOnlyDirectory() {
        setImmutable(dir, false);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
};

struct FailureCase {
    const char* what;
    // Makes the next save into slot "3" of `dir` fail; hands back a guard that undoes it (or
    // none), or nothing when this machine offers no way to make it fail.
    std::function<std::optional<std::shared_ptr<void>>(const std::filesystem::path& dir,
                                                       FileChannels& files)>
        arrange;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }
};

class FailedSave : public SlotDialogTest, public ::testing::WithParamInterface<FailureCase> {};

// The slot keeps the game saved there before, nothing is left beside it, the player is told,
// and the campaign goes on.
TEST_P(FailedSave, KeepsTheOldSlotAndTellsThePlayer) {
    const std::string old = slotText(record(kDistinct));
    writeFile("3", old);
    const std::optional<std::shared_ptr<void>> undo = GetParam().arrange(dir_, services_.files());
    if (!undo) GTEST_SKIP() << "no way to make a directory read-only here";
    const bool slotIsFile = std::filesystem::is_regular_file(path("3"));
    const auto before = listing();
    EXPECT_EQ(saveFromHq({"3"}, Screen::Hq),
              (std::vector<Screen>{Screen::Hq, Screen::ShowHq, Screen::Shop}));
    EXPECT_EQ(after(27, 20, 46), kNotSaved);
    EXPECT_EQ(kNotSaved.size(), 46u);
    EXPECT_EQ(listing(), before) << "a temporary file was left";
    if (slotIsFile) {
        EXPECT_EQ(readFile("3"), old);
    }
    EXPECT_EQ(fieldsOf(game_.pilot), fieldsOf(kNewCampaign));
}

using Arranged = std::optional<std::shared_ptr<void>>;

INSTANTIATE_TEST_SUITE_P(
    , FailedSave,
    ::testing::Values(FailureCase{"read_only_directory",
                                  [](const std::filesystem::path& dir, FileChannels&) -> Arranged {
                                      auto guard = std::make_shared<ReadOnlyDirectory>(dir);
                                      if (!guard->works) return std::nullopt;
                                      return guard;
                                  }},
                      FailureCase{"slot_name_is_a_directory",
                                  [](const std::filesystem::path& dir, FileChannels&) -> Arranged {
                                      std::filesystem::remove(dir / "3");
                                      std::filesystem::create_directory(dir / "3");
                                      std::ofstream(dir / "3" / "kept") << "x";
                                      return std::shared_ptr<void>();
                                  }},
                      FailureCase{
                          "disk_fills_during_the_write",
                          [](const std::filesystem::path&, FileChannels& files) -> Arranged {
                              files.failRewritesAfter(100);
                              return std::shared_ptr<void>();
                          }}),
    PrintedCaseName());

// A slot saved before the first battle keeps its own money and armament through the HQ; the
// title menu then drops it, and a new game starts from the new-campaign values.
TEST_F(SlotDialogTest, LoadedCampaignLastsUntilTheMenu) {
    const Fields saved = {0, 777, 45, 120, 300, 6, 55, 1, 1, 9, 1, 4, 1, 20, 1};
    writeFile("1", slotText(record(saved)));
    openLoadDialog();
    keys_.addOn(27, 24, kLoadPrompt, {"1"});
    keys_.addOn(21, 32, kSaveEntry, {kEscapeKey}, "loaded");
    keys_.addOn(8, 33, "Н а ч а т ь   и г р у"_cp, {kEnterKey});
    keys_.addOn(29, 16, "ENTER"_cp, {kSpaceKey});
    keys_.addOn(21, 32, kSaveEntry, {}, "new");
    EXPECT_EQ(play(Screen::MainMenu),
              (std::vector<Screen>{Screen::MainMenu, Screen::Hq, Screen::ShowHq, Screen::MainMenu,
                                   Screen::Intro, Screen::Hq, Screen::ShowHq}));
    EXPECT_EQ(textAt(keys_.snapshots.at("loaded"), 29, 5, 5), " 777 ");
    EXPECT_EQ(textAt(keys_.snapshots.at("new"), 29, 5, 6), " 2000 ");
    // spreadMode alone is no part of the new-campaign values.
    EXPECT_EQ(fieldsOf(game_.pilot), (Fields{0, 2000, 90, 250, 250, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(game_.loadedFromSlot, 0);
}

}  // namespace
}  // namespace korv::test
