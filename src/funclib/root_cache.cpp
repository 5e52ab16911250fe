/*
 * Keeps copies of found roots in two parallel vectors, entries and precisions, that one mutex
 * guards for all threads. A caller asks Find for an index and hands it to Root, which returns a
 * separate copy. The lock is released between the two calls, so other threads may append
 * meanwhile.
 */
#include "funclib/root_cache.h"

#include <new>

#include "extnum/ext_number_operation.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

namespace {

// Reuses the target's object when there is one, so its address stays the same across assignments.
void CopyMember(std::unique_ptr<ExtNumber>& target, const std::unique_ptr<ExtNumber>& source) {
  if (!source) {
    target.reset();
    return;
  }
  if (!target) target = std::make_unique<ExtNumber>();
  target->Assign(source.get());
}

// The digit base is tested first, so equal values in different bases count as different and
// Compare sees only operands of one base.
bool SameValue(const ExtNumberOperation& ops, const ExtNumber* a, const ExtNumber* b) {
  return a->DigitCapacity == b->DigitCapacity && ops.Compare(a, b) == kExtEqual;
}

}  // namespace

ExtNumberTriple& ExtNumberTriple::operator=(const ExtNumberTriple& other) {
  Assign(other);
  return *this;
}

void ExtNumberTriple::Assign(const ExtNumberTriple& other) {
  if (this == &other) return;
  CopyMember(number, other.number);
  CopyMember(degree, other.degree);
  CopyMember(root, other.root);
}

void RootCache::Add(const ExtNumberOperation& ops, const ExtNumber* number, const ExtNumber* degree,
                    const ExtNumber* root, int32_t precision) {
  if (!IsValidPointer(number) || !IsValidPointer(degree) || !IsValidPointer(root)) throw std::bad_alloc();
  auto entry = std::make_unique<ExtNumberTriple>();
  // Copied before the lock is taken, so other threads wait only for the two appends.
  entry->number = ops.Copy(number);
  entry->degree = ops.Copy(degree);
  entry->root = ops.Copy(root);
  std::lock_guard hold(mutex_);
  entries_.push_back(std::move(entry));
  precisions_.push_back(precision);
}

int32_t RootCache::Find(const ExtNumberOperation& ops, const ExtNumber* number, const ExtNumber* degree,
                        int32_t precision) const {
  if (!IsValidPointer(number) || !IsValidPointer(degree)) throw std::bad_alloc();
  std::lock_guard hold(mutex_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ExtNumberTriple& entry = *entries_[i];
    // A root with more digits serves a request for fewer: an entry stored with 50 answers 30 but
    // not 60.
    if (entry.root && precisions_[i] >= precision && SameValue(ops, entry.number.get(), number) && SameValue(ops, entry.degree.get(), degree)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

std::unique_ptr<ExtNumber> RootCache::Root(const ExtNumberOperation& ops, int32_t index) const {
  std::lock_guard hold(mutex_);
  // Find's -1 ends here as null, so its result can be passed on unchecked.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return ops.Copy(entries_[index]->root.get());
}

int32_t RootCache::Size() const {
  std::lock_guard hold(mutex_);
  return static_cast<int32_t>(entries_.size());
}

}  // namespace orbenta
