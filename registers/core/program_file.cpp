/*
 * Assembles a program file's lines in a fixed order from constant texts, the register image and
 * the model found for the chip code. The order is banner and macros, then a family-dependent block
 * around the sensitivity array line, then the register address and data array lines, then the
 * driver text. Only the K family gets the bus address line. joinLinesCrLf turns any such list into
 * the bytes written to disk.
 */
#include "registers/core/program_file.h"

#include <iterator>

#include "registers/core/array_lines.h"
#include "registers/core/driver_texts.h"

namespace quor::registers {

namespace {

constexpr std::string_view banner[] = {
    "/***********************************************************",
    "*  Company:  Quor Chip",
    "*  Author :",
    "*  Version:",
    "*  Other  :",
    "*  Demo   :#define   QUOR_SDA_HIGH     P1.0",
    "*********************************************************/",
    "",
};

// Three pin macros and the status macro end with a space; generated files must match earlier
// releases byte for byte, so it stays.
constexpr std::string_view pinMacros[] = {
    "#define   QUOR_SDA_INPUT    XXX ", "#define   QUOR_SDA_OUTPUT   XXX",
    "#define   QUOR_SDA_HIGH     XXX ", "#define   QUOR_SDA_LOW      XXX",
    "#define   QUOR_SCL_HIGH     XXX ", "#define   QUOR_SCL_LOW      XXX",
};

constexpr std::string_view statusMacro = "#define   READ_SDA_STATUS  XXX ";

// The import finds the bus address in this line by its fixed columns, so the spacing matters.
std::string busAddressLine(std::uint8_t busAddress) {
    constexpr std::string_view lowerDigits = "0123456789abcdef";
    std::string line = "#define   PartAdd          0x";
    // For 0xAE this appends 'a' then 'e', so the line ends in "0xae" with the 'e' at index 30,
    // where the import looks.
    line += lowerDigits[busAddress >> 4];
    line += lowerDigits[busAddress & 0x0F];
    line += "     //[]";
    return line;
}

}  // namespace

std::vector<std::string> programFileLines(int chipCode, std::uint8_t busAddress,
                                          const RegisterImage& image) {
    const ChipModel* model = findChipModel(chipCode);
    // An unknown code yields no lines, which joinLinesCrLf turns into an empty file.
    if (model == nullptr) return {};

    std::vector<std::string> lines(std::begin(banner), std::end(banner));
    lines.insert(lines.end(), std::begin(pinMacros), std::end(pinMacros));
    // For code 1 this names the array "QuorTK3AArrySensing", the identifier the import maps back
    // to chip code 1.
    const std::string sensitivity = sensitivityArrayLine(
        "QuorT" + std::string(model->name) + "ArrySensing", model->keyCount, image);
    lines.emplace_back(statusMacro);
    if (model->family == ChipFamily::k) {
        lines.push_back(busAddressLine(busAddress));
        lines.emplace_back("unsinged char QuorRdFourArry[4];");
        lines.emplace_back();
        lines.push_back(sensitivity);
    } else {
        lines.emplace_back();
        lines.push_back(sensitivity);
        lines.emplace_back();
    }
    lines.emplace_back(registerAddressArrayLine(model->family));
    lines.push_back(registerDataArrayLine(model->family, image));
    lines.emplace_back();

    const std::vector<std::string> driver = driverTextLines(*model);
    // The driver's last line is empty, so the joined file ends in CR LF CR LF.
    lines.insert(lines.end(), driver.begin(), driver.end());
    return lines;
}

std::string proposedProgramFileName(int chipCode) {
    const ChipModel* model = findChipModel(chipCode);
    return model == nullptr ? std::string() : "Quor" + std::string(model->name) + ".c";
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    // Two extra bytes per line for CR LF: lines "ab" and "" need 2+2+0+2 = 6 bytes.
    for (const std::string& line : lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace quor::registers
