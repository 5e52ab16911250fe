// The names the library publishes: the built-in functions of the script
// language (the parser accepts them as library calls, the editor colours them)
// and the colour constants (the editor colours them).

#include <array>

#include "funclib/library_tables.h"

namespace orbenta {

namespace {

// In list order; "pi" and "e" are the constants at positions 23 and 24.
constexpr std::array<const char*, 114> kFunctionNames = {
    "log", "ln", "lg", "exp", "min", "max", "mid", "mod", "factorial", "factorialdbl", "factorialmulti",
    "factorialsuper", "factorialmultiply", "tetration", "multinom", "countcombin", "arphn", "geonum",
    "arphsum", "geosum", "arphd", "geod", "pi", "e", "rad", "gmid", "noc", "nod", "arrangement", "sin", "cos",
    "tan", "cotan", "sec", "cosec", "arcsin", "arccos", "arctan", "arccotan", "arcsec", "arccosec", "sinh",
    "cosh", "tanh", "cotanh", "sech", "cosech", "arcsinh", "arccosh", "arctanh", "arccotanh", "arcsech",
    "arccosech", "multiall", "summall", "median", "round", "print", "showvar", "gettimems", "gettype",
    "tonumber", "toextnumber", "tostring", "isint", "isfloat", "isstring", "isextnumber", "trim", "ltrim",
    "rtrim", "asc", "strcmp", "strlen", "strpos", "strrev", "strtok", "strtolower", "strtoupper", "substr",
    "sleep", "onlyint", "drawgraph", "setformula", "color", "enable_extnumber", "rand", "setexact",
    "setexactoption", "pow", "sizeof", "summation", "multiplying", "setpoint", "getpoint", "setgraphscale",
    "creatematrix", "setmatrixsize", "determinant", "perm", "minor", "getmatrixsize", "abs", "equal", "isset",
    "isarray", "ismatrix", "calcvalues", "calcfunc", "openfile", "closefile", "readfile", "writefile",
    "seekfile",
};

// The size is written out and has to follow the entries. One entry too many does not compile, but
// one too few compiles and leaves a null pointer at the end, which RegisterColorNames would hand
// on with the names; adding one colour therefore means changing 181 to 182. Every entry carries
// the color_ prefix. The order is only roughly alphabetical: color_Asparagus stands before
// color_Aqua and color_Emerald before color_Eggplant, so a lookup must not treat the list as
// sorted, since a binary search could miss names that are there.
constexpr std::array<const char*, 181> kColorNames = {
    "color_AlizarinCrimson", "color_Amber", "color_Amethyst", "color_Asparagus", "color_Aqua",
    "color_Aquamarine", "color_Azure", "color_Beige", "color_Bistre", "color_Black", "color_Blue",
    "color_BondiBlue", "color_Brass", "color_BrightGreen", "color_BrightTurquoise", "color_BrightViolet",
    "color_Bronze", "color_Brown", "color_Buff", "color_Burgundy", "color_BurntOrange", "color_BurntSienna",
    "color_BurntUmber", "color_CamouflageGreen", "color_Cardinal", "color_Carmine", "color_Carrot",
    "color_Celadon", "color_Cerise", "color_Cerulean", "color_CeruleanBlue", "color_Chartreuse",
    "color_Chestnut", "color_Chocolate", "color_Cinnamon", "color_Cobalt", "color_Copper", "color_Coral",
    "color_Corn", "color_CornflowerBlue", "color_Cream", "color_Crimson", "color_Cyan", "color_DarkBrown",
    "color_DarkCerulean", "color_DarkChestnut", "color_DarkCoral", "color_DarkGoldenrod", "color_DarkGreen",
    "color_DarkIndigo", "color_DarkKhaki", "color_DarkOlive", "color_DarkPastelGreen", "color_DarkPeach",
    "color_DarkPink", "color_DarkSalmon", "color_DarkScarlet", "color_DarkSlateGray", "color_DarkSpringGreen",
    "color_DarkTan", "color_DarkTangerine", "color_DarkTeaGreen", "color_DarkTurquoise", "color_DarkViolet",
    "color_DeepSkyBlue", "color_Denim", "color_DodgerBlue", "color_Emerald", "color_Eggplant",
    "color_FernGreen", "color_Flax", "color_Fuchsia", "color_Gamboge", "color_Gold", "color_Goldenrod",
    "color_Gray", "color_GrayAsparagus", "color_GrayTeaGreen", "color_Green", "color_GreenYellow",
    "color_GradusBlue", "color_Heliotrope", "color_HotPink", "color_Indigo", "color_InternationalOrange",
    "color_Jade", "color_Khaki", "color_Lavender", "color_LavenderBlush", "color_Lemon", "color_LemonCream",
    "color_LightBrown", "color_Lilac", "color_Lime", "color_Linen", "color_Magenta", "color_Malachite",
    "color_Maroon", "color_Mauve", "color_MidnightBlue", "color_MintGreen", "color_MountbattenPink",
    "color_Mustard", "color_NavajoWhite", "color_NavyBlue", "color_Ochre", "color_OldGold", "color_Olive",
    "color_OliveDrab", "color_Orange", "color_Orchid", "color_PaleBlue", "color_PaleBrown",
    "color_PaleCarmine", "color_PaleChestnut", "color_PaleCornflowerBlue", "color_PaleMagenta",
    "color_PaleMauve", "color_PalePink", "color_PaleRedViolet", "color_PaleSandyBrown", "color_PaleYellow",
    "color_Pang", "color_PapayaWhip", "color_PastelGreen", "color_PastelPink", "color_Peach",
    "color_PeachOrange", "color_PeachYellow", "color_Pear", "color_Periwinkle", "color_PersianBlue",
    "color_PineGreen", "color_Pink", "color_PinkOrange", "color_Plum", "color_PowderBlue", "color_Puce",
    "color_PrussianBlue", "color_Pumpkin", "color_Purple", "color_RawUmber", "color_Red", "color_RedViolet",
    "color_RobinEggBlue", "color_RoyalBlue", "color_Russet", "color_Rust", "color_SafetyOrange",
    "color_Saffron", "color_Sapphire", "color_Salmon", "color_SandyBrown", "color_Sangria", "color_Scarlet",
    "color_SchoolBusYellow", "color_SeaGreen", "color_Seashell", "color_SelectiveYellow", "color_Sepia",
    "color_Silver", "color_SlateGray", "color_SpringGreen", "color_SwampGreen", "color_Tan", "color_Tenne",
    "color_Tangerine", "color_TeaGreen", "color_Thistle", "color_Turquoise", "color_Titian",
    "color_Ultramarine", "color_Vermilion", "color_Violet", "color_VioletEggplant", "color_Viridian",
    "color_Wheat", "color_White", "color_Wisteria", "color_Yellow", "color_Zinnwaldite",
};

}  // namespace

// The lists never change once filled, so other threads may read them while a
// second initialisation registers again.
void LibraryTables::RegisterFunctionNames() {
  // The first call copies all 114 entries in list order; a later call finds the list filled and
  // writes nothing. An unconditional assign would rewrite the elements while another thread reads
  // them. The test takes no lock, so the first fill has to be finished before another thread reads
  // the list or registers as well. Positions carry over unchanged: log lands at index 0, and pi,
  // the 23rd entry, at index 22.
  if (functionNames_.empty()) functionNames_.assign(kFunctionNames.begin(), kFunctionNames.end());
}

// Works as RegisterFunctionNames does but tests only its own list, so the two may be called in
// either order and a filled function list does not keep the colours out.
void LibraryTables::RegisterColorNames() {
  // Emptiness is the only sign here that registration has happened; there is no separate flag. A
  // single name put into colorNames_ beforehand would keep all 181 constants out, and a cleared
  // list is filled again by the next call. New colours therefore belong in kColorNames, not in an
  // append that runs before this line.
  if (colorNames_.empty()) colorNames_.assign(kColorNames.begin(), kColorNames.end());
}

}  // namespace orbenta
