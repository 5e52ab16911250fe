#include "kernel/real_job.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "kernel/digit_conversion.h"

namespace orbenta::kernel {

namespace {

constexpr uint32_t kJobMagic = 0x4a4b524f;     // "ORKJ"
constexpr uint32_t kAnswerMagic = 0x414b524f;  // "ORKA"

class Writer {
 public:
  template <typename T>
  void Put(T value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  void PutBytes(const void* data, std::size_t count) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + count);
    if (count != 0) std::memcpy(bytes_.data() + at, data, count);
  }
  void PutNatural(const Natural& n) {
    const uint64_t limbs = n.Limbs();
    Put(limbs);
    PutBytes(mpz_limbs_read(n.get()), limbs * sizeof(mp_limb_t));
  }
  void PutScaled(const ScaledNumber& x) {
    Put(x.exponent);
    Put(static_cast<uint8_t>(x.negative));
    Put(x.base);
    PutNatural(x.magnitude);
  }
  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  template <typename T>
  T Get() {
    T value;
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
  }
  const std::byte* Take(uint64_t count) {
    if (count > bytes_.size() - at_) throw std::invalid_argument("A kernel job block is cut short");
    const std::byte* data = bytes_.data() + at_;
    at_ += count;
    return data;
  }
  uint64_t Left() const noexcept { return bytes_.size() - at_; }
  Natural GetNatural() {
    const uint64_t limbs = Get<uint64_t>();
    if (limbs > Left() / sizeof(mp_limb_t) || limbs > kMaxLimbs) {
      throw std::invalid_argument("A kernel job block is cut short");
    }
    const std::byte* data = Take(limbs * sizeof(mp_limb_t));
    Natural n;
    if (limbs == 0) return n;
    mp_limb_t* out = mpz_limbs_write(n.get(), static_cast<mp_size_t>(limbs));
    std::memcpy(out, data, limbs * sizeof(mp_limb_t));
    mpz_limbs_finish(n.get(), static_cast<mp_size_t>(limbs));
    return n;
  }
  ScaledNumber GetScaled() {
    ScaledNumber x;
    x.exponent = Get<int64_t>();
    x.negative = Get<uint8_t>() != 0;
    x.base = Get<uint64_t>();
    x.magnitude = GetNatural();
    return x;
  }

 private:
  std::span<const std::byte> bytes_;
  uint64_t at_ = 0;
};

}  // namespace

std::vector<std::byte> EncodeRealJob(const RealJob& job) {
  Writer out;
  out.Put(kJobMagic);
  out.Put(static_cast<uint32_t>(job.request.kind));
  out.Put(static_cast<uint32_t>(job.request.trig));
  out.Put(job.request.degree);
  out.Put(job.request.base);
  out.Put(job.request.fractionDigits);
  out.Put(job.digitBase);
  out.PutScaled(job.request.x);
  out.PutScaled(job.request.y);
  return out.Take();
}

RealJob DecodeRealJob(std::span<const std::byte> bytes) {
  Reader in(bytes);
  if (in.Get<uint32_t>() != kJobMagic) throw std::invalid_argument("Not a kernel job");
  RealJob job;
  const uint32_t kind = in.Get<uint32_t>();
  const uint32_t trig = in.Get<uint32_t>();
  if (kind > static_cast<uint32_t>(RealKind::kTrig) || trig > static_cast<uint32_t>(TrigFunction::kArcCosech)) {
    throw std::invalid_argument("A kernel job names an unknown function");
  }
  job.request.kind = static_cast<RealKind>(kind);
  job.request.trig = static_cast<TrigFunction>(trig);
  job.request.degree = in.Get<uint64_t>();
  job.request.base = in.Get<uint64_t>();
  job.request.fractionDigits = in.Get<int64_t>();
  job.digitBase = in.Get<uint64_t>();
  job.request.x = in.GetScaled();
  job.request.y = in.GetScaled();
  return job;
}

std::vector<std::byte> EncodeRealJobAnswer(const RealJobAnswer& answer) {
  Writer out;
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
  Reader in(bytes);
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
  if (count > in.Left() / sizeof(uint32_t)) throw std::invalid_argument("A kernel job's answer is cut short");
  answer.digits.resize(count);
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
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kDomain;
  } catch (const KernelSizeError&) {
    answer = RealJobAnswer{};
    answer.status = RealJobStatus::kSize;
  } catch (const std::bad_alloc&) {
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
