#pragma once
// Which rows of each pixel column the lines drawn later will paint over anyway. The waveform
// chart draws its channels one over the other; working from the last-drawn channel back, each
// earlier one needs only the rows nobody covers after it. With a dozen overlapping channels this
// fills each pixel about once instead of a dozen times.
#include <vector>

namespace quor {

class ColumnCover {
  public:
    // Rows top <= y < bottom.
    struct Rows {
        int top = 0;
        int bottom = 0;
        friend bool operator==(const Rows&, const Rows&) = default;
    };

    // Keeps track of columns first <= x < first + count; other columns are never covered.
    ColumnCover(int first, int count);

    // The parts of `rows` in column x not covered yet, top first, into `parts` (cleared first).
    void uncovered(int x, Rows rows, std::vector<Rows>& parts) const;
    void cover(int x, Rows rows);

  private:
    const std::vector<Rows>* column(int x) const;

    int first_;
    // Per column: covered rows, sorted, disjoint and not touching.
    std::vector<std::vector<Rows>> columns_;
};

// Whether filling only `before` and `at`, the uncovered parts of `rows` in a 2 px span's two
// pixel columns, costs less than filling all of `rows` at once. Filling a rectangle costs a
// fixed amount plus a little per row, about the same for a row of one pixel or two.
bool splitFillPays(ColumnCover::Rows rows, const std::vector<ColumnCover::Rows>& before,
                   const std::vector<ColumnCover::Rows>& at);

}  // namespace quor
