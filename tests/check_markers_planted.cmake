# Runs check_markers.cmake on small planted trees, so that the check itself is tested: each
# tree with a bad marker must fail with its message, and the tree whose markers are all good
# must pass (a check that fails on everything would pass the bad trees too).
#   -DCHECKER=<check_markers.cmake> -DWORK_DIR=<scratch directory>
cmake_minimum_required(VERSION 3.25)

# The tests every planted tree holds: a TEST, a TEST_F, a TEST_P whose fixture is named, and a
# TYPED_TEST, which does not count as a TEST.
set(planted_tests [=[
#include <gtest/gtest.h>
TEST(Hull, FallsBelowZero) {}
TEST_F(Panel,
       ShowsTheSign) {}
TEST_P(SlotFaults, KeepTheOldSlot) {}
INSTANTIATE_TEST_SUITE_P(Disks, SlotFaults, ::testing::Values(1));
TYPED_TEST(Typed, NotATest) {}
]=])

set(failures "")

# Plants `source` as src/game.cpp beside the tests, runs the check, and records a failure
# unless its output matches `expected` (a regex), or, with expected "", unless it passes.
function(plant name source expected)
    set(root ${WORK_DIR}/${name})
    file(REMOVE_RECURSE ${root})
    file(WRITE ${root}/src/game.cpp "${source}")
    file(WRITE ${root}/tests/game_test.cpp "${planted_tests}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECKER}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    if(expected STREQUAL "")
        if(NOT status EQUAL 0)
            list(APPEND failures "${name}: good markers were refused:\n${said}")
        endif()
    elseif(status EQUAL 0)
        list(APPEND failures "${name}: a bad marker passed")
    elseif(NOT said MATCHES "${expected}")
        list(APPEND failures "${name}: failed, but not with \"${expected}\":\n${said}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Every form the check accepts: a name on a later line of the paragraph, several names, a
# TEST_P by its fixture, a second marker right below, and the words in prose without a colon.
plant(good [=[
// Kept: the hull may fall below 0, and the panel shows its sign
// (tests: Hull.FallsBelowZero,
// Panel.ShowsTheSign).
// Mend: a failed save keeps the old slot (test: SlotFaults.KeepTheOldSlot).
int hull = -3;  // what is Kept here needs no marker
]=] "")

plant(names_no_test [=[
// Kept: the hull may fall below 0.
int hull = -3;
]=] "game.cpp:1: names no test")

plant(names_a_missing_test [=[
// Mend: a failed save keeps the old slot
// (test: SlotFaults.KeepsNothing).
int slot = 3;
]=] "game.cpp:1: names SlotFaults.KeepsNothing, which no TEST")

plant(names_an_instance [=[
// Mend: a failed save keeps the old slot (test: Disks/SlotFaults.KeepTheOldSlot).
int slot = 3;
]=] "is not a Suite.Name")

plant(names_a_typed_test [=[
// Kept: typed tests are not looked for (test: Typed.NotATest).
int typed = 0;
]=] "names Typed.NotATest, which no TEST")

# The old form, a bare name in brackets, does not count.
plant(bare_name [=[
// Kept: the hull may fall below 0 (Hull.FallsBelowZero).
int hull = -3;
]=] "game.cpp:1: names no test")

# A name after a blank comment line belongs to another paragraph.
plant(name_beyond_the_paragraph [=[
// Kept: the hull may fall below 0.
//
// (test: Hull.FallsBelowZero)
int hull = -3;
]=] "game.cpp:1: names no test")

# The second of two markers in one paragraph needs a name of its own.
plant(second_marker_without_a_name [=[
// Kept: the hull may fall below 0 (test: Hull.FallsBelowZero).
// Mend: a failed save keeps the old slot.
int hull = -3;
]=] "game.cpp:2: names no test")

plant(marker_inside_a_line [=[
// The hull. Kept: it may fall below 0 (test: Hull.FallsBelowZero).
int hull = -3;
]=] "game.cpp:1: .*begin")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "The marker check misjudged planted markers:\n${text}")
endif()
