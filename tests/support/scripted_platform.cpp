/*
 * Records each message box and file-dialog request a test triggers and answers them from queues
 * the test fills beforehand. ask goes through show, so boxes with a choice also land in `shown`
 * and reach whileOpen. The three dialog runs each append a Request and then share one helper that
 * pops the next Answer. An empty queue reads as closing: -1 for a box, false for a dialog.
 */
#include "tests/support/scripted_platform.h"

namespace quor::test {

void ScriptedBoxes::show(BoxIcon icon, const QString& text) {
    shown.push_back({icon, text});
    // Called with the box just recorded, before ask stores the buttons or takes a choice.
    if (whileOpen) whileOpen(shown.back());
}

int ScriptedBoxes::ask(BoxIcon icon, const QString& text, const QStringList& buttons) {
    show(icon, text);
    offeredButtons.push_back(buttons);
    if (choices.empty()) return -1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
}

namespace {
bool answer(std::deque<ScriptedDialogs::Answer>& answers, QString& fileName,
            int* chosenType = nullptr) {
    if (answers.empty()) return false;
    const ScriptedDialogs::Answer next = answers.front();
    answers.pop_front();
    // A declined answer is still used up, and fileName and the type keep what the caller passed.
    if (!next.confirm) return false;
    fileName = next.path;
    if (chosenType != nullptr) *chosenType = next.type;
    return true;
}
}  // namespace

bool ScriptedDialogs::runSave(QString& fileName, const QString& filter) {
    requests.push_back({true, fileName, filter, {}});
    return answer(answers, fileName);
}

bool ScriptedDialogs::runSaveOffering(QString& fileName, const QString& filter,
                                      const QStringList& moreTypes, int& chosenType) {
    requests.push_back({true, fileName, filter, moreTypes});
    // Set to 0 before answering, so a cancelled or declined dialog still leaves a defined type.
    chosenType = 0;
    return answer(answers, fileName, &chosenType);
}

bool ScriptedDialogs::runOpen(QString& fileName, const QString& filter) {
    requests.push_back({false, fileName, filter, {}});
    return answer(answers, fileName);
}

}  // namespace quor::test
