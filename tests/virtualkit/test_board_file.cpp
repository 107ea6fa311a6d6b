// The board file: what it accepts and how given figures overlay the default panel, one line
// naming the field for every kind of mistake, and reading it from disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "virtualkit/board_file.h"

namespace quor::virtualkit {
namespace {

using Finger = BoardDescription::Finger;

// Indexes the board's key array by slot number; k must lie in 0 to keySlots - 1, since plain
// operator[] is used and nothing checks the range.
const KeyFigures& keyOf(const BoardDescription& board, int k) {
    return board.keys[static_cast<std::size_t>(k)];
}

// Every slot must round-trip through channelName and channelIndex. Names are K, a row digit and a
// column digit from 0 to 7, so slot 8 is K10 and slot 15 is K17. Column 8, row 2, lower case,
// wrong width, an empty name and a sign all fail to map to a slot.
TEST(BoardKeyNames, EveryKeyHasTheToolsChannelNameAndNothingElseIsAKey) {
    for (int k = 0; k < keySlots; ++k) {
        const std::string name = channelName(k);
        EXPECT_EQ(channelIndex(name), k) << name;
    }
    EXPECT_EQ(channelName(0), "K00");
    EXPECT_EQ(channelName(7), "K07");
    EXPECT_EQ(channelName(8), "K10");
    EXPECT_EQ(channelName(15), "K17");
    for (const char* name : {"K08", "K18", "K20", "k00", "K0", "K000", "", "X00", "K-1"})
        EXPECT_FALSE(channelIndex(name)) << name;
}

// One good board text, a label for SCOPED_TRACE, and a check run on the parsed board.
struct Accepted {
    const char* name;
    const char* text;
    std::function<void(const BoardDescription&)> check;
};

// Each case must parse with an empty error; its check then compares fields against panel, the
// default board taken once, to show which figures the file overlaid.
TEST(BoardFile, AcceptsGoodFilesAndOverlaysTheDefaultPanel) {
    const BoardDescription panel = defaultBoard();
    const Accepted cases[] = {
        {"empty object: default pads, nobody touches", "{}",
         [&](const BoardDescription& b) {
             // With neither presses nor press_each in the file, the finger stays nobody and every
             // key keeps all of the default panel's figures.
             EXPECT_EQ(b.finger, Finger::nobody);
             for (int k = 0; k < keySlots; ++k) {
                 EXPECT_EQ(keyOf(b, k).idle, keyOf(panel, k).idle);
                 EXPECT_EQ(keyOf(b, k).signal, keyOf(panel, k).signal);
                 EXPECT_EQ(keyOf(b, k).padPf, keyOf(panel, k).padPf);
                 EXPECT_EQ(keyOf(b, k).coupling, keyOf(panel, k).coupling);
             }
         }},
        {"partial key keeps its other figures", R"({"keys": {"K02": {"idle": 9}}})",
         [&](const BoardDescription& b) {
             // Only idle is replaced on K02; its other figures and the untouched neighbour K03
             // keep the panel's values.
             EXPECT_EQ(keyOf(b, 2).idle, 9);
             EXPECT_EQ(keyOf(b, 2).noisePp, keyOf(panel, 2).noisePp);
             EXPECT_EQ(keyOf(b, 2).signal, keyOf(panel, 2).signal);
             EXPECT_EQ(keyOf(b, 2).padPf, keyOf(panel, 2).padPf);
             EXPECT_EQ(keyOf(b, 2).coupling, keyOf(panel, 2).coupling);
             EXPECT_EQ(keyOf(b, 3).idle, keyOf(panel, 3).idle);
         }},
        {"every field of a key, second row name",
         R"({"keys": {"K13": {"idle": 6, "noise_pp": 3, "signal": 90, "pad_pf": 12.5,
                               "coupling": {"K12": 0.2, "K00": 1}}}})",
         [](const BoardDescription& b) {
             // K13 is row 1, column 3, so slot 8 + 3 = 11; K12 maps to coupling index 10 and K00
             // to index 0, while index 12 (K14) drops to 0.
             const KeyFigures& k = keyOf(b, 11);
             EXPECT_EQ(k.idle, 6);
             EXPECT_EQ(k.noisePp, 3);
             EXPECT_EQ(k.signal, 90);
             EXPECT_EQ(k.padPf, 12.5);
             EXPECT_EQ(k.coupling[10], 0.2);
             EXPECT_EQ(k.coupling[0], 1.0);
             EXPECT_EQ(k.coupling[12], 0.0) << "a given coupling replaces the default leak";
             EXPECT_EQ(k.fault, PadFault::none);
         }},
        {"unknown fields are ignored everywhere",
         R"({"version": 3, "maker": {"x": [1]},
             "keys": {"K00": {"idle": 4, "colour": "red"}},
             "presses": [{"key": "K00", "at": 1, "for": 2, "finger": "thumb"}]})",
         [](const BoardDescription& b) {
             // Unknown top-level, per-key and per-press fields are skipped; a presses list alone
             // is enough to switch the finger to script.
             EXPECT_EQ(keyOf(b, 0).idle, 4);
             ASSERT_EQ(b.presses.size(), 1u);
             EXPECT_EQ(b.finger, Finger::script);
         }},
        {"faults, with the pads they call for",
         R"({"keys": {"K03": {"fault": "open"}, "K05": {"fault": "short"},
                      "K06": {"idle": 40, "fault": "stuck_touch"}}})",
         [&](const BoardDescription& b) {
             // An open pad with no pad_pf gets a value in (0, 0.3]; a short gets at least ten
             // times every other pad, skipping K03 (open) and K05 itself; stuck_touch keeps the
             // panel's capacitance while the file's idle of 40 still applies.
             EXPECT_EQ(keyOf(b, 3).fault, PadFault::open);
             EXPECT_LE(keyOf(b, 3).padPf, 0.3);
             EXPECT_GT(keyOf(b, 3).padPf, 0.0);
             EXPECT_EQ(keyOf(b, 5).fault, PadFault::shorted);
             for (int k = 0; k < keySlots; ++k) {
                 if (k != 3 && k != 5) {
                     EXPECT_GE(keyOf(b, 5).padPf, 10 * keyOf(b, k).padPf) << k;
                 }
             }
             EXPECT_EQ(keyOf(b, 6).fault, PadFault::stuckTouch);
             EXPECT_EQ(keyOf(b, 6).padPf, keyOf(panel, 6).padPf);
             EXPECT_EQ(keyOf(b, 6).idle, 40);
         }},
        {"a short on a panel without a sound pad",
         R"({"keys": {"K00": {"fault": "short"}, "K01": {"fault": "open"}, "K02": {"fault": "short"},
                      "K03": {"fault": "open"}, "K04": {"fault": "open"}, "K05": {"fault": "open"},
                      "K06": {"fault": "open"}, "K07": {"fault": "open"}, "K10": {"fault": "open"},
                      "K11": {"fault": "open"}, "K12": {"fault": "open"}, "K13": {"fault": "open"},
                      "K14": {"fault": "open"}, "K15": {"fault": "open"}, "K16": {"fault": "open"},
                      "K17": {"fault": "open"}}})",
         [](const BoardDescription& b) {
             // Here every key but K00 and K02 is open, so no sound pad remains to measure against;
             // each short must still reach at least 100 pF.
             EXPECT_GE(keyOf(b, 0).padPf, 100.0);
             EXPECT_GE(keyOf(b, 2).padPf, 100.0);
         }},
        {"open and short with their own capacitance",
         R"({"keys": {"K03": {"fault": "open", "pad_pf": 0.05},
                      "K05": {"fault": "short", "pad_pf": 900}}})",
         [](const BoardDescription& b) {
             // A pad_pf given with a fault is kept as written, provided it fits that fault's limit
             // (0.3 at most for open, ten times the highest sound pad for short).
             EXPECT_EQ(keyOf(b, 3).padPf, 0.05);
             EXPECT_EQ(keyOf(b, 5).padPf, 900);
         }},
        {"press script in order",
         R"({"presses": [{"key": "K00", "at": 5.0, "for": 2.0}, {"key": "K17", "at": 0, "for": 0.1}]})",
         [](const BoardDescription& b) {
             // Presses stay in file order rather than being sorted by "at"; "for" becomes
             // duration, and K17 maps to slot 15.
             EXPECT_EQ(b.finger, Finger::script);
             ASSERT_EQ(b.presses.size(), 2u);
             EXPECT_EQ(b.presses[0].key, 0);
             EXPECT_EQ(b.presses[0].at, 5.0);
             EXPECT_EQ(b.presses[0].duration, 2.0);
             EXPECT_EQ(b.presses[1].key, 15);
         }},
        {"empty press script: nobody touches", R"({"presses": []})",
         [](const BoardDescription& b) {
             // An empty presses list still sets the script finger; with nothing in the script, no
             // key is ever pressed.
             EXPECT_EQ(b.finger, Finger::script);
             EXPECT_TRUE(b.presses.empty());
         }},
        {"each key in turn", R"({"press_each": {"idle": 5.0, "press": 2.0, "gap": 0}})",
         [](const BoardDescription& b) {
             // press_each selects the eachOnce finger; a gap of 0 is accepted, unlike press, which
             // must be above 0.
             EXPECT_EQ(b.finger, Finger::eachOnce);
             EXPECT_EQ(b.pressEach.idle, 5.0);
             EXPECT_EQ(b.pressEach.press, 2.0);
             EXPECT_EQ(b.pressEach.gap, 0.0);
         }},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardResult result = parseBoard(c.text);
        // ASSERT leaves the whole test at the first case that fails to parse, so later cases go
        // unchecked until it is fixed.
        ASSERT_TRUE(result.board) << result.error;
        EXPECT_TRUE(result.error.empty());
        c.check(*result.board);
    }
}

// A bad board text and the exact single error line it must produce, compared whole.
struct Rejected {
    const char* text;
    const char* message;  // the whole line
};

// Each error starts with the dotted path to the field, with list indexes in brackets counting from
// 0. Control characters in a key name are shown as \x and two hex digits, and an over-long name is
// cut and ended with "...". A wrong type gets the same message as an out-of-range value, as "6"
// and 2.5 show. JSON positions are 1-based and point at the first bad character: `{"keys": {` is
// 10 characters, so column 11; `{"keys": {}} 7` puts the trailing 7 at column 14.
TEST(BoardFile, EveryMistakeIsOneLineNamingItsField) {
    const Rejected cases[] = {
        {R"({"keys": {"K03": {"noise_pp": 200}}})",
         "keys.K03.noise_pp: must be a whole number from 0 to 199"},
        {R"({"keys": {"K03": {"noise_pp": 2.5}}})",
         "keys.K03.noise_pp: must be a whole number from 0 to 199"},
        {R"({"keys": {"K19": {}}})", "keys.K19: no such key"},
        {R"({"keys": {"K08": {"idle": 1}}})", "keys.K08: no such key"},
        {R"({"keys": {"K0\n0\u0001": {}}})", "keys.K0\\x0a0\\x01: no such key"},
        {R"({"keys": {"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK": {}}})",
         "keys.KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK...: no such key"},
        {R"({"keys": {"K00": {"idle": -1}}})", "keys.K00.idle: must be from 0 to 65535"},
        {R"({"keys": {"K00": {"idle": "6"}}})", "keys.K00.idle: must be from 0 to 65535"},
        {R"({"keys": {"K00": {"signal": 70000}}})", "keys.K00.signal: must be from 0 to 65535"},
        {R"({"keys": {"K00": {"pad_pf": 0}}})", "keys.K00.pad_pf: must be above 0"},
        {R"({"keys": {"K00": {"pad_pf": 1e9}}})", "keys.K00.pad_pf: must be from 0 to 10000"},
        {R"({"keys": {"K00": {"coupling": {"K19": 0.1}}}})", "keys.K00.coupling.K19: no such key"},
        {R"({"keys": {"K00": {"coupling": {"K00": 0.1}}}})",
         "keys.K00.coupling.K00: a key does not couple into itself"},
        {R"({"keys": {"K00": {"coupling": {"K01": 1.5}}}})",
         "keys.K00.coupling.K01: must be from 0 to 1"},
        {R"({"keys": {"K00": {"coupling": [0.1]}}})", "keys.K00.coupling: must be an object"},
        {R"({"keys": {"K03": {"fault": "melted"}}})",
         "keys.K03.fault: must be open, short or stuck_touch"},
        {R"({"keys": {"K03": {"fault": 1}}})",
         "keys.K03.fault: must be open, short or stuck_touch"},
        {R"({"keys": {"K03": {"fault": "open", "pad_pf": 5}}})",
         "keys.K03.pad_pf: an open pad must be at most 0.3"},
        {R"({"keys": {"K05": {"fault": "short", "pad_pf": 100}}})",
         "keys.K05.pad_pf: a shorted pad must be at least 10 times the highest sound pad (156)"},
        {R"({"keys": [1, 2]})", "keys: must be an object"},
        {R"({"keys": {"K00": 5}})", "keys.K00: must be an object"},
        {R"({"presses": {"key": "K00"}})", "presses: must be a list"},
        {R"({"presses": [7]})", "presses[0]: must be an object"},
        {R"({"presses": [{"key": "K00", "at": 1, "for": 1}, {"key": "K01", "at": 2, "for": 0}]})",
         "presses[1].for: must be above 0"},
        {R"({"presses": [{"key": "K20", "at": 1, "for": 1}]})", "presses[0].key: no such key"},
        {R"({"presses": [{"key": 3, "at": 1, "for": 1}]})",
         "presses[0].key: must be a key name such as K00"},
        {R"({"presses": [{"key": "K00", "for": 1}]})", "presses[0].at: missing"},
        {R"({"presses": [{"key": "K00", "at": -1, "for": 1}]})",
         "presses[0].at: must be from 0 to 1e+06"},
        {R"({"presses": [], "press_each": {"idle": 1, "press": 1, "gap": 1}})",
         "press_each: cannot be given together with presses"},
        {R"({"press_each": {"idle": 1, "press": 0, "gap": 1}})",
         "press_each.press: must be above 0"},
        {R"({"press_each": {"idle": 1, "press": 1}})", "press_each.gap: missing"},
        {R"({"press_each": 3})", "press_each: must be an object"},
        {"[1, 2]", "not a board: the file must hold one JSON object"},
        {"", "not JSON: syntax error at line 1, column 1"},
        {R"({"keys": {)", "not JSON: syntax error at line 1, column 11"},
        {"{\n  \"keys\": x\n}", "not JSON: syntax error at line 2, column 11"},
        {"{\"keys\": {}} 7", "not JSON: syntax error at line 1, column 14"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.text);
        // EXPECT rather than ASSERT lets every case run and report, even after one fails.
        const BoardResult result = parseBoard(c.text);
        EXPECT_FALSE(result.board);
        EXPECT_EQ(result.error, c.message);
    }
}

// A 100000-deep array under the unknown field "extra" must be accepted as ignored, while 100000
// unclosed brackets must be rejected; either way, the parse must return instead of crashing.
TEST(BoardFile, DeepNestingIsRefusedOrIgnoredWithoutCrashing) {
    const std::string deep =
        R"({"extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const BoardResult ignored = parseBoard(deep);
    EXPECT_TRUE(ignored.board) << ignored.error;
    const BoardResult broken = parseBoard(std::string(100000, '['));
    EXPECT_FALSE(broken.board);
}

class BoardFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own folder under the system temp directory, named from gtest's random
        // seed and the current test's name.
        folder =
            std::filesystem::temp_directory_path() /
            ("board_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    // remove_all deletes the folder and every file the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path write(const char* name, const std::string& text) {
        const auto path = folder / name;
        // The temporary ofstream closes at the end of this statement, so the whole text is on disk
        // before the path is returned and read.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(BoardFileOnDisk, ReadsThroughTheRegularFileReader) {
    const BoardResult good = readBoardFile(write("good.json", R"({"keys": {"K01": {"idle": 3}}})"));
    ASSERT_TRUE(good.board) << good.error;
    EXPECT_EQ(keyOf(*good.board, 1).idle, 3);

    // A missing file reports the system's plain error text, with no path or prefix.
    const BoardResult missing = readBoardFile(folder / "none.json");
    EXPECT_FALSE(missing.board);
    EXPECT_EQ(missing.error, "No such file or directory");

    const BoardResult aFolder = readBoardFile(folder);
    EXPECT_FALSE(aFolder.board);
    EXPECT_FALSE(aFolder.error.empty());

    // One byte over maxBoardFileBytes must be refused by size, with "larger than" in the message;
    // as whitespace only, the same text would otherwise fail as a JSON syntax error.
    const BoardResult huge =
        readBoardFile(write("huge.json", std::string(maxBoardFileBytes + 1, ' ')));
    EXPECT_FALSE(huge.board);
    EXPECT_NE(huge.error.find("larger than"), std::string::npos) << huge.error;

    // `{"keys": ` is 9 characters, so the stray } sits at column 10, the same position parseBoard
    // reports for this text given directly.
    const BoardResult bad = readBoardFile(write("bad.json", "{\"keys\": }"));
    EXPECT_EQ(bad.error, "not JSON: syntax error at line 1, column 10");
}

TEST(BoardFileExample, TheShippedExamplePanelLoads) {
    // QUOR_BOARDS_DIR is a path supplied at compile time, so this reads the example board kept
    // with the sources.
    const BoardResult result = readBoardFile(QUOR_BOARDS_DIR "/example_panel.json");
    ASSERT_TRUE(result.board) << result.error;
    const BoardDescription& b = *result.board;
    EXPECT_EQ(b.finger, Finger::eachOnce);
    int open = 0;
    int coupled = 0;
    for (const KeyFigures& k : b.keys) {
        // The bool adds 0 or 1; the example must hold exactly one open pad, within the 0.3 limit,
        // and at least one nonzero coupling.
        open += k.fault == PadFault::open;
        for (double c : k.coupling) coupled += c > 0;
        if (k.fault == PadFault::open) {
            EXPECT_LE(k.padPf, 0.3);
        }
    }
    EXPECT_EQ(open, 1);
    EXPECT_GT(coupled, 0);
}

}  // namespace
}  // namespace quor::virtualkit
