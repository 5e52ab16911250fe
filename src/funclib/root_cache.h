#pragma once

// Three extreme numbers kept together, and the library's root cache built of
// them. In the cache a triple holds a root, its radicand and its degree; as a
// power hint the same members hold a power, its base and its exponent.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "extnum/ext_number.h"

namespace orbenta {

class ExtNumberOperation;

struct ExtNumberTriple {
  ExtNumberTriple() = default;
  ExtNumberTriple(const ExtNumberTriple& other) { Assign(other); }
  ExtNumberTriple& operator=(const ExtNumberTriple& other);

  // Copies the three numbers of `other` into this triple; a member `other`
  // lacks is left empty here too.
  void Assign(const ExtNumberTriple& other);

  std::unique_ptr<ExtNumber> root;
  std::unique_ptr<ExtNumber> number;
  std::unique_ptr<ExtNumber> degree;
};

// Roots found before, for any thread. Entries are appended in order and never
// removed, so an index stays valid for the life of the cache.
class RootCache {
 public:
  static constexpr int32_t kExactRoot = INT32_MAX;

  // Appends copies of the three numbers; `precision` is the count of
  // fraction digits the root was found to (kExactRoot: as good as any).
  // Null raises std::bad_alloc.
  void Add(const ExtNumberOperation& ops, const ExtNumber* number, const ExtNumber* degree, const ExtNumber* root,
           int32_t precision = kExactRoot);
  // The first entry whose radicand and degree equal the given ones (same
  // digit base, equal values) and whose root has at least `precision`
  // fraction digits, or -1.
  int32_t Find(const ExtNumberOperation& ops, const ExtNumber* number, const ExtNumber* degree,
               int32_t precision = 0) const;
  // A copy of an entry's root; null for an index outside the cache.
  std::unique_ptr<ExtNumber> Root(const ExtNumberOperation& ops, int32_t index) const;
  int32_t Size() const;

 private:
  mutable std::mutex mutex_;  // guards entries_
  std::vector<std::unique_ptr<ExtNumberTriple>> entries_;
  std::vector<int32_t> precisions_;  // one per entry
};

}  // namespace orbenta
