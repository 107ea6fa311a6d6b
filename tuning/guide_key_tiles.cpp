/*
 * Builds sixteen tiles up front, eight to a row, all hidden; reset shows the ones whose bit is set
 * in a key mask and puts each back to waiting. setTile rewrites one tile's text and palette and
 * stores its state, so that state() can report it later. colour gives the background for each
 * state and is used by setTile.
 */
#include "tuning/guide_key_tiles.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("TuningGuideWindow", text);
}

// Key k lands in row k / 8 and column k % 8, so key 11 sits at row 1, column 3.
constexpr int tilesPerRow = 8;  // one bank of keys a row

}  // namespace

GuideKeyTiles::GuideKeyTiles(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GuideKeyTiles"));
    grid_ = new QGridLayout(this);
    grid_->setSpacing(6);
    // Every tile exists from construction and is only hidden, so tile(k) and state(k) have a label
    // for any k in 0..15.
    for (int k = 0; k < 16; ++k) {
        auto* tile = new QLabel(this);
        tile->setObjectName(QStringLiteral("GuideKeyTile%1").arg(k));
        tile->setAlignment(Qt::AlignCenter);
        tile->setMinimumSize(72, 56);
        tile->setAutoFillBackground(true);
        tile->setFrameStyle(QFrame::Box | QFrame::Plain);
        tile->hide();
        grid_->addWidget(tile, k / tilesPerRow, k % tilesPerRow);
        tiles_[static_cast<std::size_t>(k)] = tile;
    }
}

// waiting, and any value the switch does not list, falls through to the grey.
QColor GuideKeyTiles::colour(State state) {
    switch (state) {
        case State::caught:
            return {90, 200, 90};
        case State::rejected:
            return {250, 170, 60};
        case State::waiting:
            break;
    }
    return {215, 215, 215};
}

void GuideKeyTiles::reset(std::uint16_t keySet) {
    for (int k = 0; k < 16; ++k) {
        // Bit k of keySet picks key k: keySet 0x0005 shows keys 0 and 2 and hides the rest.
        const bool shown = ((keySet >> k) & 1U) != 0;
        tiles_[static_cast<std::size_t>(k)]->setVisible(shown);
        // Hidden tiles keep their last text and state; only shown tiles are set back to waiting.
        if (shown) setTile(k, State::waiting, QString(), false);
    }
}

void GuideKeyTiles::setTile(int key, State state, const QString& detail, bool noisy) {
    // Keys outside 0..15 are ignored here, but tile() and state() do no such check.
    if (key < 0 || key >= 16) return;
    QLabel* t = tiles_[static_cast<std::size_t>(key)];
    states_[static_cast<std::size_t>(key)] = state;
    QString text = QString::fromStdString(channelName(key));
    if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
    if (noisy)
        text += QLatin1Char('\n') + translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "噪声过大"));
    // The text is only set when it differs, so repeating the same call leaves the label as it is.
    if (t->text() != text) t->setText(text);
    QPalette palette = t->palette();
    palette.setColor(QPalette::Window, colour(state));
    // A noisy key gets dark red text over whatever background its state gives.
    palette.setColor(QPalette::WindowText, noisy ? QColor(180, 0, 0) : QColor(Qt::black));
    t->setPalette(palette);
}

QLabel* GuideKeyTiles::tile(int key) const {
    return tiles_[static_cast<std::size_t>(key)];
}

}  // namespace quor
