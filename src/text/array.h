#pragma once
// The program's growable, 1-based array. An index outside 1..count is a programming
// error: it stops the program at once instead of reading or writing stray memory.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

template <class T> class Array {
  public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }

    T& operator[](int index) { return items_[checked(index)]; }
    const T& operator[](int index) const { return items_[checked(index)]; }

    void add(T value) { items_.push_back(std::move(value)); }
    // Makes room for `n` items in all, so that adding up to them moves none.
    void reserve(int n) { items_.reserve(static_cast<std::size_t>(n > 0 ? n : 0)); }
    void remove(int index) { items_.erase(items_.begin() + checked(index)); }
    void clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    bool operator==(const Array&) const = default;

  private:
    std::size_t checked(int index) const {
        if (index < 1 || index > count()) {
            std::fprintf(stderr, "tovrik: array index %d outside 1..%d\n", index, count());
            std::abort();
        }
        return static_cast<std::size_t>(index - 1);
    }

    std::vector<T> items_;
};
