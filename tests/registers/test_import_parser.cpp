/*
 * Tests the import parser line by line and end to end. describe and describeAll turn the steps
 * that parseImportLines yields into one comparable string, so each table row can state in text
 * what a single line produces. Further tests check three things: that steps keep file order and
 * that applying them in turn lets later lines overwrite earlier ones; that a program file
 * generated for each chip code 1 to 6 imports back into exactly the slots it carries; and that
 * splitLines accepts CRLF, LF and lone CR line ends.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "registers/core/import_parser.h"
#include "registers/core/program_file.h"
#include "test_images.h"

namespace quor::registers {
namespace {

// One step as text, so tables of lines can state what each line yields.
std::string describe(const ImportStep& step) {
    // Stays empty for a step of none of the three kinds, so such a step would show as an empty
    // entry.
    std::string text;
    auto appendValues = [&text](const std::vector<std::uint8_t>& values) {
        // Each value gets a leading space and two hex digits from hexByte; the tables show these
        // digits in upper case even when the line had lower-case ones.
        for (std::uint8_t v : values) text += " " + hexByte(v);
    };
    if (const auto* t = std::get_if<ThresholdsStep>(&step)) {
        text = "thresholds";
        appendValues(t->values);
        // The model suffix appears only when the step carries a chip code. Project-identifier
        // lines carry none, which is what separates "thresholds 01 ..." from "... model 4" in the
        // tables.
        if (t->chipCode) text += " model " + std::to_string(*t->chipCode);
    } else if (const auto* d = std::get_if<RegisterDataStep>(&step)) {
        text = "data";
        appendValues(d->values);
    } else if (const auto* b = std::get_if<BusAddressStep>(&step)) {
        text = "bus " + hexByte(b->busAddress);
    }
    return text;
}

// Joins steps with " | " in parser order. A line that yields no step adds nothing, so an empty
// string means no step at all, the "" in the tables.
std::string describeAll(const std::vector<std::string>& lines) {
    std::string text;
    for (const ImportStep& step : parseImportLines(lines)) {
        text += (text.empty() ? "" : " | ") + describe(step);
    }
    return text;
}

TEST(ImportParser, EachLineYieldsWhatItsRuleSays) {
    const struct {
        const char* why;
        const char* line;
        const char* yields;  // "" = nothing
    } rows[] = {
        // Sensitivity arrays.
        {"project identifier", "VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};",
         "thresholds 01 02 03 04 05 06 07 08"},
        {"program identifier names the model",
         "QuorTR5BArrySensing[12]={0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0xFF};",
         "thresholds 00 01 02 03 04 05 06 07 08 09 0A FF model 4"},
        {"identifier's model wins over the count",
         "QuorTK4BArrySensing[8]={0x10,0x11,0x12,0x13,0x14,0x15,0x16,0x17};",
         "thresholds 10 11 12 13 14 15 16 17 model 6"},
        {"lower-case hex digits",
         "QuorTK3AArrySensing[8]={0xab,0xcd,0xef,0x0a,0x0b,0x0c,0x0d,0x0e};",
         "thresholds AB CD EF 0A 0B 0C 0D 0E model 1"},
        {"non-hex digits count as -1 and the byte wraps",
         "VuveZaruzArrySensing[8]={0xG4,0x4Z,0xzz,0x04,0x04,0x04,0x04,0x04};",
         "thresholds F4 3F EF 04 04 04 04 04"},
        {"a single-digit value shifts every later value",
         "VuveZaruzArrySensing[8]={0x01,0x2,0x03,0x04,0x05,0x06,0x07,0x08};",
         "thresholds 01 1F 2F 3F 4F 5F 6F 7F"},
        {"only the positions count, not the closing",
         "VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08",
         "thresholds 01 02 03 04 05 06 07 08"},
        {"one character short of the last value",
         "VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x0", ""},
        {"sixteen announced, eight present",
         "VuveZaruzArrySensing[16]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"count never written",
         "VuveZaruzArrySensing[9]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09};", ""},
        {"three-digit count",
         "VuveZaruzArrySensing[108]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"no count", "VuveZaruzArrySensing[]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"no '='", "VuveZaruzArrySensing[8]{0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"line ends after the bracket", "VuveZaruzArrySensing[", ""},
        {"line ends in the count", "QuorTK3BArrySensing[1", ""},
        // A K3A project file's "@": read past on the project file's own array lines only.
        {"'@' in front of a project line",
         "@VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};",
         "thresholds 01 02 03 04 05 06 07 08"},
        {"'@' in front of a K data array",
         "@VuveZaruzRegDat[14]={0x02,0x11,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,0x00,"
         "0x0c};",
         "data 02 11 20 00 FF 00 08 02 02 10 10 04 00 0C"},
        {"'@' in front of the address array",
         "@VuveZaruzRegAdd[14]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,0x28,0x29,0x2a,0x2b,0x2c,"
         "0x2d};",
         ""},
        {"'@' with a short line keeps the length rule",
         "@VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x0", ""},
        {"'@' in front of a program file's line",
         "@QuorTK3AArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"two '@'", "@@VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"'@' after a space",
         " @VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"'@' in front of a comment",
         "@//VuveZaruzArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"comment", "//QuorTK3AArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"unknown model", "QuorTK9AArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"space before the bracket",
         "VuveZaruzArrySensing [8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};", ""},
        {"key line has no bracket", "K0Sensing=04H", ""},
        {"empty line", "", ""},
        // Register arrays.
        {"address array", "VuveZaruzRegAdd[8]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27};", ""},
        {"K data array",
         "VuveZaruzRegDat[14]={0x02,0x11,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,0x00,"
         "0x0c};",
         "data 02 11 20 00 FF 00 08 02 02 10 10 04 00 0C"},
        {"R5 data array", "VuveZaruzRegDat[8]={0x11,0x02,0x20,0x00,0x08,0x02,0x02,0x10};",
         "data 11 02 20 00 08 02 02 10"},
        {"data count of a sensitivity array",
         "VuveZaruzRegDat[12]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C};", ""},
        {"fourteen announced, two present", "VuveZaruzRegDat[14]={0x01,0x02};", ""},
        {"data without '='", "VuveZaruzRegDat[8]{0x11,0x02,0x20,0x00,0x08,0x02,0x02,0x10};", ""},
        // Bus address.
        {"56H address", "#define   PartAdd          0xac     //[]", "bus AC"},
        {"57H address", "#define   PartAdd          0xae     //[]", "bus AE"},
        {"any other address", "#define   PartAdd          0xaf     //[]", ""},
        {"upper-case digit", "#define   PartAdd          0xAE     //[]", ""},
        {"no bracket, so not considered", "#define   PartAdd          0xae", ""},
        {"too short for column 31", "#define   PartAdd  [", ""},
        {"other define", "#define   READ_SDA_STATUS  XXX //[]", ""},
    };
    // Each row is parsed on its own, so one row's result cannot leak into the next; SCOPED_TRACE
    // names the rule of a failing row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(describeAll({row.line}), row.yields) << row.line;
    }
}

TEST(ImportParser, StepsFollowFileOrderAndLaterLinesWin) {
    const std::vector<std::string> lines{
        "VuveZaruzRegDat[8]={0x11,0x02,0x20,0x08,0x09,0x0A,0x0B,0x0C};",
        "QuorTK3AArrySensing[8]={0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01};",
        "#define   PartAdd          0xae     //[]",
        "QuorTR5AArrySensing[8]={0x02,0x02,0x02,0x02,0x02,0x02,0x02,0x02};",
    };
    // The data line comes first in the file and so comes first among the steps: the parser keeps
    // file order rather than grouping steps by kind.
    EXPECT_EQ(
        describeAll(lines),
        "data 11 02 20 08 09 0A 0B 0C | thresholds 01 01 01 01 01 01 01 01 model 1 | bus AE | "
        "thresholds 02 02 02 02 02 02 02 02 model 3");

    // Zero image, code 0 and bus 0xAC as a baseline, so every change seen afterwards came from a
    // step.
    RegisterImage image{};
    std::uint8_t chipCode = 0;
    std::uint8_t busAddress = 0xAC;
    // Steps are applied in file order, so the R5A thresholds (model 3) overwrite the K3A ones:
    // slot 0 ends at 0x02 and chipCode at 3, not 1.
    for (const ImportStep& step : parseImportLines(lines)) {
        applyImportStep(step, image, chipCode, busAddress);
    }
    EXPECT_EQ(image[0], 0x02);
    EXPECT_EQ(image[7], 0x02);
    // The eight-value data array uses the R5 layout, which fills slots 16, 17 and 18, then 21
    // onward, leaving 19 and 20 alone.
    EXPECT_EQ(image[16], 0x11);
    EXPECT_EQ(image[21], 0x08);  // fourth R5 value goes to slot 21
    EXPECT_EQ(image[19], 0x00);  // slots the R5 array skips stay as they were
    EXPECT_EQ(chipCode, 3);
    EXPECT_EQ(busAddress, 0xAE);
}

// Generating a model's program file and importing it gives back everything the file carries:
// the model's thresholds, its family's register slots, the model and (K family) the bus address.
TEST(ImportParser, ProgramFileRoundTripForEveryModel) {
    // Every slot holds a different value, so a value restored into the wrong slot cannot match.
    const RegisterImage original = testdata::distinctImage();
    // Six chip codes times two bus addresses gives twelve round trips.
    for (int chipCode = 1; chipCode <= 6; ++chipCode) {
        for (std::uint8_t busAddress : {std::uint8_t{0xAC}, std::uint8_t{0xAE}}) {
            SCOPED_TRACE("chip code " + std::to_string(chipCode) + ", bus " + hexByte(busAddress));
            // The result is dereferenced unchecked, which relies on codes 1 to 6 all being known
            // models.
            const ChipModel& model = *findChipModel(chipCode);
            const std::string bytes =
                joinLinesCrLf(programFileLines(chipCode, busAddress, original));

            // Filling with the complement of the original makes every slot differ from its
            // original value. An untouched slot keeps the complement, and a restored slot shows
            // the original.
            RegisterImage image;
            for (std::size_t slot = 0; slot < image.size(); ++slot) {
                image[slot] = static_cast<std::uint8_t>(~original[slot]);
            }
            // 0x00 is neither tested address, so an R5 file that leaves the address alone shows up
            // as 0x00.
            std::uint8_t importedCode = 0;
            std::uint8_t importedBus = 0x00;
            const auto steps = parseImportLines(splitLines(bytes));
            for (const ImportStep& step : steps) {
                applyImportStep(step, image, importedCode, importedBus);
            }

            // K files yield three steps: thresholds, register data and bus address. R5 files have
            // no PartAdd line and yield two.
            const bool kFamily = model.family == ChipFamily::k;
            ASSERT_EQ(steps.size(), kFamily ? 3u : 2u);
            EXPECT_EQ(importedCode, chipCode);
            // R5 files carry no bus address line: the address is left as it was.
            EXPECT_EQ(importedBus, kFamily ? busAddress : 0x00);

            // Marks the slots the file must restore: the model's first keyCount threshold slots
            // plus its family's register data slots. Every other slot must still hold the
            // complement.
            std::vector<bool> restored(image.size(), false);
            for (int key = 0; key < model.keyCount; ++key) {
                restored[static_cast<std::size_t>(key)] = true;
            }
            for (int slot : registerDataSlots(model.family)) {
                restored[static_cast<std::size_t>(slot)] = true;
            }
            // Checking every slot, not just the restored ones, catches an import that writes
            // outside the model's slots.
            for (std::size_t slot = 0; slot < image.size(); ++slot) {
                const std::uint8_t expected =
                    restored[slot] ? original[slot] : static_cast<std::uint8_t>(~original[slot]);
                EXPECT_EQ(image[slot], expected) << "slot " << slot;
            }
        }
    }
}

// These rows pin down the rules. A trailing line end adds no empty line ("a\r\nb\r\n" gives two
// lines), and "\r\n" counts as one end. "\n\r\n" and "\r\r" each leave an empty line between. ""
// gives no lines, but "\n" gives one empty line.
TEST(ImportParser, SplitLinesAcceptsEveryLineEnd) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* bytes;
        Lines lines;
    } rows[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const auto& row : rows) {
        // PrintToString shows control characters escaped, so a failing row's bytes stay readable.
        SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
        EXPECT_EQ(splitLines(row.bytes), row.lines);
    }
}

}  // namespace
}  // namespace quor::registers
