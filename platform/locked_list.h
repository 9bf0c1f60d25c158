#pragma once
// A list with its own lock. LockList gives the list while holding the lock until the returned
// guard goes; the lock is recursive, like a critical section, so a handler that runs under it
// may take it again.

#include <mutex>
#include <vector>

template <class T>
class TLockedList final {
  public:
    class Locked final {
      public:
        explicit Locked(TLockedList& owner) : guard_(owner.lock_), items_(owner.items_) {}
        std::vector<T>& operator*() { return items_; }
        std::vector<T>* operator->() { return &items_; }

      private:
        std::unique_lock<std::recursive_mutex> guard_;
        std::vector<T>& items_;
    };

    Locked LockList() { return Locked(*this); }

    void Add(T item) {
        std::lock_guard guard(lock_);
        items_.push_back(std::move(item));
    }

    int Count() {
        std::lock_guard guard(lock_);
        return int(items_.size());
    }

  private:
    std::recursive_mutex lock_;
    std::vector<T> items_;
};
