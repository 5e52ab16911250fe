#pragma once

// XFuncLib: the arbitrary-precision library. There is one object per process,
// published by the engine start-up; every calculation reaches it through
// FuncLib(). It owns the one ExtNumberOperation object, the digit base of the
// run and the shared extreme constants. Its operations read the settings
// through the operation context (extnum/operation_context.h).
//
// The class is split over files by family: xfunclib.cpp (object, small
// helpers), operation_support.cpp (stop/pause polling, refresh, result cut),
// addition.cpp, subtraction.cpp, multiplication.cpp. Its thread services
// (workers, stack monitor, operation stacks, root cache) are
// funclib/library_threads.h, its tables funclib/library_tables.h, the codes
// its operations take (flags, division modes, root methods, text positions)
// funclib/operation_codes.h. The long operations
// are fronts; their digit loops are funclib/digit_loops.h. What takes or
// gives script numbers lies above, in the number layer: the constants as
// script numbers and the operations on number values (number/library_numbers.h),
// the built-ins' routines (number/routines).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "extnum/operation_context.h"
#include "funclib/library_tables.h"
#include "funclib/library_threads.h"
#include "funclib/operation_codes.h"
#include "funclib/root_cache.h"
#include "settings/lang_window.h"
#include "settings/library_constants.h"

namespace orbenta {

// The power of the leading fraction digits of an exponent, handed from one
// digit of a logarithm to the next, so that each new digit costs one root
// power and one product.
struct PowerCarry {
  // In, may be null: the power of the same base for the exponent's fraction
  // digits without the last one.
  const ExtNumber* previous = nullptr;
  // Out: the power for all fraction digits of the exponent.
  std::unique_ptr<ExtNumber> next;
  // One `next` per candidate digit, kept by the logarithm's digit search.
  std::vector<std::unique_ptr<ExtNumber>> candidates;
  // Owns what `previous` points at when the logarithm's digit search set it.
  std::unique_ptr<ExtNumber> ownedPrevious;
};

struct WorkerArgs;

// d × e for every pair of digits of one base, so that the long product looks
// its digit products up instead of multiplying.
class DigitProductTable {
 public:
  explicit DigitProductTable(int32_t baseCode);
  int32_t baseCode() const noexcept { return baseCode_; }
  int32_t Product(int64_t d, int64_t e) const noexcept {
    return products_[static_cast<size_t>(d * base_ + e)];
  }

 private:
  int32_t baseCode_;
  int64_t base_;
  std::vector<int32_t> products_;  // row d holds d × e
};

// The library reads its texts from the language section "funclib" / "messages"
// through its language mix-in. Its run values (digit base and arithmetic) are
// those the operations start from.
class XFuncLib : public LangWindow, public RunValues {
 public:
  XFuncLib();
  ~XFuncLib() override;
  XFuncLib(const XFuncLib&) = delete;
  XFuncLib& operator=(const XFuncLib&) = delete;

  // ---- Start-up (startup.cpp) ----------------------------------------------------

  // The start-up, also run again when the default settings are restored: the
  // run's digit base; the worker pool and the stack monitor; the trace buffers;
  // the processor count; the shared constants; the name tables; pi and e
  // from the data files; the digit products. False, after a message box, when
  // the simple-number file or the digits of pi or e cannot be read: the
  // program cannot start then.
  // `flag` is not read.
  bool Init(bool flag = false);
  // Takes the run's digit base from the settings record (TypeNumber). The
  // other options are read by each operation when it starts.
  void LoadOptions();
  // Registers the language section of the library's texts; answers its entry
  // number. The first text asked for registers it when no call did.
  int LoadMessages();
  int GetLanguageId() const { return GetID(); }
  // The library's text at a position of its section, in the ANSI code page.
  std::string MessageText(int32_t index) const;

  // pi and e as extreme numbers (one fraction digit fewer than the script
  // numbers), in the current digit base; null when not built.
  std::shared_ptr<const ExtNumber> PiExtreme() const;
  std::shared_ptr<const ExtNumber> EExtreme() const;
  // What the script number of pi or e is made from (number/library_numbers.h
  // makes it): PiCount or ExpCount fraction digits of the constant.
  struct ScriptConstant {
    std::string text;  // empty: there is none
    // The extreme number the script number holds, in the current digit base;
    // null when the text reads as a double (runtime/number_text.h).
    std::shared_ptr<const ExtNumber> value;
    // Changes whenever the constant is made again, in any library object.
    uint64_t stamp = 0;
  };
  ScriptConstant ScriptConstantOf(LibraryConstants::Constant which) const;
  // Replaces the script number of pi or e by the number a decimal digit text
  // gives, in the current digit base.
  void SetConstantFromText(LibraryConstants::Constant which, std::string_view digits);
  // The settings' reach to pi and e (settings/library_constants.h), installed
  // by Init and removed with the library; the number layer gives it
  // (StartLibrary in number/library_numbers.h).
  void SetSettingsConstants(std::shared_ptr<LibraryConstants> constants);

  // ---- Shared constants --------------------------------------------------------

  // Builds the shared extreme numbers 0, 1 and -1 in the current DigitCapacity.
  // They replace the previous ones for every later reader; numbers already
  // handed out stay valid as long as the library lives.
  void BuildSharedConstants();
  const ExtNumber& ExtZero() const { return *Constants().zero; }
  const ExtNumber& ExtOne() const { return *Constants().one; }
  const ExtNumber& ExtMinusOne() const { return *Constants().minusOne; }

  // ---- Normal form and small helpers (xfunclib.cpp) ----------------------------

  // The normal form, DelNulls and CountLeadingZeros, is extnum/normal_form.h.

  // Picks the division (kind 0), root (1) or logarithm (2) precision of a or b
  // by ExactDigitsMode: 0 the larger, 1 the smaller, 2 a's, 3 b's.
  int32_t ChooseExactDigits(const ExtNumber* a, const ExtNumber* b, int32_t kind) const;

  // The digits of |value| in base code 0..3 as integer digits (at least one,
  // 0 gives one digit 0), most significant first unless the flag asks for the
  // reverse; sign 1, base code 0 as every new number. Other codes raise
  // DigitBaseError.
  std::unique_ptr<ExtNumber> IntToDigits(int32_t value, int32_t baseCode,
                                         bool leastSignificantFirst) const;

  // A copy of the text that, when n is less than its length, ends after the
  // first "." and n - 1 digits (at the end of the text when it has no ".").
  static std::string CutFractionDigits(const std::string& text, int32_t n);

  // Deletes a number that passes the pointer test and carries the hand-over
  // mark, and clears the reference; anything else is left alone.
  static void DeleteTemporary(std::unique_ptr<ExtNumber>& number);

  // Greatest common divisor of two positive ints by remainders (funclib/gcd.cpp).
  // When either is 0 or negative the sum a + b comes back: (0, n) gives n,
  // (0, 0) gives 0. Keeps no state.
  static int32_t IntGcd(int32_t a, int32_t b);

  // ---- Long operations -----------------------------------------------------------
  //
  // Each returns a new number that the caller owns, or null when the run was
  // stopped or the operands have different digit bases. The operands are read
  // only. A null operand raises std::bad_alloc.

  // a + b (addition.cpp). Flags: OperationFlags.
  virtual std::unique_ptr<ExtNumber> Summation(const ExtNumber* a, const ExtNumber* b, int32_t flags);
  // lhs - rhs in normal form (subtraction.cpp).
  std::unique_ptr<ExtNumber> Subtraction(const ExtNumber* lhs, const ExtNumber* rhs);
  // a × b in normal form (multiplication.cpp). Only OpFlagNoCut has an effect.
  virtual std::unique_ptr<ExtNumber> Multiplication(const ExtNumber* a, const ExtNumber* b,
                                                    int32_t flags);

  // The two operations that sums and products inside the library go through,
  // so that they reach an overriding implementation as well.
  using BinaryOperation = std::unique_ptr<ExtNumber> (XFuncLib::*)(const ExtNumber*, const ExtNumber*,
                                                                   int32_t);
  const BinaryOperation multiplyOperation = &XFuncLib::Multiplication;
  const BinaryOperation sumOperation = &XFuncLib::Summation;

  // ---- Powers (power.cpp, integer_power.cpp) -------------------------------------

  // base^exponent. The operands are read only. A hint holds a power known
  // before (root: the power P, number: its base B, degree: its exponent N);
  // with useHint -1 it serves when it gives the power exactly (base B, an
  // exponent above N). `flags` reaches StepExponent; a carry hands the power of
  // an exponent's leading fraction digits from one logarithm digit to the next.
  // Null when the run was stopped or the memory prompt was answered No. A power
  // without a value (0 to a negative power, a negative number to a negative
  // fractional power) or too large to compute is a calculation error: it is
  // reported, the run is stopped and the answer is a zero that records both
  // operands.
  std::unique_ptr<ExtNumber> Exponent(const ExtNumber* base, const ExtNumber* exponent, int16_t useHint = 0,
                                      const ExtNumberTriple* hint = nullptr, int32_t flags = OpFlagNone,
                                      PowerCarry* carry = nullptr);
  // base^exponent for a non-negative integer exponent by repeated
  // multiplication, the running product cut to DelMoreStep after each step.
  // Null when the run was stopped or an error was shown.
  std::unique_ptr<ExtNumber> StepExponent(const ExtNumber* base, const ExtNumber* exponent, int32_t flags);
  // base^exponent by squaring and multiplying; null when the run was stopped.
  std::unique_ptr<ExtNumber> QuickExponent(const ExtNumber* base, const ExtNumber* exponent, int16_t unused = 0);
  // A worker's share of a threaded power, by the method QuickDegree chooses.
  std::unique_ptr<ExtNumber> ExponentStep(const ExtNumber* base, const ExtNumber* exponent);
  // The digits of the integer part of `number` in the radix (at least 2),
  // least significant first, into `digits`; answers their count less one.
  std::unique_ptr<ExtNumber> ToRadixDigits(const ExtNumber* number, const ExtNumber* radix,
                                           std::vector<std::unique_ptr<ExtNumber>>& digits);

  // ---- Roots (root.cpp) ----------------------------------------------------------

  // The degree-th root of number to `precision` fraction digits (0: RadExact;
  // twice as many for a number below 1), truncated. A negative degree gives
  // the reciprocal root; a negative number has the negated root for an odd
  // degree, and for an even one the root is a calculation error (reported,
  // the run stopped, a zero answered). `flags` may hold OpFlagNoBasePowerPath
  // and reaches every candidate power. Null when the run was stopped. The
  // operands are read only.
  std::unique_ptr<ExtNumber> Radical(const ExtNumber* number, const ExtNumber* degree, int32_t precision,
                                     int16_t resume, int32_t flags);
  // total! / (list[0]! × list[1]! × ...) for the list's count entries
  // (factorial.cpp).
  std::unique_ptr<ExtNumber> MultinomialExt(const WorkerArgs* list, const ExtNumber* total);

  // ---- Logarithms (logarithm.cpp) ------------------------------------------------

  // log_base(number) with `precision` fraction digits (0: LogExact), built
  // digit by digit and truncated: the largest digits whose power of the base
  // does not exceed the number. Operands with exponents are reduced to
  // logarithms to the digit base, divided, and cut to LogExact unless `flags`
  // holds OpFlagNoCut. A number in (0, 1) gives -log(1 / number), a base in
  // (0, 1) -log_(1 / base). A base of 0 or below or of 1, and a number of 0
  // or below, are calculation errors (reported, the run stopped, a zero
  // answered). Null when the run was stopped or the digit bases differ. The
  // operands are read only.
  std::unique_ptr<ExtNumber> Logarifm(const ExtNumber* number, const ExtNumber* base, int32_t precision,
                                      int16_t resume, int32_t flags);

  // ---- Exact fractions (fractions.cpp) -------------------------------------------
  //
  // The long operations hand operands that carry an exact fraction to these
  // before any other test. They read magnitudes: the operands' signs are
  // applied by the caller.

  // The magnitude of x as an ordinary number (a plain copy of a number without
  // an exact fraction).
  std::unique_ptr<ExtNumber> FractionToDecimal(const ExtNumber* x);
  // |a| + |b| and |a| × |b|: whole part and reduced exact fraction, sign 1.
  std::unique_ptr<ExtNumber> FractionSummation(const ExtNumber* a, const ExtNumber* b);
  std::unique_ptr<ExtNumber> FractionMultiplication(const ExtNumber* a, const ExtNumber* b);
  // |a| - |b|: the magnitude of the difference with sign -1 when |b| is the larger.
  std::unique_ptr<ExtNumber> FractionSubtraction(const ExtNumber* a, const ExtNumber* b);
  // |a| / |b|, sign 1; a divisor of value zero is a division by zero (Divide).
  std::unique_ptr<ExtNumber> FractionDivide(const ExtNumber* a, const ExtNumber* b);

  // ---- Division (division.cpp) ----------------------------------------------------

  // a / b by long division in a's digit base; by DivideMode: the quotient
  // truncated after at least `precision` fraction digits (0: DivExact; a
  // number's own divPrecision takes over by ExactDigitsMode), the remainder of
  // the integer division of the magnitudes, or the integer quotient (truncated
  // toward zero), the remainder then kept in lastRemainder(). Division by zero,
  // 0 / 0 included, is a calculation error: it is reported, the run is stopped
  // and the answer is a zero that records the operation and both operands. Null
  // when the run was stopped. `flags` is handed on to inner divisions only.
  std::unique_ptr<ExtNumber> Divide(const ExtNumber* a, const ExtNumber* b, int32_t precision,
                                    int32_t flags, int32_t mode);
  // The remainder of a / b: Divide with precision 0 in kDivideRemainder.
  std::unique_ptr<ExtNumber> Mod(const ExtNumber* a, const ExtNumber* b, int32_t flags);
  // The remainder of the calling thread's last kDivideKeepRemainder division
  // (null before one); each thread has its own, and a caller may take it over.
  std::unique_ptr<ExtNumber>& lastRemainder();

  // The greatest common divisor of two non-negative integers (gcd.cpp): on
  // copies, the larger is replaced by its remainder by the other while both are
  // above zero; the answer is their sum, so a zero operand gives the other.
  // Null when the run was stopped.
  std::unique_ptr<ExtNumber> ExtGcd(const ExtNumber* a, const ExtNumber* b);

  // ---- Digit products -----------------------------------------------------------

  // At the start of every run: the digit base again, the shared constants
  // and pi and e again when the digit base has changed, and the digit-product
  // table for the current DigitCapacity (base 65536 and code 4 have none).
  void BuildDigitProductTable();
  // The current table; null when the base has none. Operations take it once
  // per call, so a rebuild never changes a table in use.
  std::shared_ptr<const DigitProductTable> DigitProducts() const {
    return std::atomic_load_explicit(&digitProducts_, std::memory_order_acquire);
  }

  // ---- State read by the operations ------------------------------------------------

  // The one operation object, passed to every digit routine.
  std::unique_ptr<ExtNumberOperation> numberOps;

  // Line of the statement being evaluated; the warnings carry it.
  std::atomic<int32_t> currentLine{0};

  // DigitCapacity and arithmetic, the run values the operations start from, come
  // from RunValues (extnum/operation_context.h).
  // Set by the built-in that chooses how two numbers' own precisions combine.
  std::atomic<int32_t> ExactDigitsMode{0};

  // ---- Thread services and tables ---------------------------------------------

  // The stack monitor, the workers, the operation stacks and the root cache
  // (funclib/library_threads.h); stopped when the library goes.
  LibraryThreads threads{*this};
  // The name tables, the function-name slots, the unit factors and the
  // simple-number list (funclib/library_tables.h).
  LibraryTables tables;

 private:
  struct SharedConstants {
    std::unique_ptr<ExtNumber> zero;
    std::unique_ptr<ExtNumber> one;
    std::unique_ptr<ExtNumber> minusOne;
  };
  // pi or e: both forms and the texts they were made from, so that they can be
  // made again in another digit base. The forms are made when first asked for:
  // a run that uses neither constant never converts their thousand digits.
  struct MathConstant {
    ScriptConstant number;
    std::shared_ptr<const ExtNumber> extreme;
    std::string extremeText;  // digits of the extreme number; empty: none
    bool formsMade = true;    // false: number.value and extreme are still to be made from the texts
  };
  void MakeConstantForms(MathConstant& constant) const;
  // The constant with its forms made; mathConstantsMutex_ is held.
  MathConstant& WithForms(MathConstant& constant) const;
  void BuildConstantFromFileText(MathConstant& constant, const std::string& text, int32_t digits) const;
  void BuildProductTable();
  const SharedConstants& Constants() const { return *constants_.load(std::memory_order_acquire); }

  std::atomic<const SharedConstants*> constants_{nullptr};
  std::mutex constantSetsMutex_;  // guards constantSets_
  // Every set ever built, the current one last; readers on other threads may
  // still hold references into an older one.
  std::vector<std::unique_ptr<SharedConstants>> constantSets_;

  std::shared_ptr<const DigitProductTable> digitProducts_;  // atomic access only

  // Registers the texts' section; the caller holds messagesMutex_.
  int RegisterMessages() const;
  mutable std::mutex messagesMutex_;  // guards the language entry: its registration against lookups
  mutable bool messagesRegistered_ = false;  // guarded by messagesMutex_
  mutable std::mutex mathConstantsMutex_;  // guards pi_ and e_: the options dialog replaces them
  // Mutable: their forms are made at the first read.
  mutable MathConstant pi_;
  mutable MathConstant e_;
  std::shared_ptr<LibraryConstants> constantsForSettings_;
};

// The process's library object; null until the engine start-up publishes it.
// Publishing it also publishes its run values and the arithmetic of the
// extreme numbers' operators.
XFuncLib* FuncLibInstance() noexcept;
void SetFuncLibInstance(XFuncLib* library) noexcept;
// The published library object; std::logic_error when there is none.
XFuncLib& FuncLib();

}  // namespace orbenta
