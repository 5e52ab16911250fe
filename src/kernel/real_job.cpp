/*
 * Turns a real-function job and its answer into flat byte blocks and back, and computes the
 * answer. One side encodes a job; the other decodes it, runs AnswerRealJob and encodes the result
 * for the first to decode. Each decoder must read in its encoder's exact order and widths, since
 * the blocks carry no field names; a leading magic number tells jobs from answers.
 */
#include "kernel/real_job.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "kernel/digit_conversion.h"
#include "kernel/job_bytes.h"

namespace orbenta::kernel {

namespace {

constexpr uint32_t kJobMagic = 0x4a4b524f;     // "ORKJ"
constexpr uint32_t kAnswerMagic = 0x414b524f;  // "ORKA"

// Fields go out one by one, so no struct padding is written. GetScaled takes them back as 8, 1 and
// 8 bytes and then the natural, so a change here needs the same change there.
void PutScaled(JobWriter& out, const ScaledNumber& x) {
  out.Put(x.exponent);
  out.Put(static_cast<uint8_t>(x.negative));
  out.Put(x.base);
  out.PutNatural(x.magnitude);
}

ScaledNumber GetScaled(JobReader& in) {
  ScaledNumber x;
  x.exponent = in.Get<int64_t>();
  x.negative = in.Get<uint8_t>() != 0;
  x.base = in.Get<uint64_t>();
  x.magnitude = in.GetNatural();
  return x;
}

}  // namespace

std::vector<std::byte> EncodeRealJob(const RealJob& job) {
  JobWriter out;
  out.Put(kJobMagic);
  out.Put(static_cast<uint32_t>(job.request.kind));
  out.Put(static_cast<uint32_t>(job.request.trig));
  out.Put(job.request.degree);
  out.Put(job.request.base);
  out.Put(job.request.fractionDigits);
  out.Put(job.digitBase);
  PutScaled(out, job.request.x);
  PutScaled(out, job.request.y);
  return out.Take();
}

RealJob DecodeRealJob(std::span<const std::byte> bytes) {
  JobReader in(bytes);
  if (in.Get<uint32_t>() != kJobMagic) throw std::invalid_argument("Not a kernel job");
  RealJob job;
  const uint32_t kind = in.Get<uint32_t>();
  const uint32_t trig = in.Get<uint32_t>();
  // Checked before the casts below, so no number past the last enumerator named here gets into the
  // enums. An enumerator appended after either bound is refused until the bound moves with it.
  if (kind > static_cast<uint32_t>(RealKind::kTrig) || trig > static_cast<uint32_t>(TrigFunction::kArcCosech)) {
    throw std::invalid_argument("A kernel job names an unknown function");
  }
  job.request.kind = static_cast<RealKind>(kind);
  job.request.trig = static_cast<TrigFunction>(trig);
  job.request.degree = in.Get<uint64_t>();
  job.request.base = in.Get<uint64_t>();
  job.request.fractionDigits = in.Get<int64_t>();
  job.digitBase = in.Get<uint64_t>();
  job.request.x = GetScaled(in);
  job.request.y = GetScaled(in);
  return job;
}

std::vector<std::byte> EncodeRealJobAnswer(const RealJobAnswer& answer) {
  JobWriter out;
  out.Put(kAnswerMagic);
  out.Put(static_cast<uint32_t>(answer.status));
  out.Put(static_cast<uint8_t>(answer.negative));
  out.Put(static_cast<uint8_t>(answer.exact));
  out.Put(static_cast<uint64_t>(answer.digits.size()));
  out.PutBytes(answer.digits.data(), answer.digits.size() * sizeof(uint32_t));
  out.Put(static_cast<uint64_t>(answer.failure.size()));
  out.PutBytes(answer.failure.data(), answer.failure.size());
  return out.Take();
}

RealJobAnswer DecodeRealJobAnswer(std::span<const std::byte> bytes) {
  JobReader in(bytes);
  if (in.Get<uint32_t>() != kAnswerMagic) throw std::invalid_argument("Not a kernel job's answer");
  RealJobAnswer answer;
  const uint32_t status = in.Get<uint32_t>();
  if (status > static_cast<uint32_t>(RealJobStatus::kFailed)) {
    throw std::invalid_argument("A kernel job's answer has an unknown status");
  }
  answer.status = static_cast<RealJobStatus>(status);
  answer.negative = in.Get<uint8_t>() != 0;
  answer.exact = in.Get<uint8_t>() != 0;
  const uint64_t count = in.Get<uint64_t>();
  // Dividing the bytes left avoids an overflow in count × 4, and checking before the resize keeps
  // a wrong count from asking for huge memory: with 10 bytes left, 2 digits pass and 3 are
  // refused.
  if (count > in.Left() / sizeof(uint32_t)) throw std::invalid_argument("A kernel job's answer is cut short");
  answer.digits.resize(count);
  // The digits begin 18 bytes into the block (4 + 4 + 1 + 1 + 8), not at a multiple of 4, so they
  // are copied, not read in place.
  if (count != 0) std::memcpy(answer.digits.data(), in.Take(count * sizeof(uint32_t)), count * sizeof(uint32_t));
  const uint64_t length = in.Get<uint64_t>();
  const std::byte* text = in.Take(length);
  answer.failure.assign(reinterpret_cast<const char*>(text), length);
  return answer;
}

RealJobAnswer AnswerRealJob(const RealJob& job) {
  RealJobAnswer answer;
  try {
    const Cut cut = Evaluate(job.request);
    AppendDigits(cut.digits, job.digitBase, answer.digits);
    answer.negative = cut.negative;
    answer.exact = cut.exact;
    answer.status = RealJobStatus::kValue;
  } catch (const KernelDomainError&) {
    // Each handler starts from a blank answer, so digits appended before the failure do not travel
    // with a refusal.
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kDomain;
  } catch (const KernelSizeError&) {
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kSize;
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a size refusal. This handler and the one for
    // KernelSizeError must stay ahead of std::exception, their base, which would turn both into
    // kFailed.
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kSize;
  } catch (const std::exception& error) {
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kFailed;
    answer.failure = error.what();
  }
  return answer;
}

}  // namespace orbenta::kernel
