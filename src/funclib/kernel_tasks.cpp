/*
 * Carries out long big-number work from a self-contained task, either in this process or in the
 * kernel process, with the same code in both. RunKernelTask picks the place by digit count. For
 * the kernel process it measures the task, writes it into a block and decodes the block that comes
 * back; otherwise it gives the helper thread a task that owns its digits. On the far side
 * AnswerKernelTaskBlock decodes the task, passes it to DoKernelTask and encodes the answer, or the
 * failure for the caller to raise again. Measure, writer and reader describe one layout in one
 * order, so a change to a field has to be made in all three.
 */
#include "funclib/kernel_tasks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "funclib/calculation_refused.h"
#include "funclib/kernel_process.h"
#include "funclib/operation_codes.h"
#include "funclib/result_size.h"
#include "kernel/digit_conversion.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/gcd.h"
#include "kernel/job_bytes.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"
#include "kernel/scaled_number.h"
#include "runtime/run_control.h"

namespace orbenta::funclib_detail {

namespace {

// The task and its answer carry different marks, so a block read in the wrong direction is turned
// away at its first field.
constexpr uint32_t kTaskMagic = 0x544b524f;    // "ORKT"
constexpr uint32_t kAnswerMagic = 0x414b524f;  // "ORKA"

// How a task ended in the kernel process: its answer, or the failure the
// caller raises again.
enum class TaskEnd : uint32_t { kAnswer = 0, kRefused, kDomain, kSize, kMemory, kFailed };

// Shared by the whole process and atomic, because a ScopedKernelProcessMinDigits may swap it while
// other threads read it.
std::atomic<uint64_t> gProcessMinDigits{kKernelProcessMinDigits};

// Numbers the owned and the lent arrays as one list, owned first: with two owned arrays and one
// lent, place 2 is lent[0]. The subtraction cannot wrap, because the first test has already ruled
// out smaller places. The span is a view, good only while the task and the lender's digits live.
std::span<const ExtDigit> DigitsAt(const KernelTask& task, size_t at) {
  if (at < task.digits.size()) return task.digits[at];
  if (at - task.digits.size() < task.lent.size()) return task.lent[at - task.digits.size()];
  throw std::invalid_argument("A kernel task lacks its digits");
}
// A task short of its operands throws instead of reading past the end. In the kernel process
// AnswerKernelTaskBlock turns that throw into a kFailed end.
uint64_t NumberAt(const KernelTask& task, size_t at) {
  if (at >= task.numbers.size()) throw std::invalid_argument("A kernel task lacks its numbers");
  return task.numbers[at];
}
const kernel::Natural& NaturalAt(const KernelTask& task, size_t at) {
  if (at >= task.naturals.size()) throw std::invalid_argument("A kernel task lacks its naturals");
  return task.naturals[at];
}

KernelTaskAnswer Product(const KernelTask& task, KernelSteps& steps) {
  const ProductOperand x = ProductOperandOf(DigitsAt(task, 0), DigitsAt(task, 1), task.baseCode);
  KernelTaskAnswer answer;
  // Counts the owned arrays alone. That holds because RunKernelTask and DecodeKernelTask both move
  // lent arrays into digits before the work starts.
  if (task.digits.size() < 4) {
    // Passing the same object twice matters: DigitProduct compares addresses to take the squaring
    // way.
    answer.digits.push_back(DigitProduct(x, x));
  } else {
    answer.digits.push_back(
        DigitProduct(x, ProductOperandOf(DigitsAt(task, 2), DigitsAt(task, 3), task.baseCode)));
  }
  steps.Done(1);
  return answer;
}

// The digits the long division writes, exactly (the integer quotient and
// remainder are unique, and the fraction digits are those of the quotient
// truncated at P' places).
KernelTaskAnswer Quotient(const KernelTask& task, KernelSteps& done) {
  const std::span<const ExtDigit> integer = DigitsAt(task, 0);
  const std::span<const ExtDigit> fraction = DigitsAt(task, 1);
  const std::span<const ExtDigit> by = DigitsAt(task, 2);
  const int32_t mode = static_cast<int32_t>(NumberAt(task, 0));
  // Signed values travel in the unsigned numbers list; the cast back restores a negative count.
  const int64_t working = static_cast<int64_t>(NumberAt(task, 1));
  const int32_t baseCode = task.baseCode;
  const uint64_t base = static_cast<uint64_t>(DigitBase(baseCode));
  const kernel::Natural d = NaturalOfDigits(by, baseCode);
  // The conversions and divisions here are handed no stop to ask, so an abandoned task can be
  // given up only between them.
  done.GiveUpIfAbandoned();
  KernelTaskAnswer out;
  out.digits.resize(3);
  out.numbers.assign(2, 0);  // the fraction digits written, 1 when digits were left beyond them
  if (mode == kDivideIntegerQuotient) {
    // Nothing reads the remainder: neither found nor written out.
    const kernel::Natural n = NaturalOfDigits(integer, baseCode);
    done.GiveUpIfAbandoned();
    const kernel::Natural quotient = kernel::Quotient(n, d);
    done.GiveUpIfAbandoned();
    out.digits[0] = DigitsOfNatural(quotient, baseCode);
    done.Done(1);
    return out;
  }
  const kernel::Natural n = NaturalOfDigits(integer, baseCode);
  done.GiveUpIfAbandoned();
  kernel::QuotientRemainder whole = kernel::DivideWithRemainder(n, d);
  done.Done(1);
  // The integer quotient is written for each mode. The remainder's digits go out only when no
  // fraction is wanted, since the fraction phase uses the remainder up.
  out.digits[0] = DigitsOfNatural(whole.quotient, baseCode);
  done.GiveUpIfAbandoned();
  if (mode != kDivideQuotient) {
    out.digits[2] = DigitsOfNatural(whole.remainder, baseCode);
    return out;
  }
  // An exact division with no fraction digits to bring down is finished: both numbers stay 0 and
  // the fraction stays empty.
  if (whole.remainder.IsZero() && fraction.empty()) return out;
  // P' digits: the fraction digits of n (as many as fit), then zeros
  // brought down after the remainder of the integer phase.
  const int64_t fractionDigits =
      working + static_cast<int64_t>(fraction.size()) +
      std::max<int64_t>(0, static_cast<int64_t>(by.size()) - static_cast<int64_t>(integer.size()));
  // With 5 working digits, a fraction of 2 digits, a divisor of 3 digits and an integer part of 1
  // digit, this is 5 + 2 + 2 = 9 places.
  out.numbers[0] = fractionDigits;
  if (fractionDigits <= 0) return out;
  const uint64_t places = static_cast<uint64_t>(fractionDigits);
  // A negative working count can leave fewer places than the fraction has digits; then only its
  // leading digits are brought down.
  const uint64_t taken = std::min<uint64_t>(places, fraction.size());
  // Brings all the places down at once instead of digit by digit. For 7.5 / 2 with 3 places the
  // integer phase leaves remainder 1, so top is 1 · 1000 plus the fraction 5 · 100, which is 1500.
  // Divided by 2 that gives 750 and nothing left over, the fraction digits of 3.750.
  kernel::Natural top = kernel::MultiplyByBasePower(whole.remainder, base, places);
  const kernel::Natural brought = kernel::MultiplyByBasePower(
      NaturalOfDigits(fraction.first(taken), baseCode), base, places - taken);
  mpz_add(top.get(), top.get(), brought.get());
  const kernel::QuotientRemainder cut = kernel::DivideWithRemainder(top, d);
  out.numbers[1] = cut.remainder.IsZero() ? 0 : 1;
  const DigitArray significant = DigitsOfNatural(cut.quotient, baseCode);
  // The quotient has lost its leading zeros, which are real fraction digits: 1 / 80 at 4 places
  // gives 10000 / 80 = 125, written as 0125. The subtraction cannot wrap: the remainder is below d
  // and the brought digits are below base^places, so the quotient is below base^places and has at
  // most that many digits.
  out.digits[1].assign(places - significant.size(), ExtDigit());
  out.digits[1].insert(out.digits[1].end(), significant.begin(), significant.end());
  done.Done(2);
  return out;
}

// The base arrives as a natural and not as digits, so only the result has to be converted here.
KernelTaskAnswer Power(const KernelTask& task, KernelSteps& steps) {
  const uint64_t e = NumberAt(task, 0);
  // Runs inside the power as it advances, so the step count moves during the long part of the work
  // and not just at its end.
  const kernel::Natural p = kernel::PowerInSteps(NaturalAt(task, 0), e, [&steps](uint64_t done, uint64_t) {
    steps.Done(static_cast<int32_t>(done));
  });
  KernelTaskAnswer answer;
  answer.digits.push_back(DigitsOfNatural(p, task.baseCode));
  // The final count is the number of bits in the exponent: 4 for e = 10, which is 1010 in binary,
  // and 0 for e = 0.
  steps.Done(std::bit_width(e));
  return answer;
}

// Euclid's loop ends with one of the two zero and the other the gcd: the
// untouched copy of an operand that divides the other, else a remainder.
KernelTaskAnswer GreatestCommonDivisor(const KernelTask& task, KernelSteps& steps) {
  const kernel::Natural first = NaturalOfDigits(DigitsAt(task, 0), task.baseCode);
  const kernel::Natural second = NaturalOfDigits(DigitsAt(task, 1), task.baseCode);
  const kernel::Natural g = kernel::Gcd(first, second);
  steps.Done(1);
  KernelTaskAnswer answer;
  // Naming the operand spares converting and sending digits the caller already has. For 4 and 12
  // the gcd is the first operand, so the answer is 0; for 12 and 18 it is 6, neither operand, so
  // the answer is 2 with the digits of 6. Equal operands answer 0, as the first is compared first.
  if (g == first) {
    answer.numbers.push_back(0);
  } else if (g == second) {
    answer.numbers.push_back(1);
  } else {
    answer.numbers.push_back(2);
    answer.digits.push_back(DigitsOfNatural(g, task.baseCode));
  }
  return answer;
}

// Each radix digit is a natural of its own, since the radix may be far larger than the base of the
// cells. In base ten, 1234 split by radix 100 gives 34 and then 12, each sent as its own digit
// array.
KernelTaskAnswer RadixSplit(const KernelTask& task, KernelSteps& steps) {
  const std::vector<kernel::Natural> values = kernel::RadixDigits(NaturalOfDigits(DigitsAt(task, 0), task.baseCode),
                                                                  NaturalOfDigits(DigitsAt(task, 1), task.baseCode));
  steps.Done(1);
  KernelTaskAnswer answer;
  answer.digits.reserve(values.size());
  for (const kernel::Natural& value : values) answer.digits.push_back(DigitsOfNatural(value, task.baseCode));
  return answer;
}

// Covers the kinds whose answer is a single natural. DoKernelTask handles the kinds with an answer
// of another shape first, so they do not get here.
kernel::Natural WholeValue(const KernelTask& task) {
  switch (task.kind) {
    case KernelTaskKind::kFactorial: return kernel::Factorial(NumberAt(task, 0));
    // The division is exact only when c does not exceed n: 5! / 3! is 120 / 6 = 20.
    case KernelTaskKind::kFactorialQuotient:
      return kernel::ExactQuotient(kernel::Factorial(NumberAt(task, 0)), kernel::Factorial(NumberAt(task, 1)));
    case KernelTaskKind::kMultiFactorial: return kernel::MultiFactorial(NumberAt(task, 0), NumberAt(task, 1));
    case KernelTaskKind::kSuperFactorialQuotient: {
      kernel::Natural rest = kernel::SuperFactorial(NumberAt(task, 0));
      // sf(0) and sf(1) are both 1, so the division is skipped for them. Otherwise sf(4) / sf(2)
      // is 288 / 2 = 144. The divisor is made after the dividend, and c must not exceed n.
      if (const uint64_t c = NumberAt(task, 1); c > 1) rest = kernel::ExactQuotient(rest, kernel::SuperFactorial(c));
      return rest;
    }
    case KernelTaskKind::kMultinomial: return kernel::Multinomial(task.numbers);
    case KernelTaskKind::kBinomial: return kernel::Binomial(NaturalAt(task, 0), NumberAt(task, 0));
    case KernelTaskKind::kFallingFactorial: return kernel::FallingFactorial(NaturalAt(task, 0), NumberAt(task, 0));
    case KernelTaskKind::kLeastCommonMultiple: return LeastCommonMultiple(task.naturals, task.baseCode);
    case KernelTaskKind::kNaturalOfDigits: return NaturalOfDigits(DigitsAt(task, 0), task.baseCode);
    default: break;
  }
  throw std::invalid_argument("Not a kernel task");
}

// Digits are below 65 536 in every base: two bytes each, low byte first.
// They are written and read in chunks of this many, the stop asked between.
constexpr size_t kDigitChunk = size_t{1} << 16;

// An empty function means there is nobody to ask. Calling it would throw, so it is tested first.
bool Stopped(const KernelTaskStop& stopped) { return stopped && stopped(); }

// The caller provides two bytes of room for each digit. The stop is asked before each chunk, the
// first included, so false means the cells are written in part at most and must not be used. A
// digit of 300, which is 0x012c, becomes the bytes 2c 01.
bool PutDigitCells(unsigned char* cells, std::span<const ExtDigit> digits, const KernelTaskStop& stopped) {
  for (size_t at = 0; at < digits.size(); at += kDigitChunk) {
    if (Stopped(stopped)) return false;
    for (const ExtDigit& digit : digits.subspan(at, std::min(kDigitChunk, digits.size() - at))) {
      const auto value = static_cast<uint16_t>(digit.value);
      *cells++ = static_cast<unsigned char>(value & 0xff);
      *cells++ = static_cast<unsigned char>(value >> 8);
    }
  }
  return true;
}

// The count goes first, so that the reader knows how many cells follow. With no stop to ask, the
// cells are written to the end and the result needs no look.
void PutDigits(kernel::JobWriter& out, std::span<const ExtDigit> digits) {
  out.Put(static_cast<uint64_t>(digits.size()));
  PutDigitCells(reinterpret_cast<unsigned char*>(out.Extend(digits.size() * 2)), digits, nullptr);
}

// Nothing when stopped.
std::optional<DigitArray> GetDigits(kernel::JobReader& in, const KernelTaskStop& stopped) {
  const uint64_t count = in.GetCount(2);
  const auto* cells = reinterpret_cast<const unsigned char*>(in.Take(count * 2));
  DigitArray digits;
  digits.reserve(count);
  for (uint64_t at = 0; at < count; at += kDigitChunk) {
    if (Stopped(stopped)) return std::nullopt;
    for (uint64_t i = at, end = std::min<uint64_t>(count, at + kDigitChunk); i < end; ++i) {
      // The cells are read as unsigned bytes and widened before the shift, so a byte of 0xff stays
      // 255 and no sign creeps in: 2c 01 gives 44 + 256 = 300.
      digits.emplace_back(int64_t{cells[2 * i]} | int64_t{cells[2 * i + 1]} << 8);
    }
  }
  return digits;
}

// Without a stop the reader cannot return nothing, so the result may be dereferenced unseen.
DigitArray GetDigits(kernel::JobReader& in) { return *GetDigits(in, nullptr); }

// Writes the bytes of a task into a span of the kernel process's block, in
// the layout kernel::JobWriter gives them.
class SpanWriter {
 public:
  // Does not own the block, which has to outlive the writer.
  explicit SpanWriter(std::span<std::byte> out) : out_(out) {}
  template <typename T>
  void Put(T value) {
    // Copied bytewise because fields are not aligned: the header is 4 + 4 + 4 + 1 bytes, so the
    // first 64-bit count starts at offset 13.
    std::memcpy(Take(sizeof(T)), &value, sizeof(T));
  }
  std::byte* Take(size_t count) {
    // Compares with the room left instead of adding to at_, so a huge count cannot overflow the
    // test. A throw here means KernelTaskBytes and WriteKernelTask no longer agree.
    if (count > out_.size() - at_) throw std::logic_error("A kernel task outgrows its measure");
    std::byte* data = out_.data() + at_;
    at_ += count;
    return data;
  }

 private:
  std::span<std::byte> out_;
  // Bytes handed out so far; it does not pass the size of out_, which keeps the subtraction in
  // Take from wrapping.
  size_t at_ = 0;
};

void PutText(kernel::JobWriter& out, const std::string& text) {
  out.Put(static_cast<uint64_t>(text.size()));
  out.PutBytes(text.data(), text.size());
}

// Copies the text out of the block, so the string does not depend on the block's lifetime.
std::string GetText(kernel::JobReader& in) {
  const uint64_t length = in.GetCount(1);
  const std::byte* text = in.Take(length);
  return std::string(reinterpret_cast<const char*>(text), length);
}

// The text is written for each failure, even when empty, because the decoder reads it before it
// looks at which failure it was.
std::vector<std::byte> EncodeEnd(TaskEnd end, const std::string& text) {
  kernel::JobWriter out;
  out.Put(kAnswerMagic);
  out.Put(static_cast<uint32_t>(end));
  PutText(out, text);
  return out.Take();
}

}  // namespace

// The first five kinds shape their own answers and report their own steps. The rest come down to
// one natural from WholeValue and count as one step.
KernelTaskAnswer DoKernelTask(const KernelTask& task, KernelSteps& steps) {
  switch (task.kind) {
    case KernelTaskKind::kProduct: return Product(task, steps);
    case KernelTaskKind::kQuotient: return Quotient(task, steps);
    case KernelTaskKind::kPower: return Power(task, steps);
    case KernelTaskKind::kGcd: return GreatestCommonDivisor(task, steps);
    case KernelTaskKind::kRadixDigits: return RadixSplit(task, steps);
    default: break;
  }
  kernel::Natural value = WholeValue(task);
  steps.Done(1);
  KernelTaskAnswer answer;
  // The conversion to digits is long work too, so it is done here, where the task runs, and not by
  // the caller afterwards. The kinds handled in the switch above ignore this flag.
  if (task.digitsOut) {
    answer.digits.push_back(DigitsOfNatural(value, task.baseCode));
  } else {
    answer.naturals.push_back(std::move(value));
  }
  return answer;
}

// Adds up exactly what WriteKernelTask puts, field by field. A task with one number, no naturals
// and one array of 3 digits takes 13 + 16 + 8 + 8 + (8 + 6) = 59 bytes.
size_t KernelTaskBytes(const KernelTask& task) {
  size_t bytes = sizeof kTaskMagic + sizeof(uint32_t) + sizeof task.baseCode + sizeof(uint8_t);
  bytes += sizeof(uint64_t) * (1 + task.numbers.size());
  bytes += sizeof(uint64_t);
  for (const kernel::Natural& natural : task.naturals) bytes += sizeof(uint64_t) + natural.Limbs() * sizeof(mp_limb_t);
  bytes += sizeof(uint64_t);
  for (const DigitArray& digits : task.digits) bytes += sizeof(uint64_t) + digits.size() * 2;
  for (const std::span<const ExtDigit> digits : task.lent) bytes += sizeof(uint64_t) + digits.size() * 2;
  return bytes;
}

// Returns false as soon as the stop is seen, and the block is then incomplete. The stop is asked
// only while digits are written; numbers and naturals go out without a check.
bool WriteKernelTask(const KernelTask& task, std::span<std::byte> bytes, const KernelTaskStop& stopped) {
  SpanWriter out(bytes);
  out.Put(kTaskMagic);
  out.Put(static_cast<uint32_t>(task.kind));
  out.Put(task.baseCode);
  out.Put(static_cast<uint8_t>(task.digitsOut));
  out.Put(static_cast<uint64_t>(task.numbers.size()));
  for (const uint64_t number : task.numbers) out.Put(number);
  out.Put(static_cast<uint64_t>(task.naturals.size()));
  for (const kernel::Natural& natural : task.naturals) {
    const uint64_t limbs = natural.Limbs();
    out.Put(limbs);
    // Limbs are copied in the machine's own size and byte order, so writer and reader have to run
    // on the same kind of machine. Zero has no limbs and sends its count alone.
    if (limbs != 0) std::memcpy(out.Take(limbs * sizeof(mp_limb_t)), mpz_limbs_read(natural.get()), limbs * sizeof(mp_limb_t));
  }
  // Owned and lent arrays go out as one list, so the reader finds them all in digits. Writing the
  // owned ones first keeps the places that DigitsAt gives them.
  out.Put(static_cast<uint64_t>(task.digits.size() + task.lent.size()));
  const auto put = [&](std::span<const ExtDigit> digits) {
    out.Put(static_cast<uint64_t>(digits.size()));
    return PutDigitCells(reinterpret_cast<unsigned char*>(out.Take(digits.size() * 2)), digits, stopped);
  };
  for (const DigitArray& digits : task.digits) {
    if (!put(digits)) return false;
  }
  for (const std::span<const ExtDigit> digits : task.lent) {
    if (!put(digits)) return false;
  }
  return true;
}

std::vector<std::byte> EncodeKernelTask(const KernelTask& task) {
  std::vector<std::byte> bytes(KernelTaskBytes(task));
  // The result can be ignored: without a stop the writer runs to the end.
  WriteKernelTask(task, bytes, nullptr);
  return bytes;
}

KernelTask DecodeKernelTask(std::span<const std::byte> bytes) {
  kernel::JobReader in(bytes);
  if (in.Get<uint32_t>() != kTaskMagic) throw std::invalid_argument("Not a kernel task");
  KernelTask task;
  const uint32_t kind = in.Get<uint32_t>();
  // The range test relies on the kinds being numbered without gaps from kProduct to
  // kNaturalOfDigits. A kind added after the last one would be refused here until this bound moves
  // with it.
  if (kind < static_cast<uint32_t>(KernelTaskKind::kProduct) ||
      kind > static_cast<uint32_t>(KernelTaskKind::kNaturalOfDigits)) {
    throw std::invalid_argument("A kernel task names an unknown work");
  }
  task.kind = static_cast<KernelTaskKind>(kind);
  task.baseCode = in.Get<int32_t>();
  DigitBase(task.baseCode);  // a base the number core knows, or DigitBaseError
  task.digitsOut = in.Get<uint8_t>() != 0;
  // Each loop reads its count once and then the items, in the order they were written. The size
  // given with the count is the least an item takes: a number is 8 bytes, and a natural or a digit
  // array starts with an 8-byte count of its own.
  for (uint64_t i = 0, count = in.GetCount(sizeof(uint64_t)); i < count; ++i) task.numbers.push_back(in.Get<uint64_t>());
  for (uint64_t i = 0, count = in.GetCount(sizeof(uint64_t)); i < count; ++i) task.naturals.push_back(in.GetNatural());
  for (uint64_t i = 0, count = in.GetCount(sizeof(uint64_t)); i < count; ++i) task.digits.push_back(GetDigits(in));
  return task;
}

// Failures cannot cross a process boundary as exceptions, so each is turned into a block with its
// kind and text. The counter is passed on to the steps, which lets progress be seen while the task
// still runs.
std::vector<std::byte> AnswerKernelTaskBlock(std::span<const std::byte> job, std::atomic<int32_t>& done) {
  try {
    const KernelTask task = DecodeKernelTask(job);
    KernelSteps steps(done, nullptr);
    const KernelTaskAnswer answer = DoKernelTask(task, steps);
    kernel::JobWriter out;
    out.Put(kAnswerMagic);
    out.Put(static_cast<uint32_t>(TaskEnd::kAnswer));
    // Numbers, naturals, digits: DecodeKernelTaskAnswer reads the three lists in this order.
    out.Put(static_cast<uint64_t>(answer.numbers.size()));
    for (const int64_t number : answer.numbers) out.Put(number);
    out.Put(static_cast<uint64_t>(answer.naturals.size()));
    for (const kernel::Natural& natural : answer.naturals) out.PutNatural(natural);
    out.Put(static_cast<uint64_t>(answer.digits.size()));
    for (const DigitArray& digits : answer.digits) PutDigits(out, digits);
    return out.Take();
  } catch (const CalculationRefused& refused) {
    return EncodeEnd(TaskEnd::kRefused, refused.what());
  } catch (const kernel::KernelDomainError& error) {
    return EncodeEnd(TaskEnd::kDomain, error.what());
  } catch (const kernel::KernelSizeError&) {
    // Size and memory failures carry no text, since the caller raises them from their kind alone.
    return EncodeEnd(TaskEnd::kSize, {});
  } catch (const std::bad_alloc&) {
    return EncodeEnd(TaskEnd::kMemory, {});
  } catch (const std::exception& error) {
    // Has to stay last, because std::bad_alloc is a std::exception too and would lose its kind
    // here. A malformed task block also ends up here.
    return EncodeEnd(TaskEnd::kFailed, error.what());
  }
}

// Either returns the whole answer, raises the failure the block names, or returns nothing once
// stopped; an answer read in part is dropped.
std::optional<KernelTaskAnswer> DecodeKernelTaskAnswer(std::span<const std::byte> bytes,
                                                       const KernelTaskStop& stopped) {
  KernelTaskAnswer answer;
  try {
    kernel::JobReader in(bytes);
    if (in.Get<uint32_t>() != kAnswerMagic) throw std::invalid_argument("Not a kernel task's answer");
    const uint32_t end = in.Get<uint32_t>();
    if (end != static_cast<uint32_t>(TaskEnd::kAnswer)) {
      const std::string text = GetText(in);
      switch (static_cast<TaskEnd>(end)) {
        case TaskEnd::kRefused: throw CalculationRefused(text);
        case TaskEnd::kDomain: throw kernel::KernelDomainError(text);
        case TaskEnd::kSize: throw kernel::KernelSizeError();
        case TaskEnd::kMemory: throw std::bad_alloc();
        // Takes kFailed and also end codes this switch does not know, so an unexpected code still
        // surfaces as an error.
        default: throw std::runtime_error(text);
      }
    }
    for (uint64_t i = 0, count = in.GetCount(sizeof(int64_t)); i < count; ++i) {
      answer.numbers.push_back(in.Get<int64_t>());
    }
    for (uint64_t i = 0, count = in.GetCount(sizeof(uint64_t)); i < count; ++i) {
      answer.naturals.push_back(in.GetNatural());
    }
    for (uint64_t i = 0, count = in.GetCount(sizeof(uint64_t)); i < count; ++i) {
      std::optional<DigitArray> digits = GetDigits(in, stopped);
      if (!digits) return std::nullopt;
      answer.digits.push_back(std::move(*digits));
    }
  } catch (const std::invalid_argument&) {
    // The reader reports a malformed block as an invalid argument, which the caller would take for
    // a fault in its own operands; hence the change of type.
    throw std::runtime_error("The number kernel's process gave a damaged answer");
  }
  return answer;
}

KernelTaskAnswer DecodeKernelTaskAnswer(std::span<const std::byte> bytes) {
  return *DecodeKernelTaskAnswer(bytes, nullptr);
}

// Relaxed order is enough, since the number stands alone and no other data is published with it.
uint64_t KernelProcessMinDigits() noexcept { return gProcessMinDigits.load(std::memory_order_relaxed); }

// The exchange reads the old size and sets the new one in a single step, so a change made by
// another thread cannot slip in between.
ScopedKernelProcessMinDigits::ScopedKernelProcessMinDigits(uint64_t digits) noexcept
    : previous_(gProcessMinDigits.exchange(digits)) {}

// Scopes have to end in the reverse order of their start. If A sets 10 and then B sets 50, B
// restores 10 and A the original; were A to end first, B would leave 10 behind.
ScopedKernelProcessMinDigits::~ScopedKernelProcessMinDigits() { gProcessMinDigits.store(previous_); }

std::optional<KernelTaskAnswer> RunKernelTask(XFuncLib* library, uint64_t digits, KernelTask task) {
  if (digits >= KernelProcessMinDigits() && KernelProcessAllowed()) {
    // The callbacks share ownership of the counter, while watch.steps is a bare pointer into it,
    // valid because this block holds its own share until the process run returns.
    auto done = std::make_shared<std::atomic<int32_t>>(0);
    KernelProcessWatch watch;
    watch.pauseRequested = [] {
      const RunControl* run = InstalledRunControl();
      return run != nullptr && run->PauseRequested();
    };
    // The two callbacks differ in what a pause does: stopRequested may park the calling thread
    // until the pause is over, while stopSeen only looks and returns.
    watch.stopRequested = [library, done] { return kernel_work_detail::ShowStepsAndAskStop(library, *done); };
    watch.stopSeen = [library, done] { return kernel_work_detail::ShowStepsAndSeeStop(library, *done); };
    watch.steps = done.get();
    // The task is written into the process's block and its answer read from
    // there in chunks, the stop asked between them: long operands take a
    // while to write.
    std::optional<KernelTaskAnswer> answer;
    KernelProcessJob job;
    job.jobBytes = KernelTaskBytes(task);
    // Captures by reference, as do the other job callbacks' locals: task, watch and answer stay in
    // place until RunInKernelProcess returns.
    job.write = [&](std::span<std::byte> out) { return WriteKernelTask(task, out, watch.stopRequested); };
    job.read = [&](std::span<const std::byte> bytes) {
      answer = DecodeKernelTaskAnswer(bytes, watch.stopRequested);
      return answer.has_value();
    };
    // Writing only reads the task, so when the process is unavailable the task is still whole for
    // the way below.
    switch (RunInKernelProcess(kLibraryTask, job, watch)) {
      case KernelProcessEnd::kStopped: return std::nullopt;
      case KernelProcessEnd::kAnswered: return answer;
      case KernelProcessEnd::kUnavailable: break;  // a helper thread, which a stop abandons
    }
  }
  // The helper owns what it reads.
  for (const std::span<const ExtDigit> digits : task.lent) task.digits.emplace_back(digits.begin(), digits.end());
  // The copies now stand at the places the lent arrays had. Dropping the spans keeps the helper
  // from holding views of digits whose lender may be gone by then.
  task.lent.clear();
  // The task is moved into the work, which may outlast this call once abandoned; nothing after
  // this may use it.
  return RunKernelWork(library, digits,
                       [task = std::move(task)](KernelSteps& steps) { return DoKernelTask(task, steps); });
}

// Starts from 1, so an empty list gives 1. For 4 and 6: least becomes 4, then gcd(4, 6) = 2 gives
// the factor 6 / 2 = 3 and least becomes 12.
kernel::Natural LeastCommonMultiple(const std::vector<kernel::Natural>& items, int32_t baseCode) {
  // Each item joins as lcm(L, a) = L · (a / gcd(L, a)), whose size is known
  // before the product is made.
  kernel::Natural least(1);
  for (const kernel::Natural& item : items) {
    const kernel::Natural factor = kernel::ExactQuotient(item, kernel::Gcd(least, item));
    // A product has at most as many bits as its factors together: 4 and 3 have 3 + 2 = 5 bits, and
    // 12 needs 4. The check therefore errs on the high side, and it has to come before the
    // multiplication to be of use.
    RefuseBitsBeyondMemory("The least common multiple", static_cast<double>(least.BitLength() + factor.BitLength()),
                           baseCode);
    least = kernel::Multiply(least, factor);
  }
  return least;
}

std::optional<kernel::Natural> IntegerNaturalOnKernels(const ExtNumber& number) {
  // The cheapest way comes first: a form already kept needs no conversion, a short number is
  // converted on the spot, and just the long ones become a task.
  if (std::shared_ptr<const KernelForm> kept = KeptIntegerForm(number)) return kept->value;
  const std::span<const ExtDigit> cells = IntegerCells(number);
  if (cells.size() < kKernelHelperDigits) return IntegerForm(number)->value;
  KernelTask task;
  task.kind = KernelTaskKind::kNaturalOfDigits;
  task.baseCode = number.DigitCapacity;
  // Lent and not copied, so the number's digits must stay unchanged until RunKernelTask returns.
  task.lent.push_back(cells);
  std::optional<KernelTaskAnswer> answer = RunKernelTask(&FuncLib(), cells.size(), std::move(task));
  if (!answer) return std::nullopt;
  // digitsOut was left false, so the answer is one natural and no digits.
  kernel::Natural value = std::move(answer->naturals.at(0));
  // KeepIntegerForm takes its value by copy here, which leaves this one to return.
  KeepIntegerForm(number, value);
  return value;
}

}  // namespace orbenta::funclib_detail
