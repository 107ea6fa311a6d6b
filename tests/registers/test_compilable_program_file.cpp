// The compilable program file beside the plain one: the same import lines (so the same values
// come back), the same driver routines line for line apart from the repaired faults, and none
// of the plain file's placeholders or misspellings left. Compiling it is compile_generated_c99.
// Also the stricter check of a file before a scripted import.
#include <gtest/gtest.h>

#include <algorithm>

#include "registers/core/compilable_program_file.h"
#include "registers/core/import_check.h"
#include "registers/core/import_parser.h"
#include "registers/core/program_file.h"
#include "registers/core/project_file.h"
#include "test_images.h"

namespace quor::registers {
namespace {

using testdata::distinctImage;

// True when any line holds part as a substring; an empty list of lines gives false.
bool contains(const std::vector<std::string>& lines, std::string_view part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// The steps as text, to compare two imports.
std::string describe(const std::vector<ImportStep>& steps) {
    std::string text;
    for (const ImportStep& step : steps) {
        // Each step kind gets its own prefix. A threshold step with no chip code prints 0, so a
        // missing code and a code of 0 give the same text.
        if (const auto* t = std::get_if<ThresholdsStep>(&step)) {
            text += "thresholds " + std::to_string(t->chipCode.value_or(0));
            for (std::uint8_t v : t->values) text += " " + hexByte(v);
        } else if (const auto* d = std::get_if<RegisterDataStep>(&step)) {
            text += "registers";
            for (std::uint8_t v : d->values) text += " " + hexByte(v);
        } else if (const auto* b = std::get_if<BusAddressStep>(&step)) {
            // Step kinds other than these three add only the newline, so they count towards the
            // line total but carry no values.
            text += "address " + hexByte(b->busAddress);
        }
        // One text line per step, so a difference in the number or order of steps also makes the
        // strings differ.
        text += "\n";
    }
    return text;
}

// Keeps the lines from the Delay definition to the end. If no line equals that text exactly, find
// returns end and the result is empty.
std::vector<std::string> fromDriver(const std::vector<std::string>& lines) {
    // The match is on the whole line, so extra spaces or a changed signature on that line give an
    // empty section.
    const auto start = std::find(lines.begin(), lines.end(), "void Delay(unsigned char nCount)");
    return {start, lines.end()};
}

TEST(CompilableProgramFile, ImportsBackToTheSameStepsAsThePlainFile) {
    // Both bus addresses are tried for every code from 1 to 6, which is the range the generators
    // give lines for.
    for (int code = 1; code <= 6; ++code) {
        for (std::uint8_t address : {0xAC, 0xAE}) {
            SCOPED_TRACE(code);
            const auto plain = parseImportLines(programFileLines(code, address, distinctImage()));
            const auto variant =
                parseImportLines(compilableProgramFileLines(code, address, distinctImage()));
            // At least two steps are required, so two empty imports cannot pass as equal.
            ASSERT_GE(plain.size(), 2u);
            EXPECT_EQ(describe(variant), describe(plain));
        }
    }
}

// Repairs are made in place, so the driver sections align line for line; a line may differ
// only where the plain text has one of the known faults.
TEST(CompilableProgramFile, KeepsEveryDriverLineButTheFaultyOnes) {
    // Substrings of a plain driver line that allow the compilable line at the same position to
    // differ. A differing line whose plain text holds none of these fails the test.
    const std::string_view faults[] = {"unsinged",
                                       "QUOR_SDA_PIN_",
                                       "void main(void)",
                                       ",RdAdd);",
                                       "OneData(unsigned char RdAdd)",
                                       "Data();",
                                       "if(READ_SDA_STATUS);",
                                       "VuveZaruzRegDat[1]);"};
    for (int code = 1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        const auto plain = fromDriver(programFileLines(code, 0xAC, distinctImage()));
        auto variant = fromDriver(compilableProgramFileLines(code, 0xAC, distinctImage()));
        // The compilable file has one more line after the driver section, an #endif. Dropping it
        // makes the two sections the same length.
        ASSERT_EQ(variant.back(), "#endif");
        variant.pop_back();
        // The sizes must match before indexing, because the loop reads variant[n] for every index
        // of plain.
        ASSERT_EQ(variant.size(), plain.size());
        int repaired = 0;
        for (std::size_t n = 0; n < plain.size(); ++n) {
            // Lines are compared by position only. An inserted or deleted line would shift every
            // later line and show up as many differences.
            if (variant[n] == plain[n]) continue;
            ++repaired;
            EXPECT_TRUE(std::any_of(
                std::begin(faults), std::end(faults),
                [&](std::string_view f) { return plain[n].find(f) != std::string::npos; }))
                << "line " << n << ": " << plain[n] << " -> " << variant[n];
        }
        // At least four lines must differ per model, so a compilable file that copies the plain
        // driver unchanged fails.
        EXPECT_GE(repaired, 4);
    }
}

TEST(CompilableProgramFile, LeavesNoPlaceholderMisspellingOrUndeclaredName) {
    for (int code = 1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        const auto lines = compilableProgramFileLines(code, 0xAC, distinctImage());
        // None of these texts may appear anywhere in the file. "void main" is also a prefix of
        // "void main(void)", so only the int form checked below can remain.
        for (std::string_view gone : {"XXX", "unsinged", "QUOR_SDA_PIN_", "void main", "R5Q",
                                      "(1,RdAdd)", "if(READ_SDA_STATUS);"})
            EXPECT_FALSE(contains(lines, gone)) << gone;
        // Every name in pinOperations must be guarded by #if !defined or #elif !defined. In C,
        // such a guard leaves the name to any definition made earlier.
        for (std::string_view name : pinOperations)
            EXPECT_TRUE(contains(lines, "#if !defined(" + std::string(name) + ")") ||
                        contains(lines, "#elif !defined(" + std::string(name) + ")"))
                << name;
        EXPECT_TRUE(contains(lines, "void DelayMs(unsigned int ms);"));
        EXPECT_TRUE(contains(lines, "int main(void)"));
    }
    // Codes just outside 1 to 6 give no lines at all.
    EXPECT_TRUE(compilableProgramFileLines(0, 0xAC, distinctImage()).empty());
    EXPECT_TRUE(compilableProgramFileLines(7, 0xAC, distinctImage()).empty());
}

// The R5 initialisation writes register 0x20 from its own data slot, not from 0x21's.
TEST(CompilableProgramFile, R5InitialisationWritesEachRegisterFromItsOwnSlot) {
    // Only codes 3 and 4 are checked here.
    for (int code : {3, 4}) {
        const auto lines = compilableProgramFileLines(code, 0xAC, distinctImage());
        // Each of the eight register indices must appear with the same data index, for example
        // VuveZaruzRegAdd[1] with VuveZaruzRegDat[1].
        for (int r = 0; r < 8; ++r) {
            const std::string call = "(VuveZaruzRegAdd[" + std::to_string(r) +
                                     "],VuveZaruzRegDat[" + std::to_string(r) + "]);";
            EXPECT_TRUE(contains(lines, call)) << call;
        }
    }
}

// One input for findImportProblem and what it should report. An empty kind means no problem is
// expected, and lineNumber is then never compared.
struct ProblemCase {
    const char* what;
    std::vector<std::string> lines;
    std::optional<ImportProblem::Kind> kind;
    // Counted from 1, as the "bad digit" case shows: its third line gives 3. The noConfiguration
    // cases use 0.
    std::size_t lineNumber;
};

TEST(ImportCheck, FindsFilesWithoutConfigurationOrWithBadValues) {
    const std::string goodThresholds =
        "VuveZaruzArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};";
    // A commented-out array, an array with only two values and a line with only register addresses
    // all count as no configuration. A line with a bad value is reported at that line even after a
    // good line.
    const ProblemCase cases[] = {
        {"empty", {}, ImportProblem::Kind::noConfiguration, 0},
        {"prose",
         {"hello", "[x]", "//VuveZaruzArrySensing[8]={0x04};"},
         ImportProblem::Kind::noConfiguration,
         0},
        {"too short",
         {"VuveZaruzArrySensing[8]={0x04,0x04};"},
         ImportProblem::Kind::noConfiguration,
         0},
        {"address line only",
         {"VuveZaruzRegAdd[8]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27};"},
         ImportProblem::Kind::noConfiguration,
         0},
        {"good", {"//x", goodThresholds}, std::nullopt, 0},
        {"bad digit",
         {"", goodThresholds, "VuveZaruzArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x0Z};"},
         ImportProblem::Kind::badValue,
         3},
        {"single digit shifts",
         {"QuorTK3AArrySensing[8]={0x4,0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};"},
         ImportProblem::Kind::badValue,
         1},
        {"register data",
         {"VuveZaruzRegDat[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x-4};"},
         ImportProblem::Kind::badValue,
         1},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problem = findImportProblem(c.lines);
        // Whether a problem was found must match first. ASSERT ends the whole test on a mismatch,
        // so *c.kind below is never read when kind is empty.
        ASSERT_EQ(problem.has_value(), c.kind.has_value());
        if (!problem) continue;
        EXPECT_EQ(problem->kind, *c.kind);
        EXPECT_EQ(problem->lineNumber, c.lineNumber);
    }
    // Every generated file, plain or compilable, must pass the check for every model.
    for (int code = 1; code <= 6; ++code) {
        EXPECT_FALSE(findImportProblem(programFileLines(code, 0xAE, distinctImage())));
        EXPECT_FALSE(findImportProblem(compilableProgramFileLines(code, 0xAE, distinctImage())));
    }
    // Project files as the tool saves them, the K3A one with its "@" lines.
    for (int code : {1, 2})
        EXPECT_FALSE(findImportProblem(projectFileLines(code, distinctImage())));
    // A value on a line that starts with "@" is still checked, and is reported as a bad value.
    const auto badAtLine =
        findImportProblem({"@VuveZaruzArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0xX4};"});
    ASSERT_TRUE(badAtLine);
    EXPECT_EQ(badAtLine->kind, ImportProblem::Kind::badValue);
}

}  // namespace
}  // namespace quor::registers
