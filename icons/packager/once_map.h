// A cache whose values are made once per key, safe to use from several
// threads: two threads asking for the same key get the one value, made by
// one of them while the other waits; different keys are made side by side.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace velmora {

template <class Key, class Value>
class OnceMap {
 public:
  // The value for the key, made by make() on first use. When make() throws,
  // nothing is kept and the failure goes to the caller; a caller waiting
  // for the key, or the next one, makes it again.
  template <class Make>
  const Value& Get(const Key& key, Make&& make) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[key];  // map nodes stay where they are
    changed_.wait(lock, [&] { return slot.state != State::Making; });
    if (slot.state == State::Made) return slot.value;  // never changed again
    slot.state = State::Making;
    lock.unlock();
    try {
      Value value = make();
      lock.lock();
      slot.value = std::move(value);
      slot.state = State::Made;
    } catch (...) {
      lock.lock();
      slot.state = State::Empty;
      changed_.notify_all();
      throw;
    }
    changed_.notify_all();
    return slot.value;
  }

 private:
  enum class State { Empty, Making, Made };
  struct Slot {
    State state = State::Empty;
    Value value{};
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Slot> slots_;
};

}  // namespace velmora
