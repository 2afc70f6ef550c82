// The real program, headless, walked through the menu by a script; its text dumps are checked
// at the rows and columns of each screen.

#include <cstdlib>
#include <sstream>

#include "platform/cp866.h"
#include "shell_fixture.h"

namespace korv::test {
namespace {

// Borrows the fixture for its scratch directory and file helpers; the game under test is a
// separate process, not game_.
class MenuScriptTest : public ShellTest {
  protected:
    // The base constructor has already made dir_, and the program is started with that directory
    // as its --dir.
    MenuScriptTest() { copyGameContent(); }

    // The UTF-8 rows of a dump the script wrote.
    std::vector<std::string> dumpRows(std::string_view name) const {
        // A missing dump reads as an empty string and gives no rows, which the row count check
        // then reports.
        std::istringstream in(readFile(name));
        std::vector<std::string> rows;
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        return rows;
    }
    // A UTF-8 row from a 1-based column, counted in characters.
    static std::string from(const std::string& row, int column) {
        // Each pass steps over one lead byte and the continuation bytes (10xxxxxx) behind it. For
        // column 2 of a row starting with "В" (two bytes), i becomes 2. A column past the end
        // gives an empty string, since i stops at the row's size.
        std::size_t i = 0;
        for (int c = 1; c < column && i < row.size(); ++c) do
                ++i;
            while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80);
        return row.substr(i);
    }
    static bool startsWith(const std::string& text, std::string_view prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    }
};

TEST_F(MenuScriptTest, RecordsHelpSettingsAndExit) {
    // The cursor is back on entry 1 at each return to the menu, so the downs count from there: 3
    // reach the records (entry 4), 5 the help, 4 the settings and 6 the exit. The waits give a
    // screen time to appear before it is dumped.
    writeFile("walk.txt",
              "wait 8\n"
              "text menu.txt\n"
              "key Down 3\nkey Enter\nwait 0.5\ntext records.txt\nkey Enter\nwait 0.5\n"
              "key Down 5\nkey Enter\nwait 0.5\ntext help1.txt\nkey Enter\nwait 0.3\n"
              "text help2.txt\nkey Enter\nwait 0.5\n"
              "key Down 4\nkey Enter\nwait 0.3\ntext stars.txt\ntype 2500\nkey Enter\n"
              "wait 0.3\ntext slowdown.txt\ntype 1\nkey Enter\nwait 0.5\n"
              "key Down 6\nkey Enter\nwait 0.5\ntext exit.txt\nwait 3\n");
    // Both output streams go to out.txt, so a failed start can show what the program printed.
    const std::string command = std::string("'") + KORVALIDY_BINARY + "' --dir '" + dir_.string() +
                                "' --script '" + path("walk.txt").string() + "' > '" +
                                path("out.txt").string() + "' 2>&1";
    // Stops here on failure, as the dumps would be missing or incomplete.
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile("out.txt");

    struct Expected {
        const char* dump;
        int row, column;
        std::string_view text;  // UTF-8
    };
    for (const Expected& e : {
             Expected{"menu.txt", 2, 17, "К о р в а л и д ы   V 1.11"},
             Expected{"menu.txt", 8, 33, "Н а ч а т ь   и г р у"},
             Expected{"menu.txt", 20, 39, "В ы х о д"},
             Expected{"records.txt", 1, 23, "П о ч е т н ы е   п р о х о д и м ц ы:"},
             Expected{"records.txt", 3, 18, "А   Т Ы   п о б и л   в с е   р е к о р д ы ?"},
             Expected{"records.txt", 5, 31, "Morvelant:   1212 "},
             Expected{"records.txt", 6, 31, "Brum:        1202 "},
             Expected{"help1.txt", 29, 36, "ENTER!"},
             Expected{"help2.txt", 29, 36, "ENTER!"},
             Expected{"stars.txt", 1, 1,
                      "Введите количество звезд, отображаемых на экране (стандарт. - 700)"},
             Expected{"stars.txt", 2, 1, "Звезд будет: "},
             Expected{"slowdown.txt", 1, 1, "Тормоза (Стандарт:- 1)"},
             Expected{"slowdown.txt", 2, 1, " Если же игра ТОРМОЗИТ то 0)"},
             Expected{"slowdown.txt", 3, 1, "Тормоза: "},
         }) {
        const std::vector<std::string> rows = dumpRows(e.dump);
        // Must be an ASSERT: the next check indexes rows directly and would read out of bounds in
        // a short dump.
        ASSERT_EQ(rows.size(), 30u) << e.dump;
        EXPECT_TRUE(startsWith(from(rows[e.row - 1], e.column), e.text))
            << e.dump << " row " << e.row << ": " << rows[e.row - 1];
    }
    // Both pages carry the same ENTER! line, so the whole dumps are compared to prove that the
    // page turned.
    EXPECT_NE(dumpRows("help1.txt"), dumpRows("help2.txt"));
    EXPECT_NE(dumpRows("exit.txt").at(0).find_first_not_of(' '), std::string::npos);
    // The numbers are those the script typed, 2500 and 1. The file is CP866, unlike the dumps,
    // hence _cp.
    EXPECT_EQ(readFile("setup.ini"),
              std::string("Максимальное кол-во звезд:  2500 \r\nЗадержка:  1 \r\n"_cp));
}

}  // namespace
}  // namespace korv::test
