// A cache whose values are made once per key, safe to use from several
// threads: two threads asking for the same key get the one value, made by
// one of them while the other waits; different keys are made side by side.
#pragma once

#include <map>
#include <mutex>

namespace velmora {

template <class Key, class Value>
class OnceMap {
 public:
  // The value for the key, made by make() on first use. When make() throws,
  // nothing is kept and the failure goes to the caller; the next caller for
  // the key tries again.
  template <class Make>
  const Value& Get(const Key& key, Make&& make) {
    Slot* slot;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot = &slots_[key];  // map nodes stay where they are
    }
    std::call_once(slot->made, [&] { slot->value = make(); });
    return slot->value;
  }

 private:
  struct Slot {
    std::once_flag made;
    Value value{};
  };
  std::mutex mutex_;
  std::map<Key, Slot> slots_;
};

}  // namespace velmora
