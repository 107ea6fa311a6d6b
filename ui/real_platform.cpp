/*
 * Interactive dialogs on the GUI thread: message boxes titled with the tool's name, and file
 * dialogs whose filters are converted from the program's pipe-separated form. Each dialog is
 * parented to the active window and blocks until it is closed. The pause blocks the calling thread
 * for the whole time.
 */
#include "ui/real_platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <chrono>
#include <thread>
#include <vector>

namespace quor {

namespace {

// Maps the platform's icon kinds onto Qt's; none, and any value outside the enum, end as NoIcon.
QMessageBox::Icon boxIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::information:
            return QMessageBox::Information;
        case BoxIcon::warning:
            return QMessageBox::Warning;
        case BoxIcon::error:
            return QMessageBox::Critical;
        case BoxIcon::none:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int RealMessageBoxes::ask(BoxIcon icon, const QString& text, const QStringList& buttons) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Quor Touch Tool"));
    box.setText(text);
    box.setIcon(boxIcon(icon));
    std::vector<QAbstractButton*> added;
    for (const QString& label : buttons)
        added.push_back(box.addButton(label, QMessageBox::AcceptRole));
    if (!added.empty()) box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    }
    // -1 when the clicked button is none of the added ones, for example when the box is closed
    // without a choice or no labels were given.
    return -1;
}

void RealMessageBoxes::show(BoxIcon icon, const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Quor Touch Tool"));
    box.setText(text);
    switch (icon) {
        case BoxIcon::information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxIcon::warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxIcon::error:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxIcon::none:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString dialogNameFilters(const QString& filter) {
    QStringList parts;
    // Empty pieces are dropped, so "*.txt||*.*" becomes "*.txt;;*.*".
    for (const QString& part : filter.split('|', Qt::SkipEmptyParts)) parts << part;
    return parts.join(";;");
}

bool RealFileDialogs::runSave(QString& fileName, const QString& filter) {
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                        fileName, dialogNameFilters(filter));
    // An empty name means the dialog was cancelled, and fileName is left as it was.
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    return true;
}

bool RealFileDialogs::runSaveOffering(QString& fileName, const QString& filter,
                                      const QStringList& moreTypes, int& chosenType) {
    QStringList types{dialogNameFilters(filter)};
    types += moreTypes;
    QString selected;
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                        fileName, types.join(";;"), &selected);
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    // The program's own filter is type 0 and moreTypes start at 1. Choosing the second extra type
    // gives indexOf 1, so type 2. A selection not in moreTypes gives -1 + 1 = 0.
    chosenType = static_cast<int>(moreTypes.indexOf(selected) + 1);
    return true;
}

bool RealFileDialogs::runOpen(QString& fileName, const QString& filter) {
    const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                        fileName, dialogNameFilters(filter));
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    return true;
}

void RealPause::milliseconds(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace quor
