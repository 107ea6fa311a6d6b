#include "registers/core/compilable_program_file.h"

#include "registers/core/program_file.h"

namespace quor::registers {

namespace {

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

void replaceAll(std::string& line, std::string_view from, std::string_view to) {
    for (std::size_t at = line.find(from); at != std::string::npos;
         at = line.find(from, at + to.size())) {
        line.replace(at, from.size(), to);
    }
}

// "#define   QUOR_SDA_HIGH     XXX " -> "QUOR_SDA_HIGH"; empty for any other line.
std::string_view placeholderMacro(std::string_view line) {
    if (!startsWith(line, "#define   ")) return {};
    for (std::string_view name : pinOperations) {
        const std::string_view rest = line.substr(10);
        if (startsWith(rest, name) && rest.find("XXX") != std::string_view::npos) return name;
    }
    return {};
}

// One chain of tests, so the compiler stops at the first missing operation alone instead of
// going on into errors about its uses: the rest of the file is the chain's #else branch.
void appendPinChecks(std::vector<std::string>& out) {
    out.emplace_back("/* The board's pin operations come from the build, for example");
    out.emplace_back("   cc -std=c99 -DQUOR_SDA_HIGH='P1_0=1' ... -DREAD_SDA_STATUS='(P1_0)'. */");
    bool first = true;
    for (std::string_view name : pinOperations) {
        const std::string macro(name);
        out.push_back((first ? "#if !defined(" : "#elif !defined(") + macro + ")");
        out.push_back("#error \"" + macro +
                      " is not defined: define the board's pin operation in the build, for "
                      "example -D" +
                      macro + "=...\"");
        first = false;
    }
    out.emplace_back("#else");
}

// The array lines keep their first characters, which is how the import finds them; their
// type goes on the line before.
bool isArrayLine(std::string_view line) {
    return (startsWith(line, "QuorT") && line.find("ArrySensing[") != std::string_view::npos) ||
           startsWith(line, "VuveZaruzRegAdd[") || startsWith(line, "VuveZaruzRegDat[");
}

// Repairs of the plain driver text that keep its routines and what they send: the type name,
// the pin operations' names, prototypes for the host's delays, main's return type, and in the
// R5 text the write routine's address parameter, the read routine's return type and name, the
// status test's stray semicolon and the first register's data slot.
void repairDriverLine(std::string& line, const ChipModel& model) {
    const std::string code(model.name);
    replaceAll(line, "unsinged", "unsigned");
    replaceAll(line, "QUOR_SDA_PIN_INPUT", "QUOR_SDA_INPUT");
    replaceAll(line, "QUOR_SDA_PIN_OUTPUT", "QUOR_SDA_OUTPUT");
    if (line == "void main(void)") line = "int main(void)";
    if (model.family != ChipFamily::r5) return;
    replaceAll(line, "Add(1,RdAdd);", "Add(1,WrAdd);");
    if (startsWith(line, "void QuorRdR5") &&
        line.find("OneData(unsigned char RdAdd)") != std::string::npos)
        line = "unsigned char QuorRd" + code + "OneData(unsigned char RdAdd)";
    replaceAll(line, "RdData=QuorRd" + code + "Data();", "RdData=QuorRd" + code + "Add();");
    replaceAll(line, "if(READ_SDA_STATUS);", "if(READ_SDA_STATUS)");
    replaceAll(line, "(VuveZaruzRegAdd[0],VuveZaruzRegDat[1]);",
               "(VuveZaruzRegAdd[0],VuveZaruzRegDat[0]);");
}

}  // namespace

std::vector<std::string> compilableProgramFileLines(int chipCode, std::uint8_t busAddress,
                                                    const RegisterImage& image) {
    const ChipModel* model = findChipModel(chipCode);
    if (model == nullptr) return {};
    std::vector<std::string> out;
    bool inDriver = false;
    bool checked = false;
    for (std::string& line : programFileLines(chipCode, busAddress, image)) {
        if (!inDriver && line == "void Delay(unsigned char nCount)") {
            inDriver = true;
            out.emplace_back("/* Supplied by the host program. */");
            out.emplace_back("void DelayMs(unsigned int ms);");
            out.emplace_back("void DelayUs(unsigned int us);");
            out.emplace_back();
        }
        if (inDriver) {
            repairDriverLine(line, *model);
            out.push_back(std::move(line));
            continue;
        }
        if (const std::string_view macro = placeholderMacro(line); !macro.empty()) {
            if (!checked) appendPinChecks(out);
            checked = true;
            continue;
        }
        if (startsWith(line, "unsinged char QuorRdFourArry"))
            replaceAll(line, "unsinged", "unsigned");
        if (isArrayLine(line)) out.emplace_back("const unsigned char");
        out.push_back(std::move(line));
    }
    out.emplace_back("#endif");
    return out;
}

}  // namespace quor::registers
