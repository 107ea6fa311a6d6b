#pragma once
// The interactive implementations of the platform seams: real message boxes, file dialogs and a
// real sleep on the GUI thread.
#include "base/platform.h"

class QWidget;

namespace quor {

class RealMessageBoxes : public MessageBoxes {
public:
    void show(BoxIcon icon, const QString& text) override;
    int ask(BoxIcon icon, const QString& text, const QStringList& buttons) override;
};

class RealFileDialogs : public FileDialogs {
public:
    bool runSave(QString& fileName, const QString& filter) override;
    bool runSaveOffering(QString& fileName, const QString& filter, const QStringList& moreTypes,
                         int& chosenType) override;
    bool runOpen(QString& fileName, const QString& filter) override;
};

class RealPause : public Pause {
public:
    void milliseconds(int ms) override;
};

// "*.txt||*.*" style filters as the program writes them, turned into a dialog's name filters.
QString dialogNameFilters(const QString& filter);

} // namespace quor
