#pragma once

#include <atomic>
#include <limits>

namespace orbenta {

// One option value of the settings record.
//
// The options dialog (UI thread) and the built-in "enable_extnumber" (script thread) write single
// options while the script thread, the calculation workers and the plotting threads read them
// without a lock. Each value is therefore a relaxed atomic: a reader sees either the old or the new
// value, never a torn one. Options are independent of each other, so no reader needs several of
// them to change together; each calculation reads the ones it needs once, when it starts (the
// operation context of the number core), so a change never reaches a calculation under way.
//
// A Setting reads and writes like the plain value it holds (`options.DivExact = 50;`,
// `int digits = options.DivExact;`), so the record keeps its plain field-by-name use.
template <typename T>
class Setting {
  static_assert(std::atomic<T>::is_always_lock_free, "a setting must be readable from any thread");

 public:
  constexpr Setting() noexcept : value_(T{}) {}
  constexpr Setting(T value) noexcept : value_(value) {}  // NOLINT: reads like the plain value
  Setting(const Setting& other) noexcept : value_(other.get()) {}
  Setting& operator=(const Setting& other) noexcept {
    set(other.get());
    return *this;
  }
  Setting& operator=(T value) noexcept {
    set(value);
    return *this;
  }

  operator T() const noexcept { return get(); }  // NOLINT: reads like the plain value
  T get() const noexcept { return value_.load(std::memory_order_relaxed); }
  void set(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

// A setting that, once told to (DeriveWhenRead), works its value out on its
// first read, on whichever thread reads first, by `Derive` (a function safe on
// any thread); a value given meanwhile stands.
template <typename T, T (*Derive)()>
class DerivedSetting {
  static_assert(std::atomic<T>::is_always_lock_free, "a setting must be readable from any thread");
  static constexpr T kToDerive = std::numeric_limits<T>::min();

 public:
  constexpr DerivedSetting() noexcept : value_(T{}) {}
  constexpr DerivedSetting(T value) noexcept : value_(value) {}  // NOLINT: reads like the plain value
  DerivedSetting(const DerivedSetting& other) noexcept : value_(other.value_.load(std::memory_order_relaxed)) {}
  DerivedSetting& operator=(const DerivedSetting& other) noexcept {
    value_.store(other.value_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  DerivedSetting& operator=(T value) noexcept {
    set(value);
    return *this;
  }

  operator T() const noexcept { return get(); }  // NOLINT: reads like the plain value
  T get() const noexcept {
    T value = value_.load(std::memory_order_relaxed);
    if (value != kToDerive) return value;
    const T derived = Derive();
    return value_.compare_exchange_strong(value, derived, std::memory_order_relaxed) ? derived : value;
  }
  void set(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
  void DeriveWhenRead() noexcept { value_.store(kToDerive, std::memory_order_relaxed); }

 private:
  mutable std::atomic<T> value_;
};

}  // namespace orbenta
