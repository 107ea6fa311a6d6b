#include "app/file_commands.h"

#include <QCoreApplication>
#include <streambuf>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "display/core/analyze_command.h"
#include "display/core/waveform_csv.h"

namespace quor {
namespace {

// A std::ostream's bytes into a QTextStream, so that the plain C++ commands write to the same
// streams as the rest of the command line (and to strings in tests) without holding the output.
// A failed write (a full disk, a closed pipe) shows in the QTextStream's status only, so it is
// passed on as a failure of the std::ostream, which the commands check.
class TextStreamBuffer : public std::streambuf {
  public:
    explicit TextStreamBuffer(QTextStream& target) : target_(target) {}
    ~TextStreamBuffer() override { flushPending(); }

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            pending_.push_back(static_cast<char>(c));
            if (pending_.size() >= flushAt && !flushPending()) return traits_type::eof();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= flushAt && !flushPending()) return 0;
        return n;
    }
    int sync() override {
        if (!flushPending()) return -1;
        target_.flush();
        return target_.status() == QTextStream::Ok ? 0 : -1;
    }

  private:
    static constexpr std::size_t flushAt = 64 * 1024;
    bool flushPending() {
        if (!pending_.empty()) {
            target_ << QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size()));
            pending_.clear();
        }
        return target_.status() == QTextStream::Ok;
    }
    QTextStream& target_;
    std::string pending_;
};

std::vector<std::string> utf8Words(const QStringList& arguments) {
    std::vector<std::string> words;
    for (const QString& word : arguments) words.push_back(word.toLocal8Bit().toStdString());
    return words;
}

}  // namespace

int runExportCsvSubcommand(const QStringList& arguments, SubcommandStreams& io) {
    if (arguments.size() != 2) {
        io.err << commandLineError(QCoreApplication::translate(
                      "CommandLine", "export-csv 需要两个参数：输入文件和输出文件（- 为标准输出）"))
               << Qt::endl;
        return exitUsage;
    }
    TextStreamBuffer outBuffer(io.out);
    TextStreamBuffer errBuffer(io.err);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const std::vector<std::string> words = utf8Words(arguments);
    const int code = runExportCsv(words[0], words[1], out, err);
    out.flush();
    err.flush();
    return code;
}

int runAnalyzeSubcommand(const QStringList& arguments, SubcommandStreams& io) {
    TextStreamBuffer outBuffer(io.out);
    TextStreamBuffer errBuffer(io.err);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const int code = runAnalyzeCommand(utf8Words(arguments), out, err);
    out.flush();
    err.flush();
    return code;
}

}  // namespace quor
