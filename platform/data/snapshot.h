#pragma once
// The observers of a dataset or a data source as they stand when a notification starts: a
// handler may add or remove observers meanwhile. A few are held without allocating.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvel::detail {

template <typename T, std::size_t N = 8>
class ListSnapshot {
public:
    explicit ListSnapshot(const std::vector<T*>& list) : size_(list.size())
    {
        if (size_ <= N)
            std::copy(list.begin(), list.end(), small_);
        else
            large_ = list;
    }
    ListSnapshot(const ListSnapshot&) = delete;
    ListSnapshot& operator=(const ListSnapshot&) = delete;
    T* const* begin() const { return size_ <= N ? small_ : large_.data(); }
    T* const* end() const { return begin() + size_; }

private:
    std::size_t size_;
    T* small_[N];
    std::vector<T*> large_;
};

} // namespace korvel::detail
