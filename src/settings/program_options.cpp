#include "settings/program_options.h"

#include <cstring>

#include "platform/memory_status.h"
#include "runtime/memory_sizes.h"
#include "settings/library_constants.h"

namespace orbenta {

namespace {

constexpr int32_t kLastMemorySizeIndex = 34;

}  // namespace

ProgramOptions::ProgramOptions() : CustomPrintFont(DefaultPrintFont()) {}

int32_t MemorySizeIndexFor(uint64_t availablePhysicalBytes) {
  // The largest size below a quarter of the available memory: -1 when even the smallest reaches
  // it, the last index when every size stays below it.
  const uint64_t quarter = availablePhysicalBytes / 4;
  int32_t index = 0;
  while (index <= kLastMemorySizeIndex && MemorySizeByIndex(static_cast<uint32_t>(index)) < quarter) {
    ++index;
  }
  return index - 1;
}

int32_t MemorySizeIndexOfTheMachine() { return MemorySizeIndexFor(platform::AvailablePhysicalMemory()); }

void ProgramOptions::DeriveProgramMemorySize(uint64_t availablePhysicalBytes) {
  if (ProgramMemorySizeIndex64 != 0) return;
  ProgramMemorySizeIndex64 = MemorySizeIndexFor(availablePhysicalBytes);
}

void ProgramOptions::DeriveStackSize() {
  StackSizeExecution = MemorySizeByIndex(static_cast<uint32_t>(StackSizeExecutionIndex.get()));
}

void ProgramOptions::DeriveLogLimit() {
  int64_t unit = 0;
  switch (OutputErrorSizeIndex) {
    case kLogSizeBytes: unit = 1; break;
    case kLogSizeKiB: unit = int64_t{1} << 10; break;
    case kLogSizeMiB: unit = int64_t{1} << 20; break;
    case kLogSizeGiB: unit = int64_t{1} << 30; break;
    default: return;  // an unknown unit keeps the previous limit
  }
  // A 32-bit count times at most 2^30 always fits 64 bits.
  OutputErrorSizeBytes = int64_t{OutputErrorBufferSize} * unit;
}

void ProgramOptions::SetConstantFromText(const char* digits, const char* name) {
  if (digits == nullptr || name == nullptr) return;
  LibraryConstants::Constant which;
  if (std::strcmp(name, "pi") == 0) {
    which = LibraryConstants::kPi;
  } else if (std::strcmp(name, "exp") == 0) {
    which = LibraryConstants::kE;
  } else {
    return;
  }
  if (const auto constants = InstalledLibraryConstants()) constants->SetConstantFromText(which, digits);
}

}  // namespace orbenta
