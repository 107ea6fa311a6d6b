// The headless file dialogs: an answer for the next dialog is used once and goes ahead of the
// standing path, each kind of dialog takes only its own answer, and with no answer the dialog is
// cancelled and leaves the proposed name alone.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ui/headless_platform.h"

namespace quor {
namespace {

// Outcome records what one dialog run gave: whether it was confirmed, the file name after the run,
// and the chosen file type, and every step compares all three.
struct Outcome {
    bool confirmed;
    QString fileName;
    int chosenType;
};

enum class Kind { open, save, saveOffering };

Outcome run(PresetFileDialogs& dialogs, Kind kind) {
    // Each run starts from "proposed.txt" and type -1, so a cancelled dialog shows up as those
    // values left untouched, and a plain open or save, which takes no type, keeps -1.
    Outcome outcome{false, QStringLiteral("proposed.txt"), -1};
    switch (kind) {
        case Kind::open:
            outcome.confirmed = dialogs.runOpen(outcome.fileName, QStringLiteral("*.txt"));
            break;
        case Kind::save:
            outcome.confirmed = dialogs.runSave(outcome.fileName, QStringLiteral("*.txt"));
            break;
        // Only this kind passes chosenType and offers one type: a standing path returns 0, the
        // first offered type, while answerNextSave returns the type it was given, 1 here.
        case Kind::saveOffering:
            outcome.confirmed =
                dialogs.runSaveOffering(outcome.fileName, QStringLiteral("*.c"),
                                        {QStringLiteral("C99 (*.c)")}, outcome.chosenType);
            break;
    }
    return outcome;
}

struct Step {
    Kind kind;
    Outcome expected;
};

// A case's answer prepares one fresh PresetFileDialogs, and its steps then run in order on that
// same object, so a one-time answer used by one step is gone for the next.
struct Case {
    const char* name;
    std::function<void(PresetFileDialogs&)> answer;
    std::vector<Step> steps;
};

TEST(HeadlessFileDialogs, AnswerTheWayTheyWereToldAndOnlyThatOften) {
    const QString kept = QStringLiteral("proposed.txt");
    const QString a = QStringLiteral("/tmp/a.txt");
    const QString b = QStringLiteral("/tmp/b.txt");
    const std::vector<Case> cases = {
        {"nothing set: every dialog is cancelled",
         [](PresetFileDialogs&) {},
         {{Kind::open, {false, kept, -1}},
          {Kind::save, {false, kept, -1}},
          {Kind::saveOffering, {false, kept, -1}}}},
        {"a standing path confirms every dialog with the filter's own type",
         [&](PresetFileDialogs& d) { d.answerAlways(a); },
         {{Kind::save, {true, a, -1}},
          {Kind::open, {true, a, -1}},
          {Kind::saveOffering, {true, a, 0}},
          {Kind::open, {true, a, -1}}}},
        {"an empty standing path cancels again",
         [&](PresetFileDialogs& d) {
             d.answerAlways(a);
             // The later empty path replaces the real one, so both open and save are cancelled
             // afterwards.
             d.answerAlways(QString());
         },
         {{Kind::open, {false, kept, -1}}, {Kind::save, {false, kept, -1}}}},
        {"the next save's answer is used once, with its file type",
         [&](PresetFileDialogs& d) { d.answerNextSave(b, 1); },
         {{Kind::open, {false, kept, -1}},
          {Kind::saveOffering, {true, b, 1}},
          {Kind::saveOffering, {false, kept, -1}}}},
        {"the next open's answer is used once and serves no save",
         [&](PresetFileDialogs& d) { d.answerNextOpen(b); },
         {{Kind::save, {false, kept, -1}},
          {Kind::open, {true, b, -1}},
          {Kind::open, {false, kept, -1}}}},
        {"the next answer goes ahead of the standing path",
         [&](PresetFileDialogs& d) {
             d.answerAlways(a);
             // Both answers are set, yet the first offering save takes b with type 1, and only
             // after it is used does the standing path a, with type 0, answer again.
             d.answerNextSave(b, 1);
         },
         {{Kind::saveOffering, {true, b, 1}},
          {Kind::saveOffering, {true, a, 0}},
          {Kind::open, {true, a, -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialogs object per case keeps answers from carrying over between cases.
        PresetFileDialogs dialogs;
        c.answer(dialogs);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The step index is traced too, since one case runs several dialogs and a failure must
            // name which.
            SCOPED_TRACE(i);
            const Outcome got = run(dialogs, c.steps[i].kind);
            EXPECT_EQ(got.confirmed, c.steps[i].expected.confirmed);
            EXPECT_EQ(got.fileName, c.steps[i].expected.fileName);
            EXPECT_EQ(got.chosenType, c.steps[i].expected.chosenType);
        }
    }
}

}  // namespace
}  // namespace quor
