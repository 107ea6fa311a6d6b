/*
 * Builds the main window in a fixed order: the widgets, the scroll area around them, the key chart
 * and its image button, the link's title sink, the behaviours, and last the start-up steps. Those
 * steps seed the session state and the widgets and make the first connection attempt. Destruction
 * empties the link's title sink before the key chart is deleted. Closing the window quits the
 * application.
 */
#include "mainwindow/tform1.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include "keychart/key_chart.h"
#include "keychart/key_chart_image_button.h"
#include "kit/link/kit_link.h"
#include "ui/window_teardown.h"

namespace quor {

QString TForm1::titlePrefix() {
    return titleWith("");
}
// The name is qualified because inside the class the bare name would find this member and call
// itself.
QString TForm1::connectedTitle() {
    return quor::connectedTitle();
}
QString TForm1::unconnectedTitle() {
    return quor::unconnectedTitle();
}

TForm1::TForm1(SessionState& state, Platform& platform, KitLink& link, QWidget* parent)
    : QWidget(parent), state_(state), platform_(platform), link_(link) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(unconnectedTitle());
    buildWidgets();
    wrapInScrollArea();
    keyChart_ = new KeyChart(*this, state_);
    new KeyChartImageButton(*keyChart_, platform_);
    // The sink captures this, so the destructor replaces it with an empty one.
    link_.setTitleSink([this](const QString& title) { setWindowTitle(title); });
    connectBehaviours();
    // This runs last so that the ticks FormCreate sets already trigger the behaviours connected
    // just before.
    FormCreate();
}

TForm1::~TForm1() {
    endBehaviours(*this);
    link_.setTitleSink({});
    delete keyChart_;
}

void TForm1::setOtherForms(TForm2* form2, TForm3* form3) {
    form2_ = form2;
    form3_ = form3;
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitContentToWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Quits only when no handler ignored the close; quitting ends the program even with the other
    // windows still open.
    if (event->isAccepted()) QCoreApplication::quit();
}

void TForm1::FormCreate() {
    SessionState& s = state_;
    for (int n : {9, 10, 11, 12, 13, 14, 15, 16}) Label(n)->setText(QStringLiteral("000"));
    for (int n = 29; n <= 44; ++n) Label(n)->setText(QStringLiteral("000"));
    for (int n = 34; n <= 49; ++n) Edit(n)->setText(QStringLiteral("  TP"));
    // Each tick runs the touch-enable behaviour (frames are dropped: no kit is open yet).
    for (int n = 12; n <= 27; ++n) CheckBox(n)->setChecked(true);
    // Key names go into Edit2..17, and the threshold boxes Edit18..33 show 04H, the same 4 stored
    // for each key.
    for (int k = 0; k < 16; ++k) Edit(2 + k)->setText(KeyChart::keyLabel(k));
    for (int k = 0; k < 16; ++k) {
        Edit(18 + k)->setText(QStringLiteral("04H"));
        s.keyThreshold(k) = 4;
    }
    s.registerImage[slot::reg20] = 2;
    CheckBox(1)->setChecked(true);
    CheckBox(5)->setChecked(true);
    Memo1->clear();
    waveformLog_.clear();
    s.keyMaxValue.fill(0);
    s.keyValue.fill(0);
    s.keyValueAverage.fill(0);
    s.chipCode = 1;
    s.keyCount = 8;
    // 0x10 is the bit the model switch sets for the 8-key parts, matching keyCount 8; slot reg21
    // gets the same MCON value.
    s.mconReg |= 0x10;
    s.registerImage[slot::reg21] = s.mconReg;
    s.busAddress = 0xAC;
    s.supplyCode = 5;
    s.sensitivity = 2;
    CheckBox(8)->setChecked(true);
    // The touch enables of keys 8..15 (CheckBox20..27, ticked earlier in this method) and the GPIO
    // boxes of pins 8..15 are unticked and greyed for the 8-key start.
    for (int n = 20; n <= 27; ++n) {
        CheckBox(n)->setChecked(false);
        CheckBox(n)->setEnabled(false);
    }
    for (int n = 36; n <= 43; ++n) {
        CheckBox(n)->setChecked(false);
        CheckBox(n)->setEnabled(false);
    }
    keyChart_->setUpKeyChart();
    // The device counters and the pin count are cleared before the first connection attempt.
    s.deviceArrived = 0;
    s.deviceNodesChanged = 0;
    s.deviceRemoved = 0;
    s.gpioPinCount = 0;
    link_.connect();
    link_.registerDeviceNotifications();
}

}  // namespace quor
