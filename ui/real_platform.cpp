#include "ui/real_platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <chrono>
#include <thread>

namespace quor {

void RealMessageBoxes::show(BoxIcon icon, const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Quor Touch Tool"));
    box.setText(text);
    switch (icon) {
        case BoxIcon::information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::warning: box.setIcon(QMessageBox::Warning); break;
        case BoxIcon::error: box.setIcon(QMessageBox::Critical); break;
        case BoxIcon::none: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString dialogNameFilters(const QString& filter) {
    QStringList parts;
    for (const QString& part : filter.split('|', Qt::SkipEmptyParts)) parts << part;
    return parts.join(";;");
}

bool RealFileDialogs::runSave(QString& fileName, const QString& filter) {
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                        fileName, dialogNameFilters(filter));
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    return true;
}

bool RealFileDialogs::runSaveOffering(QString& fileName, const QString& filter,
                                      const QStringList& moreTypes, int& chosenType) {
    QStringList types{dialogNameFilters(filter)};
    types += moreTypes;
    QString selected;
    const QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), fileName, types.join(";;"), &selected);
    if (chosen.isEmpty()) return false;
    fileName = chosen;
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

void RealPause::milliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace quor
