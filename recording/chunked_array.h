#pragma once
// An append-only array stored in fixed-size chunks. Growth never moves the elements already
// stored, so a recording of hours grows without the copy spikes of one large vector.
#include <cstddef>
#include <memory>
#include <vector>

namespace quor::detail {

template <typename T, unsigned ChunkBits>
class ChunkedArray {
  public:
    static constexpr std::size_t chunkSize = std::size_t{1} << ChunkBits;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Unchecked: the caller keeps i < size().
    T operator[](std::size_t i) const { return chunks_[i >> ChunkBits][i & (chunkSize - 1)]; }

    // Element i and those after it up to the end of its chunk lie contiguous from here.
    const T* data(std::size_t i) const { return &chunks_[i >> ChunkBits][i & (chunkSize - 1)]; }

    void push_back(T value) {
        if ((size_ & (chunkSize - 1)) == 0 && (size_ >> ChunkBits) == chunks_.size()) {
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
        }
        chunks_[size_ >> ChunkBits][size_ & (chunkSize - 1)] = value;
        ++size_;
    }

    // Releases every chunk: a cleared recording gives its memory back.
    void clear() {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }

    std::size_t memoryBytes() const {
        return chunks_.size() * chunkSize * sizeof(T) +
               chunks_.capacity() * sizeof(std::unique_ptr<T[]>);
    }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace quor::detail
