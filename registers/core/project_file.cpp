#include "registers/core/project_file.h"

#include "registers/core/array_lines.h"

namespace quor::registers {

namespace {

struct NamedSlot {
    const char* name;
    int slot;
};

// The register key lines of the K3A layout.
constexpr NamedSlot registerKeys[] = {
    {"GSR", 16}, {"MCON", 17}, {"BUR", 18}, {"KDR0", 19}, {"DMR1", 26}, {"DMR2", 29},
};

std::string keyLine(const std::string& name, std::uint8_t value) {
    return name + "=" + hexByte(value) + "H";
}

}  // namespace

std::vector<std::string> projectFileLines(int chipCode, const RegisterImage& image) {
    if (chipCode != 1 && chipCode != 2) return {};
    const ChipModel& model = *findChipModel(chipCode);
    const std::string modelName = "Quor" + std::string(model.name);
    // K3A files carry register key lines, and an "@" in front of each array line, which the
    // import reads past; K3B files have neither.
    const bool k3a = chipCode == 1;
    const std::string arrayPrefix = k3a ? "@" : "";

    std::vector<std::string> lines{
        "//" + modelName + " Touch chip",
        "//Company: QUORCHIP Microelectronics Co.,Ltd",
        "",
        "//" + modelName + " register confige:",
    };
    for (int key = 0; key < model.keyCount; ++key) {
        lines.push_back(
            keyLine("K" + std::to_string(key) + "Sensing", image[static_cast<std::size_t>(key)]));
    }
    if (k3a) {
        for (const NamedSlot& reg : registerKeys) {
            lines.push_back(keyLine(reg.name, image[static_cast<std::size_t>(reg.slot)]));
        }
    }
    lines.emplace_back();
    lines.push_back(arrayPrefix +
                    sensitivityArrayLine("VuveZaruzArrySensing", model.keyCount, image));
    lines.push_back(arrayPrefix + std::string(registerAddressArrayLine(ChipFamily::k)));
    lines.push_back(arrayPrefix + registerDataArrayLine(ChipFamily::k, image));
    return lines;
}

std::string proposedProjectFileName(int chipCode) {
    // K4A and K4B propose nothing, so the dialog keeps the name it last had.
    const ChipModel* model = findChipModel(chipCode);
    if (model == nullptr || model->code > 4) return {};
    return "Quor" + std::string(model->name) + ".txt";
}

}  // namespace quor::registers
