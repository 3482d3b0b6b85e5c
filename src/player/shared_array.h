#pragma once
// An Array whose copies share one set of items until one of them is changed: a copy
// costs a reference count, so a copy can be handed to another thread (a save writing
// the playlist) at once, however many items it holds. Changing a copy that is shared
// copies its items first, so what the other copies read never changes under them.
//
// Copies may be read and dropped on any thread; each copy itself is used by one thread
// at a time. The count is the program's own atomic rather than std::shared_ptr's,
// whose use_count() does not order the last reader's reads before the writer's change.

#include "text/array.h"

#include <atomic>
#include <utility>

template <class T> class SharedArray {
  public:
    SharedArray() : shared_(new Shared) {}
    explicit SharedArray(Array<T> items) : shared_(new Shared{std::move(items)}) {}
    SharedArray(const SharedArray& other) : shared_(other.shared_) {
        // A copy is made from a copy that holds a reference: nothing needs ordering.
        shared_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    SharedArray(SharedArray&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
    SharedArray& operator=(SharedArray other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~SharedArray() { release(); }

    const Array<T>& operator*() const { return shared_->items; }
    const Array<T>* operator->() const { return &shared_->items; }

    // The items to change, after copying them when another copy still shares them.
    Array<T>& edit() {
        // Acquire: a reader on another thread that has just dropped its copy has
        // finished reading before the items change.
        if (shared_->owners.load(std::memory_order_acquire) != 1) {
            Shared* own = new Shared{shared_->items};
            release();
            shared_ = own;
        }
        return shared_->items;
    }

  private:
    struct Shared {
        Array<T> items;
        std::atomic<long> owners{1};
    };

    void release() {
        // Release: this copy's reads come before whatever the next owner does; acquire:
        // the last owner frees the items after every other reader is done.
        if (shared_ && shared_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete shared_;
    }

    Shared* shared_;
};
