/*
 * Supplies the decimal digits of pi and e as text and checks the text of a digit file against
 * them. Short requests are cut from literals held here, and longer ones are computed by the kernel
 * and laid out in the same form: integer part, point, fraction digits. The check first strips a
 * line ending, then tests the form of the text, and only then compares digits, since the later
 * steps rely on a point and at least one fraction digit being present. A fault carries its message
 * in English and in Russian.
 */
#include "funclib/constant_digits.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/constants.h"
#include "kernel/scaled_number.h"

namespace orbenta {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The place of the first byte from `from` on that is no decimal digit; the text's size when there is
// none. The files hold twenty thousand digits: 32 bytes are looked at at once, each compared with '0'
// and '9' (as signed bytes, so that a byte from 0x80 on is below '0').
size_t FirstNonDigit(std::string_view text, size_t from) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i belowZero = _mm_set1_epi8('0');
  const __m128i aboveNine = _mm_set1_epi8('9');
  const auto notDigits = [&](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // A byte that fails either comparison becomes 0xFF in the mask and a digit becomes 0. '.' (46)
    // falls below '0' (48), while ':' (58) lies above '9' (57).
    return _mm_or_si128(_mm_cmplt_epi8(bytes, belowZero), _mm_cmpgt_epi8(bytes, aboveNine));
  };
  // The bound keeps both 16-byte loads inside the text. A tail shorter than 32 bytes is left to
  // the loop below.
  for (; i + 32 <= text.size(); i += 32) {
    const __m128i low = notDigits(text.data() + i);
    const __m128i high = notDigits(text.data() + i + 16);
    // Leaves i at the start of the block that holds a non-digit. The byte loop below then finds
    // its exact place within that block.
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
  }
#endif
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The first kHeldFractionDigits fraction digits of pi and e, as the kernels compute them (a test
// holds them to that): a digit file is checked this far without computing.
constexpr std::string_view kPiDigits =
    "3."
    "1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679"
    "8214808651328230664709384460955058223172535940812848111745028410270193852110555964462294895493038196"
    "4428810975665933446128475648233786783165271201909145648566923460348610454326648213393607260249141273"
    "7245870066063155881748815209209628292540917153643678925903600113305305488204665213841469519415116094"
    "3305727036575959195309218611738193261179310511854807446237996274956735188575272489122793818301194912"
    "9833673362440656643086021394946395224737190702179860943702770539217176293176752384674818467669405132"
    "0005681271452635608277857713427577896091736371787214684409012249534301465495853710507922796892589235"
    "4201995611212902196086403441815981362977477130996051870721134999999837297804995105973173281609631859"
    "5024459455346908302642522308253344685035261931188171010003137838752886587533208381420617177669147303"
    "5982534904287554687311595628638823537875937519577818577805321712268066130019278766111959092164201989"
    "3809525720106548586327886593615338182796823030195203530185296899577362259941389124972177528347913151";
constexpr std::string_view kEDigits =
    "2."
    "7182818284590452353602874713526624977572470936999595749669676277240766303535475945713821785251664274"
    "2746639193200305992181741359662904357290033429526059563073813232862794349076323382988075319525101901"
    "1573834187930702154089149934884167509244761460668082264800168477411853742345442437107539077744992069"
    "5517027618386062613313845830007520449338265602976067371132007093287091274437470472306969772093101416"
    "9283681902551510865746377211125238978442505695369677078544996996794686445490598793163688923009879312"
    "7736178215424999229576351482208269895193668033182528869398496465105820939239829488793320362509443117"
    "3012381970684161403970198376793206832823764648042953118023287825098194558153017567173613320698112509"
    "9618188159304169035159888851934580727386673858942287922849989208680582574927961048419844436346324496"
    "8487560233624827041978623209002160990235304369941849146314093431738143640546253152096183690888707016"
    "7683964243781405927145635490613031072085103837505101157477041718986106873969655212671546889570350354"
    "0212340784981933432106817012100562788023519303322474501585390473041995777709350366041699732972508868";
// The 2 counts the integer digit and the point. ConstantDigitText cuts by this layout, so a
// literal of another length must not compile.
static_assert(kPiDigits.size() == 2 + kHeldFractionDigits && kEDigits.size() == 2 + kHeldFractionDigits);

std::string Count(int64_t n) { return std::to_string(n); }

}  // namespace

// Asks the kernel for the constant in base 10 and writes its digits out as characters. A negative
// count is taken as 0, which leaves the integer part and the point.
std::string ComputedDigitText(LibraryConstants::Constant which, int64_t fractionDigits) {
  fractionDigits = std::max<int64_t>(fractionDigits, 0);
  const kernel::Cut cut =
      which == LibraryConstants::kPi ? kernel::PiCut(10, fractionDigits) : kernel::ECut(10, fractionDigits);
  std::vector<int64_t> integer;
  std::vector<int64_t> fraction;
  kernel::SplitCutDigits(cut.digits, 10, fractionDigits, integer, fraction);
  std::string text;
  text.reserve(static_cast<size_t>(fractionDigits) + 2);
  for (const int64_t d : integer) text += static_cast<char>('0' + d);
  text += '.';
  for (const int64_t d : fraction) text += static_cast<char>('0' + d);
  // The file form has every digit, zeros at the end included.
  if (fraction.size() < static_cast<size_t>(fractionDigits)) {
    // The split may return fewer fraction digits than were asked for. Without the padding the text
    // would be short, and CheckDigitText, which expects exactly the requested count, would compare
    // unequal lengths.
    text.append(static_cast<size_t>(fractionDigits) - fraction.size(), '0');
  }
  return text;
}

// The view points into a literal with static storage, so it stays valid after the call.
std::string_view HeldDigitText(LibraryConstants::Constant which) {
  return which == LibraryConstants::kPi ? kPiDigits : kEDigits;
}

// Digits are cut, not rounded: pi with 4 fraction digits is "3.1415", and with 0 it is "3.". Up to
// kHeldFractionDigits the call only copies from the literal; beyond that the whole text is
// computed.
std::string ConstantDigitText(LibraryConstants::Constant which, int64_t fractionDigits) {
  fractionDigits = std::max<int64_t>(fractionDigits, 0);
  if (fractionDigits > kHeldFractionDigits) return ComputedDigitText(which, fractionDigits);
  return std::string(HeldDigitText(which).substr(0, static_cast<size_t>(2 + fractionDigits)));
}

// Returns nullopt when the text passes, otherwise the first fault found. The caller's text loses
// one line ending in either case. Only the first checkedDigits fraction digits are compared with
// the constant; those after them are merely known to be digits.
std::optional<DigitFileFault> CheckDigitText(std::string& text, LibraryConstants::Constant which,
                                             int64_t checkedDigits) {
  // The two-byte ending is tried first, because removing only '\n' would leave a '\r' that the
  // digit scan reports as a fault. Just one ending is removed, so a second one is reported too.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
    text.resize(text.size() - 2);
  } else if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  const std::string name = which == LibraryConstants::kPi ? "pi" : "e";
  // The genitive form fits both Russian messages below, which speak of the integer part and of a
  // digit "of" the number.
  const std::string nameRussian = which == LibraryConstants::kPi ? "числа пи" : "числа e";
  const size_t point = text.find('.');
  if (point == std::string::npos) return DigitFileFault{"it has no decimal point", "в нём нет десятичной точки"};
  // Visits just the non-digits. The first point is allowed and the scan resumes after it, so a
  // second point is a fault like any other byte. Positions are reported from 1: in "3.1x" the 'x'
  // has index 3 and is byte 4.
  for (size_t i = FirstNonDigit(text, 0); i < text.size(); i = FirstNonDigit(text, i + 1)) {
    if (i != point) {
      return DigitFileFault{"byte " + Count(static_cast<int64_t>(i) + 1) + " is not a digit",
                            "байт " + Count(static_cast<int64_t>(i) + 1) + " не является цифрой"};
    }
  }
  const int64_t held = static_cast<int64_t>(text.size() - point - 1);
  if (held == 0) return DigitFileFault{"it has no fraction digits", "в нём нет цифр дробной части"};
  // At least one digit is compared even when checkedDigits is 0 or negative, and never more than
  // the text holds. The clamp needs held to be at least 1, which the return above ensures.
  const int64_t compared = std::clamp<int64_t>(checkedDigits, 1, held);
  const std::string computed = ConstantDigitText(which, compared);
  const size_t computedPoint = computed.find('.');
  // Compares everything before the point, length included, so "03.14" and ".14" both fail for pi.
  if (text.compare(0, point, computed, 0, computedPoint) != 0) {
    return DigitFileFault{"its integer part is not that of " + name, "его целая часть не равна целой части " + nameRussian};
  }
  // Digits that agree, as they do in a sound file, are compared in one piece; the first that
  // differs is looked for only in a damaged one.
  if (text.compare(point + 1, static_cast<size_t>(compared), computed, computedPoint + 1) == 0) return std::nullopt;
  // Both ranges hold `compared` digits, so the walk over the file's digits cannot run past the end
  // of the computed ones.
  const auto [fileDigit, computedDigit] =
      std::mismatch(text.begin() + static_cast<std::ptrdiff_t>(point + 1),
                    text.begin() + static_cast<std::ptrdiff_t>(point + 1) + compared,
                    computed.begin() + static_cast<std::ptrdiff_t>(computedPoint + 1));
  if (computedDigit != computed.end()) {
    // Subtracting the index of the point gives a position counted from 1. For "3.15" checked
    // against "3.14" the differing index is 3 and the point is at 1, so fraction digit 2 is named.
    const int64_t position = fileDigit - text.begin() - static_cast<int64_t>(point);
    return DigitFileFault{"fraction digit " + Count(position) + " is not that of " + name,
                          "цифра дробной части номер " + Count(position) + " не совпадает с цифрой " + nameRussian};
  }
  return std::nullopt;
}

DigitFileFault OversizedDigitFile() {
  return {"it is larger than " + Count(static_cast<int64_t>(kDigitFileLimit)) + " bytes",
          "он больше " + Count(static_cast<int64_t>(kDigitFileLimit)) + " байт"};
}

}  // namespace orbenta
