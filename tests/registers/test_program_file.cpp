// Program files byte for byte. The K3A and R5A files in golden/ were written by hand from the
// file format's description; every other model is derived from them by the model's documented
// differences, so a slip in one model's substitution shows up as a byte difference.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "registers/core/program_file.h"
#include "test_images.h"

namespace quor::registers {
namespace {

using testdata::startImage;

// The binary mode keeps the CRLF line ends the comparison depends on. For a missing file the
// EXPECT fails and an empty string comes back, so the comparison that follows fails too.
std::string readGolden(const std::string& name) {
    std::ifstream in(std::string(QUOR_REGISTERS_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The defaults match the golden files: bus 0xAC and startImage, whose thresholds are all 0x04.
std::string generate(int chipCode, std::uint8_t busAddress = 0xAC) {
    return joinLinesCrLf(programFileLines(chipCode, busAddress, startImage()));
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one past each match, so overlapping occurrences count: "aa" appears twice
    // in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not rescanned and cannot loop.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Replaces a part that must occur exactly once, so a derivation cannot silently miss.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    // A count other than one fails the test, but the first occurrence is still replaced, so later
    // checks still run.
    EXPECT_EQ(countOf(text, from), 1) << from;
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// For example, ("K3A", 2) gives "QuorTK3AArrySensing[2]={0x04,0x04};". Every value is 0x04, as in
// startImage's thresholds.
std::string sensitivityArray(const std::string& model, int count) {
    std::string line = "QuorT" + model + "ArrySensing[" + std::to_string(count) + "]={";
    for (int i = 0; i < count; ++i) line += i == 0 ? "0x04" : ",0x04";
    return line + "};";
}

std::string fromK3A(const std::string& model, int keyCount) {
    std::string text = readGolden("QuorK3A.c");
    // The model code appears in the sensitivity array and three driver lines, nowhere else.
    EXPECT_EQ(countOf(text, "K3A"), 4);
    // The 16-key models widen the array and its loop bound. This runs before the rename because
    // sensitivityArray is searched under the K3A spelling.
    if (keyCount == 16) {
        text = replaceOnce(text, sensitivityArray("K3A", 8), sensitivityArray("K3A", 16));
        text = replaceOnce(text, "\r\n  for(i=0;i<8;i++)\r\n", "\r\n  for(i=0;i<16;i++)\r\n");
    }
    return replaceAll(text, "K3A", model);
}

std::string r5bFromR5A() {
    // R5B is derived by five edits. The array widens to 12 keys, and the model is renamed. The
    // read function's definition line then takes the R5Q spelling, and keys 8 to 11 get a write
    // and a case each. The rename runs before the later edits, which search for R5B text.
    std::string text = readGolden("QuorR5A.c");
    text = replaceOnce(text, sensitivityArray("R5A", 8), sensitivityArray("R5A", 12));
    text = replaceAll(text, "R5A", "R5B");
    text = replaceOnce(text, "void QuorRdR5BOneData(unsigned char RdAdd)\r\n",
                       "void QuorRdR5QOneData(unsigned char RdAdd)\r\n");
    const std::string lastWrite = "  QuorWrR5BOneData(0x07,QuorTR5BArrySensing[7]);\r\n";
    text = replaceOnce(text, lastWrite,
                       lastWrite +
                           "  QuorWrR5BOneData(0x08,QuorTR5BArrySensing[8]);\r\n"
                           "  QuorWrR5BOneData(0x09,QuorTR5BArrySensing[9]);\r\n"
                           "  QuorWrR5BOneData(0x0a,QuorTR5BArrySensing[10]);\r\n"
                           "  QuorWrR5BOneData(0x0b,QuorTR5BArrySensing[11]);\r\n");
    const std::string lastCase = "   case 0x0080:break;\r\n";
    return replaceOnce(text, lastCase,
                       lastCase +
                           "   case 0x0100:break;\r\n"
                           "   case 0x0200:break;\r\n"
                           "   case 0x0400:break;\r\n"
                           "   case 0x0800:break;\r\n");
}

// Reports the first differing line, which a plain string comparison of 6 kB would bury.
void expectSameBytes(const std::string& actual, const std::string& expected) {
    // Compares line by line. getline splits only on '\n', so each '\r' stays in its line and is
    // compared too.
    if (actual == expected) return;
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE) break;
        // When one text runs out first, moreA differs from moreE, and the report shows the other
        // text's line.
        if (lineA != lineE || moreA != moreE) {
            ADD_FAILURE() << "line " << line << "\n  actual:   [" << lineA << "]\n  expected: ["
                          << lineE << "]";
            return;
        }
    }
    // Reached when every line matched yet the strings differ, meaning the difference lies after
    // the last '\n'.
    ADD_FAILURE() << "files differ only after the last line end (sizes " << actual.size() << " and "
                  << expected.size() << ")";
}

TEST(ProgramFile, K3AFileMatchesGoldenFile) {
    const std::string bytes = generate(1);
    expectSameBytes(bytes, readGolden("QuorK3A.c"));
    // joinLinesCrLf ends even the last line with CRLF, so the file's empty last line shows as a
    // second CRLF after the closing brace.
    EXPECT_TRUE(bytes.ends_with("}\r\n\r\n"));
}

TEST(ProgramFile, R5AFileMatchesGoldenFile) {
    expectSameBytes(generate(3), readGolden("QuorR5A.c"));
}

TEST(ProgramFile, OtherModelsDifferFromTheirFamilyFileOnlyByTheirSubstitutions) {
    // The expectations are lambdas, so each golden file is read and derived inside its row's
    // trace.
    const struct {
        int chipCode;
        std::function<std::string()> expected;
    } rows[] = {
        {2, [] { return fromK3A("K3B", 16); }},
        {5, [] { return fromK3A("K4A", 8); }},
        {6, [] { return fromK3A("K4B", 16); }},
        {4, [] { return r5bFromR5A(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("chip code " + std::to_string(row.chipCode));
        expectSameBytes(generate(row.chipCode), row.expected());
    }
}

// 0x5B is neither 0xAC nor 0xAE, showing that the generator writes any address it is given, even
// though the import accepts only 0xac and 0xae.
TEST(ProgramFile, BusAddressLineCarriesTheAddressInLowerCaseOnKFilesOnly) {
    const struct {
        int chipCode;
        std::uint8_t busAddress;
        const char* line16;  // nullptr: the file has no PartAdd line at all
    } rows[] = {
        {1, 0xAE, "#define   PartAdd          0xae     //[]"},
        {2, 0xAC, "#define   PartAdd          0xac     //[]"},
        {6, 0x5B, "#define   PartAdd          0x5b     //[]"},
        {3, 0xAE, nullptr},
        {4, 0xAC, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("chip code " + std::to_string(row.chipCode));
        const auto lines = programFileLines(row.chipCode, row.busAddress, startImage());
        // Guards the lines[15] access below.
        ASSERT_GT(lines.size(), 16u);
        if (row.line16 != nullptr) {
            EXPECT_EQ(lines[15], row.line16);
        } else {
            EXPECT_EQ(countOf(joinLinesCrLf(lines), "PartAdd"), 0);
        }
    }
}

TEST(ProgramFile, ArrayLinesTakeEachKeyAndSlotFromItsPlace) {
    RegisterImage image{};
    // Each value names its slot: slot 16 holds 0xB0 and slot 29 holds 0xBD.
    for (std::size_t slot = 0; slot < image.size(); ++slot) {
        image[slot] = static_cast<std::uint8_t>(0xA0 + slot);  // slot 29 -> 0xBD
    }
    // K3B writes all 16 keys and all 14 register slots 16 to 29. R5B writes 12 keys and only slots
    // 16 to 18 and 21 to 25, skipping 0xB3 and 0xB4.
    const auto k3b = programFileLines(2, 0xAC, image);
    EXPECT_EQ(k3b[18],
              "QuorTK3BArrySensing[16]={0xA0,0xA1,0xA2,0xA3,0xA4,0xA5,0xA6,0xA7,0xA8,0xA9,0xAA,"
              "0xAB,0xAC,0xAD,0xAE,0xAF};");
    EXPECT_EQ(k3b[20],
              "VuveZaruzRegDat[14]={0xB0,0xB1,0xB2,0xB3,0xB4,0xB5,0xB6,0xB7,0xB8,0xB9,0xBA,0xBB,"
              "0xBC,0xBD};");

    const auto r5b = programFileLines(4, 0xAC, image);
    EXPECT_EQ(r5b[16],
              "QuorTR5BArrySensing[12]={0xA0,0xA1,0xA2,0xA3,0xA4,0xA5,0xA6,0xA7,0xA8,0xA9,0xAA,"
              "0xAB};");
    EXPECT_EQ(r5b[19], "VuveZaruzRegDat[8]={0xB0,0xB1,0xB2,0xB5,0xB6,0xB7,0xB8,0xB9};");
}

TEST(ProgramFile, FileNamesAndUnknownChipCodes) {
    const char* names[] = {"QuorK3A.c", "QuorK3B.c", "QuorR5A.c",
                           "QuorR5B.c", "QuorK4A.c", "QuorK4B.c"};
    // Codes 1 to 6 map to the names in table order.
    for (int code = 1; code <= 6; ++code) {
        EXPECT_EQ(proposedProgramFileName(code), names[code - 1]);
    }
    // Unknown codes, including negative ones, yield no lines and an empty name.
    for (int code : {0, 7, 255, -1}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(programFileLines(code, 0xAC, startImage()).empty());
        EXPECT_EQ(proposedProgramFileName(code), "");
    }
    // An empty list gives an empty string. Otherwise every line, the last one too, ends with CRLF.
    EXPECT_EQ(joinLinesCrLf({}), "");
    EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

}  // namespace
}  // namespace quor::registers
