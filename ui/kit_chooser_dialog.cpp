/*
 * Lists the kits by serial number in a modal choice that cannot be edited, and maps the chosen
 * text back to its place in the list.
 */
#include "ui/kit_chooser_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QStringList>

namespace quor {

QString kitChoiceText(const std::string& serial, std::size_t index) {
    if (!serial.empty()) return QString::fromStdString(serial);
    // Kits are numbered from 1, so a kit at index 0 with no serial shows as number 1.
    return QCoreApplication::translate("KitChooserDialog", "无序列号的套件 %1").arg(index + 1);
}

std::size_t KitChooserDialog::choose(const std::vector<std::string>& serials) {
    QStringList items;
    for (std::size_t i = 0; i < serials.size(); ++i) items << kitChoiceText(serials[i], i);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        QApplication::activeWindow(), QApplication::applicationDisplayName(),
        QCoreApplication::translate("KitChooserDialog", "找到多个套件，请按序列号选择一个："), items, 0, false, &ok);
    // Cancelling gives index 0, and a text not found in the list also gives 0.
    if (!ok) return 0;
    const auto index = items.indexOf(chosen);
    return index < 0 ? 0 : static_cast<std::size_t>(index);
}

}  // namespace quor
