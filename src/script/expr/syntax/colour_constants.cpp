// The colour constants of the script language: 181 names, each with a colour
// in the 0x00BBGGRR layout (red in the low byte). The library's list of
// colour names (for the editor's colouring) holds the same names in the same
// order.

#include <array>
#include <string_view>

#include "script/expr/syntax/equation_item.h"

namespace orbenta {

namespace {

// One row of the table: the name as the lookup compares it and the number it hands back. Both
// members can be built in a constant expression, so the table is complete at compile time and has
// nothing to construct at start-up.
struct ColorConstant {
  // Views a string literal, which lives as long as the program, so the row owns no memory and
  // copying it is cheap. New names must come from literals too.
  std::string_view name;
  // The top byte is zero in each row. Read from the low byte up, color_Orange, 0x00A5FF, is red
  // 0xFF, green 0xA5, blue 0x00; a colour written red first, as FFA500, needs its red and blue
  // bytes swapped before it is entered here.
  uint32_t value;
};

// The count is written out, so one row too many does not compile, and one too few leaves an entry
// with an empty name, which the prefix check below rejects. The rows are only roughly alphabetical
// (color_Asparagus stands before color_Aqua, color_Turquoise before color_Titian), so a binary
// search would miss names. Some names share a value, as color_Aqua and color_Cyan do with
// 0xFFFF00, so a value does not lead back to a single name.
constexpr std::array<ColorConstant, 181> kColorConstants = {{
    {"color_AlizarinCrimson", 0x3626E3},
    {"color_Amber", 0x00BFE1},
    {"color_Amethyst", 0xCC6699},
    {"color_Asparagus", 0x5BA07B},
    {"color_Aqua", 0xFFFF00},
    {"color_Aquamarine", 0xD4FF7F},
    {"color_Azure", 0xFF7F00},
    {"color_Beige", 0xDCF5F5},
    {"color_Bistre", 0x1F2B3D},
    {"color_Black", 0x000000},
    {"color_Blue", 0xFF0000},
    {"color_BondiBlue", 0xB69500},
    {"color_Brass", 0x42A6B5},
    {"color_BrightGreen", 0x00FF66},
    {"color_BrightTurquoise", 0xDEE808},
    {"color_BrightViolet", 0xCD00CD},
    {"color_Bronze", 0x327FCD},
    {"color_Brown", 0x004B96},
    {"color_Buff", 0x82DCF0},
    {"color_Burgundy", 0x200080},
    {"color_BurntOrange", 0x0055CC},
    {"color_BurntSienna", 0x5174E9},
    {"color_BurntUmber", 0x24338A},
    {"color_CamouflageGreen", 0x6B8678},
    {"color_Cardinal", 0x3A1EC4},
    {"color_Carmine", 0x180096},
    {"color_Carrot", 0x2191ED},
    {"color_Celadon", 0xAFE1AC},
    {"color_Cerise", 0xFF7F00},
    {"color_Cerulean", 0xA77B00},
    {"color_CeruleanBlue", 0xBE522A},
    {"color_Chartreuse", 0x00FF7F},
    {"color_Chestnut", 0x5C5CCD},
    {"color_Chocolate", 0x1E69D2},
    {"color_Cinnamon", 0x003F7B},
    {"color_Cobalt", 0xAB4700},
    {"color_Copper", 0x3373B8},
    {"color_Coral", 0x507FFF},
    {"color_Corn", 0x5DECFB},
    {"color_CornflowerBlue", 0xEF9564},
    {"color_Cream", 0xD0FDFF},
    {"color_Crimson", 0x3C14DC},
    {"color_Cyan", 0xFFFF00},
    {"color_DarkBrown", 0x214365},
    {"color_DarkCerulean", 0x7E4508},
    {"color_DarkChestnut", 0x606998},
    {"color_DarkCoral", 0x455BCD},
    {"color_DarkGoldenrod", 0x0B86B8},
    {"color_DarkGreen", 0x203201},
    {"color_DarkIndigo", 0x620031},
    {"color_DarkKhaki", 0x6BB7BD},
    {"color_DarkOlive", 0x326855},
    {"color_DarkPastelGreen", 0x3CC003},
    {"color_DarkPeach", 0xB9DAFF},
    {"color_DarkPink", 0x8054E7},
    {"color_DarkSalmon", 0x7A96E9},
    {"color_DarkScarlet", 0x190356},
    {"color_DarkSlateGray", 0x4F4F2F},
    {"color_DarkSpringGreen", 0x457217},
    {"color_DarkTan", 0x518191},
    {"color_DarkTangerine", 0x12A8FF},
    {"color_DarkTeaGreen", 0xADDBBA},
    {"color_DarkTurquoise", 0x626011},
    {"color_DarkViolet", 0x893142},
    {"color_DeepSkyBlue", 0xFFBF00},
    {"color_Denim", 0xBD6015},
    {"color_DodgerBlue", 0xFF901E},
    {"color_Emerald", 0x78C850},
    {"color_Eggplant", 0x660099},
    {"color_FernGreen", 0x42794F},
    {"color_Flax", 0x82DCEE},
    {"color_Fuchsia", 0xFF00FF},
    {"color_Gamboge", 0x0F9BE4},
    {"color_Gold", 0x00D7FF},
    {"color_Goldenrod", 0x20A5DA},
    {"color_Gray", 0x808080},
    {"color_GrayAsparagus", 0x455946},
    {"color_GrayTeaGreen", 0xBADACA},
    {"color_Green", 0x00FF00},
    {"color_GreenYellow", 0x2FFFAD},
    {"color_GradusBlue", 0xFF7D00},
    {"color_Heliotrope", 0xFF73DF},
    {"color_HotPink", 0xC00FFC},
    {"color_Indigo", 0x82004B},
    {"color_InternationalOrange", 0x004FFF},
    {"color_Jade", 0x6BA800},
    {"color_Khaki", 0x91B0C3},
    {"color_Lavender", 0xFAE6E6},
    {"color_LavenderBlush", 0xF5F0FF},
    {"color_Lemon", 0x10E9FD},
    {"color_LemonCream", 0xCDFAFF},
    {"color_LightBrown", 0x3F85CD},
    {"color_Lilac", 0xC8A2C8},
    {"color_Lime", 0x00FFCC},
    {"color_Linen", 0xE6F0FA},
    {"color_Magenta", 0xFF00FF},
    {"color_Malachite", 0x51DA0B},
    {"color_Maroon", 0x000080},
    {"color_Mauve", 0x663399},
    {"color_MidnightBlue", 0x663300},
    {"color_MintGreen", 0x98FF98},
    {"color_MountbattenPink", 0x8D7A99},
    {"color_Mustard", 0x58DBFF},
    {"color_NavajoWhite", 0xADDEFF},
    {"color_NavyBlue", 0x800000},
    {"color_Ochre", 0x2277CC},
    {"color_OldGold", 0x3BB5CF},
    {"color_Olive", 0x008080},
    {"color_OliveDrab", 0x238E6B},
    {"color_Orange", 0x00A5FF},
    {"color_Orchid", 0xD670DA},
    {"color_PaleBlue", 0xEEEEAF},
    {"color_PaleBrown", 0x547698},
    {"color_PaleCarmine", 0x3540AF},
    {"color_PaleChestnut", 0xAFADDD},
    {"color_PaleCornflowerBlue", 0xEFCDAB},
    {"color_PaleMagenta", 0xE584F9},
    {"color_PaleMauve", 0x666699},
    {"color_PalePink", 0xDDDAFA},
    {"color_PaleRedViolet", 0x9370DB},
    {"color_PaleSandyBrown", 0xABBDDA},
    {"color_PaleYellow", 0x82DCF0},
    {"color_Pang", 0xECFCC7},
    {"color_PapayaWhip", 0xD5EFFF},
    {"color_PastelGreen", 0x77DD77},
    {"color_PastelPink", 0xDCD1FF},
    {"color_Peach", 0xB4E5FF},
    {"color_PeachOrange", 0x54CCFF},
    {"color_PeachYellow", 0xADE9FA},
    {"color_Pear", 0x31E2D1},
    {"color_Periwinkle", 0xFFCCCC},
    {"color_PersianBlue", 0xFF0066},
    {"color_PineGreen", 0x6F7901},
    {"color_Pink", 0xCBC0FF},
    {"color_PinkOrange", 0x6699FF},
    {"color_Plum", 0x660066},
    {"color_PowderBlue", 0x993300},
    {"color_Puce", 0x9988CC},
    {"color_PrussianBlue", 0x533100},
    {"color_Pumpkin", 0x1875FF},
    {"color_Purple", 0x990066},
    {"color_RawUmber", 0x124A73},
    {"color_Red", 0x0000FF},
    {"color_RedViolet", 0x8515C7},
    {"color_RobinEggBlue", 0xCCCC00},
    {"color_RoyalBlue", 0xE16941},
    {"color_Russet", 0x575A75},
    {"color_Rust", 0x0E41B7},
    {"color_SafetyOrange", 0x0099FF},
    {"color_Saffron", 0x30C4F4},
    {"color_Sapphire", 0x672508},
    {"color_Salmon", 0x698CFF},
    {"color_SandyBrown", 0x60A4F4},
    {"color_Sangria", 0x0A0092},
    {"color_Scarlet", 0x0024FF},
    {"color_SchoolBusYellow", 0x00D8FF},
    {"color_SeaGreen", 0x578B2E},
    {"color_Seashell", 0xEEF5FF},
    {"color_SelectiveYellow", 0x00BAFF},
    {"color_Sepia", 0x144270},
    {"color_Silver", 0xC0C0C0},
    {"color_SlateGray", 0x908070},
    {"color_SpringGreen", 0x82B446},
    {"color_SwampGreen", 0x8EB7AC},
    {"color_Tan", 0x8CB4D2},
    {"color_Tenne", 0x0057CD},
    {"color_Tangerine", 0x00CCFF},
    {"color_TeaGreen", 0xC0F0D0},
    {"color_Thistle", 0xD8BFD8},
    {"color_Turquoise", 0xC8D530},
    {"color_Titian", 0x073ED5},
    {"color_Ultramarine", 0x8F0A12},
    {"color_Vermilion", 0x004DFF},
    {"color_Violet", 0xFF008B},
    {"color_VioletEggplant", 0x991199},
    {"color_Viridian", 0x6D8240},
    {"color_Wheat", 0xB3DEF5},
    {"color_White", 0xFFFFFF},
    {"color_Wisteria", 0xDCA0C9},
    {"color_Yellow", 0x00FFFF},
    {"color_Zinnwaldite", 0xAFC2EB},
}};

// Every colour constant's name starts so: a name that does not is none of
// them, found without walking the table (every new variable's name is
// looked for here).
constexpr std::string_view kColorPrefix = "color_";

// Proves the assumption behind the early return in GetColorConstant: a row without the prefix
// would sit in the table and yet could not be found.
constexpr bool EveryNameHasThePrefix() {
  for (const ColorConstant& constant : kColorConstants) {
    if (!constant.name.starts_with(kColorPrefix)) return false;
  }
  return true;
}
// Evaluated by the compiler, so a badly named or missing row stops the build and costs nothing at
// run time.
static_assert(EveryNameHasThePrefix());

}  // namespace

// Looks a name up by a cheap prefix test and then a walk over the table. The caller must read
// found before using the result, because the returned number alone cannot tell a miss from a
// colour.
uint32_t EquationItem::GetColorConstant(std::string_view name, bool& found) {
  // Cleared before the first return, so both ways of failing report a miss whatever the caller's
  // variable held before.
  found = false;
  if (!name.starts_with(kColorPrefix)) return 0;
  // A name with the prefix that is not in the table costs the full walk of 181 comparisons. If a
  // name were entered twice, the earlier row would win.
  for (const ColorConstant& constant : kColorConstants) {
    // Whole names are compared, with case: color_GreenYellow does not stop at the row of
    // color_Green, and color_red finds nothing although color_Red is there.
    if (constant.name == name) {
      found = true;
      return constant.value;
    }
  }
  // Zero is also the value of color_Black, which is why a miss is told by found and not by this
  // number.
  return 0;
}

}  // namespace orbenta
