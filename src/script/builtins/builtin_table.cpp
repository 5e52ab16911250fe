// The chain of built-in names, in the order the dispatcher tests them.

#include "script/builtins/builtin_table.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "funclib/library_tables.h"
#include "script/builtins/file_builtins.h"
#include "script/builtins/formula_builtins.h"
#include "script/builtins/math_builtins.h"
#include "script/builtins/numeric_builtins.h"
#include "script/builtins/output_builtins.h"
#include "script/builtins/string_builtins.h"
#include "script/builtins/tabulation_builtins.h"
#include "script/builtins/window_builtins.h"
#include "script/expr/syntax/equation_item.h"

namespace orbenta {

namespace {

// name, count, other count, wrong count reported, branch
constexpr std::array<BuiltinRow, 123> kBuiltinRows = {{
    {"log", 2, kNoOtherCount, true, LogBranch},
    {"ln", 1, kNoOtherCount, true, LnBranch},
    {"lg", 1, kNoOtherCount, true, LgBranch},
    {"exp", 1, kNoOtherCount, true, ExpBranch},
    {"min", 2, kNoOtherCount, true, MinBranch},
    {"max", 2, kNoOtherCount, true, MaxBranch},
    {"mid", kAnyArgumentCount, kNoOtherCount, false, MidBranch},
    {"mod", 2, kNoOtherCount, true, ModBranch},
    {"enable_extnumber", 1, kNoOtherCount, true, EnableExtNumberBranch},
    {"factorial", 1, kNoOtherCount, true, FactorialBranch},
    {"factorialdbl", 1, kNoOtherCount, true, FactorialDblBranch},
    {"factorialmulti", 2, kNoOtherCount, true, FactorialMultiBranch},
    {"factorialsuper", 1, kNoOtherCount, true, FactorialSuperBranch},
    {"factorialmultiply", 2, kNoOtherCount, true, FactorialMultiplyBranch},
    {"tetration", 2, kNoOtherCount, true, TetrationBranch},
    {"multinom", kAnyArgumentCount, kNoOtherCount, false, MultinomBranch},
    {"countcombin", 2, kNoOtherCount, true, CountCombinBranch},
    {"arphn", kAnyArgumentCount, kNoOtherCount, false, ArphnBranch},
    {"geonum", kAnyArgumentCount, kNoOtherCount, false, GeonumBranch},
    {"arphsum", kAnyArgumentCount, kNoOtherCount, false, ArphsumBranch},
    {"geosum", kAnyArgumentCount, kNoOtherCount, false, GeosumBranch},
    {"arphd", 4, kNoOtherCount, true, ArphdBranch},
    {"geod", 2, kNoOtherCount, true, GeodBranch},
    {"rad", 2, kNoOtherCount, true, RadBranch},
    {"gmid", kAnyArgumentCount, kNoOtherCount, false, GmidBranch},
    {"noc", kAnyArgumentCount, kNoOtherCount, false, NocBranch},
    {"nod", 2, kNoOtherCount, true, NodBranch},
    {"arrangement", 2, kNoOtherCount, true, ArrangementBranch},
    {"sin", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cos", 1, kNoOtherCount, true, TrigonometricBranch},
    {"tan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cotan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"sec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"cosec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arcsin", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccos", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arctan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccotan", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arcsec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"arccosec", 1, kNoOtherCount, true, TrigonometricBranch},
    {"sinh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cosh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"tanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cotanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"sech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"cosech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arcsinh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccosh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arctanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccotanh", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arcsech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"arccosech", 1, kNoOtherCount, true, HyperbolicBranch},
    {"round", 2, kNoOtherCount, true, RoundBranch},
    {"summall", kAnyArgumentCount, kNoOtherCount, false, SummallBranch},
    {"multiall", kAnyArgumentCount, kNoOtherCount, false, MultiallBranch},
    {"median", kAnyArgumentCount, kNoOtherCount, false, MedianBranch},
    {"gettimems", 0, kNoOtherCount, true, GettimemsBranch},
    {"print", kAnyArgumentCount, kNoOtherCount, false, PrintBranch},
    {"showvar", 1, kNoOtherCount, true, ShowvarBranch},
    {"gettype", 1, kNoOtherCount, true, GettypeBranch},
    {"tonumber", 1, kNoOtherCount, true, TonumberBranch},
    {"toextnumber", 1, kNoOtherCount, true, ToextnumberBranch},
    {"tostring", 1, kNoOtherCount, true, TostringBranch},
    {"isint", 1, kNoOtherCount, true, IsintBranch},
    {"isfloat", 1, kNoOtherCount, true, IsfloatBranch},
    {"isstring", 1, kNoOtherCount, true, IsstringBranch},
    {"isextnumber", 1, kNoOtherCount, true, IsextnumberBranch},
    {"trim", 1, kNoOtherCount, true, TrimBranch},
    {"ltrim", 1, kNoOtherCount, true, LtrimBranch},
    {"rtrim", 1, kNoOtherCount, true, RtrimBranch},
    {"asc", 1, kNoOtherCount, true, AscBranch},
    {"strcmp", 2, kNoOtherCount, true, StrcmpBranch},
    {"strlen", 1, kNoOtherCount, true, StrlenBranch},
    {"strpos", 3, kNoOtherCount, true, StrposBranch},
    {"strrev", 1, kNoOtherCount, true, StrrevBranch},
    {"strtok", 2, kNoOtherCount, true, StrtokBranch},
    {"strtolower", 1, kNoOtherCount, true, StrtolowerBranch},
    {"strtoupper", 1, kNoOtherCount, true, StrtoupperBranch},
    {"substr", 3, kNoOtherCount, true, SubstrBranch},
    {"sleep", 1, kNoOtherCount, true, SleepBranch},
    {"onlyint", 1, kNoOtherCount, true, OnlyintBranch},
    {"color", 3, kNoOtherCount, true, ColorBranch},
    {"setformula", 2, kNoOtherCount, true, SetformulaBranch},
    {"drawgraph", 3, kNoOtherCount, true, DrawgraphBranch},
    {"rand", 0, kNoOtherCount, true, RandBranch},
    {"setexact", 4, kNoOtherCount, true, SetexactBranch},
    {"setexactoption", 1, kNoOtherCount, true, SetexactoptionBranch},
    {"pow", 2, kNoOtherCount, true, PowBranch},
    {"sizeof", 1, kNoOtherCount, true, SizeofBranch},
    {"summation", 1, kNoOtherCount, true, SummationBranch},
    {"multiplying", 1, kNoOtherCount, true, MultiplyingBranch},
    {"showwindow", 1, kNoOtherCount, false, ShowwindowBranch},
    {"hidewindow", 1, kNoOtherCount, false, HidewindowBranch},
    {"createwindow", 4, kNoOtherCount, false, CreatewindowBranch},
    {"creategraphwindow", 5, kNoOtherCount, false, CreategraphwindowBranch},
    {"setpoint", 2, 4, false, SetpointBranch},
    {"setgraphscale", 5, kNoOtherCount, false, SetgraphscaleBranch},
    {"getwindowid", 1, kNoOtherCount, false, GetwindowidBranch},
    {"iswindow", 1, kNoOtherCount, false, IswindowBranch},
    {"updatewindow", 1, kNoOtherCount, false, UpdatewindowBranch},
    {"getmessage", 1, kNoOtherCount, false, GetmessageBranch},
    {"dispatchmessage", 1, kNoOtherCount, false, DispatchmessageBranch},
    {"translatemessage", 1, kNoOtherCount, false, TranslatemessageBranch},
    {"getmsg", 1, 2, false, GetmsgBranch},
    {"getpoint", 2, kNoOtherCount, false, GetpointBranch},
    {"creatematrix", 0, kNoOtherCount, false, CreateMatrixBranch},
    {"setmatrixsize", 3, kNoOtherCount, false, SetMatrixSizeBranch},
    {"determinant", 1, kNoOtherCount, false, DeterminantBranch},
    {"perm", 1, kNoOtherCount, false, PermBranch},
    {"minor", 3, kNoOtherCount, false, MinorBranch},
    {"getmatrixsize", 1, kNoOtherCount, false, GetMatrixSizeBranch},
    {"abs", 1, kNoOtherCount, false, AbsBranch},
    {"equal", 2, 3, false, EqualBranch},
    {"isset", kAnyArgumentCount, kNoOtherCount, false, IssetBranch},
    {"isarray", 1, kNoOtherCount, true, IsarrayBranch},
    {"ismatrix", 1, kNoOtherCount, true, IsmatrixBranch},
    {"calcvalues", 6, kNoOtherCount, false, CalcvaluesBranch},
    {"calcfunc", 3, kNoOtherCount, false, CalcfuncBranch},
    {"openfile", 2, kNoOtherCount, false, OpenfileBranch},
    {"closefile", 1, kNoOtherCount, false, ClosefileBranch},
    {"readfile", 2, kNoOtherCount, false, ReadfileBranch},
    {"writefile", 3, kNoOtherCount, false, WritefileBranch},
    {"seekfile", 2, kNoOtherCount, false, SeekfileBranch},
}};

}  // namespace

// The span views the constant table itself, so it copies nothing, and pointers to its rows stay
// valid for the whole run.
std::span<const BuiltinRow> BuiltinRows() { return kBuiltinRows; }

// Looks the name up in a hash index built from the table at the first call, so later calls do not
// walk the 123 rows. The argument count plays no part: "setpoint" gives its row whether the call
// has 2 arguments or 3, and the caller has to ask Accepts, which takes 2 or 4 there. The language
// guarantees that one thread builds the static index while others wait, and after that it is only
// read, so lookups need no lock.
const BuiltinRow* FindBuiltinRow(std::string_view name) {
  // The first row of each name.
  static const std::unordered_map<std::string_view, const BuiltinRow*> rows = [] {
    // The keys are views of the name literals in the table, which live as long as the program, so
    // the index holds no text of its own.
    std::unordered_map<std::string_view, const BuiltinRow*> byName;
    // emplace leaves an entry that is already there, so with a repeated name the earlier row in
    // chain order wins; assigning through operator[] would let the later one win. The loop
    // variable must stay a reference, because its address is kept: the address of a copy would
    // dangle after the iteration.
    for (const BuiltinRow& row : kBuiltinRows) byName.emplace(row.name, &row);
    return byName;
  }();
  const auto found = rows.find(name);
  // A name without a row, such as "pi", or one in another case, such as "Sin", ends here as null,
  // so callers must test the result before using the row.
  return found != rows.end() ? found->second : nullptr;
}

// Answers from the thread's memo when the name and the library's list match the last question, and
// otherwise asks EquationItem::IsLibraryFunction and remembers the answer, a false one as well.
// The memo holds a single name: for "sin", "sin", "cos", "sin" the second question is answered
// from it, while the fourth goes to the library again.
bool IsBuiltinName(std::string_view name) {
  // A call met again and again (a graph's samples, a loop) asks for one name: each thread keeps
  // the answer for the name it asked last, while the library and its list of names stay the ones
  // it was found in.
  struct Memo {
    // Null matches no library, since the function returns early when there is none; a fresh memo
    // therefore cannot answer before it has been filled.
    const LibraryTables* tables = nullptr;
    // Kept only to be compared with the list's current buffer address and never followed here, so
    // it does no harm if that buffer is gone.
    const char* const* names = nullptr;
    // Tells apart a list that grew inside its reserved capacity: its buffer address stays the
    // same, but the size goes, say, from 100 to 101.
    size_t count = 0;
    // An owned copy, because the view passed in may refer to text that the caller drops after the
    // call.
    std::string name;
    bool builtin = false;
  };
  // One memo for each thread keeps the hot path free of locks. A changed list needs no message to
  // the other threads: each notices it by the comparison at its own next question.
  thread_local Memo memo;
  const LibraryTables* tables = LibraryTablesInstance();
  // Without a library there is no list to tie an answer to, so the question is passed on and the
  // memo is left as it was.
  if (tables == nullptr) return EquationItem::IsLibraryFunction(name);
  // Bound by reference: a local copy of the vector would have a buffer of its own, and its address
  // would say nothing about the library's list.
  const std::vector<const char*>& names = tables->FunctionNames();
  // The pointers and the size are compared first and the text last, so the characters are looked
  // at only when the list is unchanged.
  if (memo.tables == tables && memo.names == names.data() && memo.count == names.size() && memo.name == name) {
    return memo.builtin;
  }
  // The library's list decides here and not kBuiltinRows, so a true answer does not promise that
  // FindBuiltinRow finds a row.
  memo.builtin = EquationItem::IsLibraryFunction(name);
  memo.tables = tables;
  memo.names = names.data();
  memo.count = names.size();
  // assign can reuse the storage the string already has, so changing between short names seldom
  // allocates.
  memo.name.assign(name);
  return memo.builtin;
}

// Hands out the address of the list's buffer as a mark of identity. A caller that keeps answers of
// IsBuiltinName can store the mark beside them and drop them once it differs; the untyped pointer
// is meant for comparing, not for reading names.
const void* BuiltinNamesMark() {
  const LibraryTables* tables = LibraryTablesInstance();
  // The null test has to come first, as the second test goes through the pointer. An empty list is
  // tested by itself because data() of an empty vector may or may not be null.
  if (tables == nullptr || tables->FunctionNames().empty()) return nullptr;
  return tables->FunctionNames().data();
}

}  // namespace orbenta
