#include "app/subcommands.h"

#include <QCoreApplication>

#include "app/file_commands.h"
#include "app/generate_command.h"

namespace quor {
namespace {

const Subcommand table[] = {
    {"generate", "[--model MODEL] [--project FILE] --output FILE [--compilable]",
     QT_TRANSLATE_NOOP("CommandLine",
                       "不开窗口生成程序文件（.c）：只给 --model 时用该型号；只给 --project "
                       "时把文件导入启动时的型号；两者都给时先选型号再导入"),
     runGenerateCommand},
    {"export-csv", "IN OUT",
     QT_TRANSLATE_NOOP("CommandLine", "把波形数据文件导出为 CSV（OUT 为 - 时写到标准输出）"),
     runExportCsvSubcommand},
    {"analyze", "FILE --idle A:B --touch C:D [--min-snr X]",
     QT_TRANSLATE_NOOP("CommandLine", "计算每个通道的噪声、信号和信噪比（CSV）"),
     runAnalyzeSubcommand},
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
