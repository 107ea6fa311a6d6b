#pragma once
// The tuning guide's key tiles: one per chosen key, named GuideKeyTile<k>, grey while the key
// waits for its press, green once a press of it was caught, orange when its only presses were
// not counted (two keys at once, or already going at the start). A key too noisy to pass says so
// on its tile whatever its colour.
#include <QWidget>
#include <array>
#include <cstdint>

class QGridLayout;
class QLabel;

namespace quor {

class GuideKeyTiles : public QWidget {
    Q_OBJECT
  public:
    enum class State { waiting, caught, rejected };

    explicit GuideKeyTiles(QWidget* parent);

    // Shows a waiting tile for each key in keySet, and none for the others.
    void reset(std::uint16_t keySet);
    // `detail` is a second line under the key's name ("" for none).
    void setTile(int key, State state, const QString& detail, bool noisy);

    QLabel* tile(int key) const;
    State state(int key) const { return states_[static_cast<std::size_t>(key)]; }

    static QColor colour(State state);

  private:
    QGridLayout* grid_;
    std::array<QLabel*, 16> tiles_{};
    std::array<State, 16> states_{};
};

}  // namespace quor
