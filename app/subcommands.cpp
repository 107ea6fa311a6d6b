#include "app/subcommands.h"

#include <QCoreApplication>

#include "app/generate_command.h"

namespace quor {
namespace {

const Subcommand table[] = {
    {"generate", "(--model MODEL | --project FILE) --output FILE [--compilable]",
     QT_TRANSLATE_NOOP("CommandLine", "不开窗口生成程序文件（.c）"), runGenerateCommand},
};

}  // namespace

std::span<const Subcommand> subcommands() {
    return table;
}

const Subcommand* findSubcommand(const QString& name) {
    for (const Subcommand& command : table) {
        if (name == QLatin1String(command.name)) return &command;
    }
    return nullptr;
}

}  // namespace quor
