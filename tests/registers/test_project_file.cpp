/*
 * Checks the project file generator and its import. The expected lines are written out in full for
 * K3A with startImage and for K3B with distinctImage. Only codes 1 and 2 produce content, while 3
 * and 4 still propose a name. Parsing a generated project file yields a thresholds step and a
 * register data step with no chip code: the name=value lines have no "[", and the address array
 * yields nothing.
 */
#include <gtest/gtest.h>

#include "registers/core/import_parser.h"
#include "registers/core/project_file.h"
#include "test_images.h"

namespace quor::registers {
namespace {

using testdata::distinctImage;
using testdata::startImage;

using Lines = std::vector<std::string>;

TEST(ProjectFile, K3AWithStartValues) {
    // K3A lists its eight keys and six named registers as name=value lines, with its three arrays
    // behind "@". The RegAdd line matches K3B's below although the images differ, so it does not
    // come from the image.
    const Lines expected{
        "//QuorK3A Touch chip",
        "//Company: QUORCHIP Microelectronics Co.,Ltd",
        "",
        "//QuorK3A register confige:",
        "K0Sensing=04H",
        "K1Sensing=04H",
        "K2Sensing=04H",
        "K3Sensing=04H",
        "K4Sensing=04H",
        "K5Sensing=04H",
        "K6Sensing=04H",
        "K7Sensing=04H",
        "GSR=02H",
        "MCON=11H",
        "BUR=20H",
        "KDR0=00H",
        "DMR1=10H",
        "DMR2=00H",
        "",
        "@VuveZaruzArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};",
        "@VuveZaruzRegAdd[14]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,0x28,0x29,0x2a,0x2b,0x2c,"
        "0x2d};",
        "@VuveZaruzRegDat[14]={0x02,0x11,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,0x00,"
        "0x00};",
    };
    EXPECT_EQ(projectFileLines(1, startImage()), expected);
}

// distinctImage gives 0x11 * s + 3 truncated to a byte. For example, key 15 is 258, which shows as
// 02H. K3B has no named register lines, and its arrays have no "@".
TEST(ProjectFile, K3BHasSixteenKeysNoRegisterLinesAndPlainArrays) {
    // distinctImage: slot s holds 0x11 * s + 3 (low byte).
    const Lines expected{
        "//QuorK3B Touch chip",
        "//Company: QUORCHIP Microelectronics Co.,Ltd",
        "",
        "//QuorK3B register confige:",
        "K0Sensing=03H",
        "K1Sensing=14H",
        "K2Sensing=25H",
        "K3Sensing=36H",
        "K4Sensing=47H",
        "K5Sensing=58H",
        "K6Sensing=69H",
        "K7Sensing=7AH",
        "K8Sensing=8BH",
        "K9Sensing=9CH",
        "K10Sensing=ADH",
        "K11Sensing=BEH",
        "K12Sensing=CFH",
        "K13Sensing=E0H",
        "K14Sensing=F1H",
        "K15Sensing=02H",
        "",
        "VuveZaruzArrySensing[16]={0x03,0x14,0x25,0x36,0x47,0x58,0x69,0x7A,0x8B,0x9C,0xAD,0xBE,"
        "0xCF,0xE0,0xF1,0x02};",
        "VuveZaruzRegAdd[14]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,0x28,0x29,0x2a,0x2b,0x2c,"
        "0x2d};",
        "VuveZaruzRegDat[14]={0x13,0x24,0x35,0x46,0x57,0x68,0x79,0x8A,0x9B,0xAC,0xBD,0xCE,0xDF,"
        "0xF0};",
    };
    EXPECT_EQ(projectFileLines(2, distinctImage()), expected);
}

TEST(ProjectFile, OnlyK3AAndK3BHaveContentWhileR5ModelsStillProposeAName) {
    const struct {
        int chipCode;
        const char* name;
    } rows[] = {
        {1, "QuorK3A.txt"},
        {2, "QuorK3B.txt"},
        {3, "QuorR5A.txt"},
        {4, "QuorR5B.txt"},
        {5, ""},
        {6, ""},
        {0, ""},
        {7, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chipCode);
        EXPECT_EQ(proposedProjectFileName(row.chipCode), row.name);
        // Only codes 1 and 2 have a layout. Codes 3 and 4 propose a name yet produce no lines.
        const bool hasLayout = row.chipCode == 1 || row.chipCode == 2;
        EXPECT_EQ(projectFileLines(row.chipCode, startImage()).empty(), !hasLayout);
    }
}

// Its array lines stand behind "@"; its key lines (K0Sensing=..., GSR=...) have no "[".
TEST(ProjectFileImport, K3AFileYieldsItsEightThresholdsAndItsRegisters) {
    const RegisterImage image = distinctImage();
    const auto steps = parseImportLines(projectFileLines(1, image));
    // Two steps: the address array and the name=value lines yield nothing.
    ASSERT_EQ(steps.size(), 2u);

    const auto* thresholds = std::get_if<ThresholdsStep>(&steps[0]);
    ASSERT_NE(thresholds, nullptr);
    // Only the first eight slots come back as thresholds. No model comes back, because the array
    // line names no model.
    EXPECT_EQ(thresholds->values, std::vector<std::uint8_t>(image.begin(), image.begin() + 8));
    EXPECT_FALSE(thresholds->chipCode.has_value());

    const auto* data = std::get_if<RegisterDataStep>(&steps[1]);
    ASSERT_NE(data, nullptr);
    // The register data fills slots 16 through the image's end, matching the 14-value array.
    EXPECT_EQ(data->values, std::vector<std::uint8_t>(image.begin() + 16, image.end()));
}

TEST(ProjectFileImport, K3BFileYieldsAllThresholdsAndRegistersButNoModel) {
    const RegisterImage image = distinctImage();
    const auto steps = parseImportLines(projectFileLines(2, image));
    ASSERT_EQ(steps.size(), 2u);

    const auto* thresholds = std::get_if<ThresholdsStep>(&steps[0]);
    ASSERT_NE(thresholds, nullptr);
    // The 16-value array brings back all sixteen key slots, still with no model attached.
    EXPECT_EQ(thresholds->values, std::vector<std::uint8_t>(image.begin(), image.begin() + 16));
    EXPECT_FALSE(thresholds->chipCode.has_value());

    const auto* data = std::get_if<RegisterDataStep>(&steps[1]);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->values, std::vector<std::uint8_t>(image.begin() + 16, image.end()));
}

}  // namespace
}  // namespace quor::registers
