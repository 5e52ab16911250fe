// The colour constants: every name with its colour, and their place in the
// lookup after the variables.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "script/expr/evaluation_test_support.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"

namespace orbenta::test {
namespace {

// Each colour by its red, green and blue components.
struct ColourCase {
  const char* name;
  // Each component lies in 0 to 255. A larger one would spill into the next byte when the test
  // packs the three into one number. The unsigned type matches the packed value it is compared
  // with.
  uint32_t red;
  uint32_t green;
  uint32_t blue;
};

// The order of the rows matters, because a later test compares them index by index with the
// library's own list. It is not strictly alphabetical: Asparagus stands before Aqua, and Emerald
// before Eggplant, so sorting the rows would break that test. Colours may repeat under different
// names, as with Aqua and Cyan or Azure and Cerise, so a colour does not identify one name.
constexpr ColourCase kColours[] = {
    {"color_AlizarinCrimson", 227, 38, 54},
    {"color_Amber", 225, 191, 0},
    {"color_Amethyst", 153, 102, 204},
    {"color_Asparagus", 123, 160, 91},
    {"color_Aqua", 0, 255, 255},
    {"color_Aquamarine", 127, 255, 212},
    {"color_Azure", 0, 127, 255},
    {"color_Beige", 245, 245, 220},
    {"color_Bistre", 61, 43, 31},
    {"color_Black", 0, 0, 0},
    {"color_Blue", 0, 0, 255},
    {"color_BondiBlue", 0, 149, 182},
    {"color_Brass", 181, 166, 66},
    {"color_BrightGreen", 102, 255, 0},
    {"color_BrightTurquoise", 8, 232, 222},
    {"color_BrightViolet", 205, 0, 205},
    {"color_Bronze", 205, 127, 50},
    {"color_Brown", 150, 75, 0},
    {"color_Buff", 240, 220, 130},
    {"color_Burgundy", 128, 0, 32},
    {"color_BurntOrange", 204, 85, 0},
    {"color_BurntSienna", 233, 116, 81},
    {"color_BurntUmber", 138, 51, 36},
    {"color_CamouflageGreen", 120, 134, 107},
    {"color_Cardinal", 196, 30, 58},
    {"color_Carmine", 150, 0, 24},
    {"color_Carrot", 237, 145, 33},
    {"color_Celadon", 172, 225, 175},
    {"color_Cerise", 0, 127, 255},
    {"color_Cerulean", 0, 123, 167},
    {"color_CeruleanBlue", 42, 82, 190},
    {"color_Chartreuse", 127, 255, 0},
    {"color_Chestnut", 205, 92, 92},
    {"color_Chocolate", 210, 105, 30},
    {"color_Cinnamon", 123, 63, 0},
    {"color_Cobalt", 0, 71, 171},
    {"color_Copper", 184, 115, 51},
    {"color_Coral", 255, 127, 80},
    {"color_Corn", 251, 236, 93},
    {"color_CornflowerBlue", 100, 149, 239},
    {"color_Cream", 255, 253, 208},
    {"color_Crimson", 220, 20, 60},
    {"color_Cyan", 0, 255, 255},
    {"color_DarkBrown", 101, 67, 33},
    {"color_DarkCerulean", 8, 69, 126},
    {"color_DarkChestnut", 152, 105, 96},
    {"color_DarkCoral", 205, 91, 69},
    {"color_DarkGoldenrod", 184, 134, 11},
    {"color_DarkGreen", 1, 50, 32},
    {"color_DarkIndigo", 49, 0, 98},
    {"color_DarkKhaki", 189, 183, 107},
    {"color_DarkOlive", 85, 104, 50},
    {"color_DarkPastelGreen", 3, 192, 60},
    {"color_DarkPeach", 255, 218, 185},
    {"color_DarkPink", 231, 84, 128},
    {"color_DarkSalmon", 233, 150, 122},
    {"color_DarkScarlet", 86, 3, 25},
    {"color_DarkSlateGray", 47, 79, 79},
    {"color_DarkSpringGreen", 23, 114, 69},
    {"color_DarkTan", 145, 129, 81},
    {"color_DarkTangerine", 255, 168, 18},
    {"color_DarkTeaGreen", 186, 219, 173},
    {"color_DarkTurquoise", 17, 96, 98},
    {"color_DarkViolet", 66, 49, 137},
    {"color_DeepSkyBlue", 0, 191, 255},
    {"color_Denim", 21, 96, 189},
    {"color_DodgerBlue", 30, 144, 255},
    {"color_Emerald", 80, 200, 120},
    {"color_Eggplant", 153, 0, 102},
    {"color_FernGreen", 79, 121, 66},
    {"color_Flax", 238, 220, 130},
    {"color_Fuchsia", 255, 0, 255},
    {"color_Gamboge", 228, 155, 15},
    {"color_Gold", 255, 215, 0},
    {"color_Goldenrod", 218, 165, 32},
    {"color_Gray", 128, 128, 128},
    {"color_GrayAsparagus", 70, 89, 69},
    {"color_GrayTeaGreen", 202, 218, 186},
    {"color_Green", 0, 255, 0},
    {"color_GreenYellow", 173, 255, 47},
    {"color_GradusBlue", 0, 125, 255},
    {"color_Heliotrope", 223, 115, 255},
    {"color_HotPink", 252, 15, 192},
    {"color_Indigo", 75, 0, 130},
    {"color_InternationalOrange", 255, 79, 0},
    {"color_Jade", 0, 168, 107},
    {"color_Khaki", 195, 176, 145},
    {"color_Lavender", 230, 230, 250},
    {"color_LavenderBlush", 255, 240, 245},
    {"color_Lemon", 253, 233, 16},
    {"color_LemonCream", 255, 250, 205},
    {"color_LightBrown", 205, 133, 63},
    {"color_Lilac", 200, 162, 200},
    {"color_Lime", 204, 255, 0},
    {"color_Linen", 250, 240, 230},
    {"color_Magenta", 255, 0, 255},
    {"color_Malachite", 11, 218, 81},
    {"color_Maroon", 128, 0, 0},
    {"color_Mauve", 153, 51, 102},
    {"color_MidnightBlue", 0, 51, 102},
    {"color_MintGreen", 152, 255, 152},
    {"color_MountbattenPink", 153, 122, 141},
    {"color_Mustard", 255, 219, 88},
    {"color_NavajoWhite", 255, 222, 173},
    {"color_NavyBlue", 0, 0, 128},
    {"color_Ochre", 204, 119, 34},
    {"color_OldGold", 207, 181, 59},
    {"color_Olive", 128, 128, 0},
    {"color_OliveDrab", 107, 142, 35},
    {"color_Orange", 255, 165, 0},
    {"color_Orchid", 218, 112, 214},
    {"color_PaleBlue", 175, 238, 238},
    {"color_PaleBrown", 152, 118, 84},
    {"color_PaleCarmine", 175, 64, 53},
    {"color_PaleChestnut", 221, 173, 175},
    {"color_PaleCornflowerBlue", 171, 205, 239},
    {"color_PaleMagenta", 249, 132, 229},
    {"color_PaleMauve", 153, 102, 102},
    {"color_PalePink", 250, 218, 221},
    {"color_PaleRedViolet", 219, 112, 147},
    {"color_PaleSandyBrown", 218, 189, 171},
    {"color_PaleYellow", 240, 220, 130},
    {"color_Pang", 199, 252, 236},
    {"color_PapayaWhip", 255, 239, 213},
    {"color_PastelGreen", 119, 221, 119},
    {"color_PastelPink", 255, 209, 220},
    {"color_Peach", 255, 229, 180},
    {"color_PeachOrange", 255, 204, 84},
    {"color_PeachYellow", 250, 233, 173},
    {"color_Pear", 209, 226, 49},
    {"color_Periwinkle", 204, 204, 255},
    {"color_PersianBlue", 102, 0, 255},
    {"color_PineGreen", 1, 121, 111},
    {"color_Pink", 255, 192, 203},
    {"color_PinkOrange", 255, 153, 102},
    {"color_Plum", 102, 0, 102},
    {"color_PowderBlue", 0, 51, 153},
    {"color_Puce", 204, 136, 153},
    {"color_PrussianBlue", 0, 49, 83},
    {"color_Pumpkin", 255, 117, 24},
    {"color_Purple", 102, 0, 153},
    {"color_RawUmber", 115, 74, 18},
    {"color_Red", 255, 0, 0},
    {"color_RedViolet", 199, 21, 133},
    {"color_RobinEggBlue", 0, 204, 204},
    {"color_RoyalBlue", 65, 105, 225},
    {"color_Russet", 117, 90, 87},
    {"color_Rust", 183, 65, 14},
    {"color_SafetyOrange", 255, 153, 0},
    {"color_Saffron", 244, 196, 48},
    {"color_Sapphire", 8, 37, 103},
    {"color_Salmon", 255, 140, 105},
    {"color_SandyBrown", 244, 164, 96},
    {"color_Sangria", 146, 0, 10},
    {"color_Scarlet", 255, 36, 0},
    {"color_SchoolBusYellow", 255, 216, 0},
    {"color_SeaGreen", 46, 139, 87},
    {"color_Seashell", 255, 245, 238},
    {"color_SelectiveYellow", 255, 186, 0},
    {"color_Sepia", 112, 66, 20},
    {"color_Silver", 192, 192, 192},
    {"color_SlateGray", 112, 128, 144},
    {"color_SpringGreen", 70, 180, 130},
    {"color_SwampGreen", 172, 183, 142},
    {"color_Tan", 210, 180, 140},
    {"color_Tenne", 205, 87, 0},
    {"color_Tangerine", 255, 204, 0},
    {"color_TeaGreen", 208, 240, 192},
    {"color_Thistle", 216, 191, 216},
    {"color_Turquoise", 48, 213, 200},
    {"color_Titian", 213, 62, 7},
    {"color_Ultramarine", 18, 10, 143},
    {"color_Vermilion", 255, 77, 0},
    {"color_Violet", 139, 0, 255},
    {"color_VioletEggplant", 153, 17, 153},
    {"color_Viridian", 64, 130, 109},
    {"color_Wheat", 245, 222, 179},
    {"color_White", 255, 255, 255},
    {"color_Wisteria", 201, 160, 220},
    {"color_Yellow", 255, 255, 0},
    {"color_Zinnwaldite", 235, 194, 175},
};

TEST(ColourConstants, EveryNameGivesItsColourWithRedInTheLowByte) {
  // A row added or dropped by accident stops the build here. A deliberate change to the table has
  // to change this number too.
  static_assert(std::size(kColours) == 181);
  for (const ColourCase& c : kColours) {
    // The flag starts false, so the check below passes only if the lookup itself sets it to true.
    bool found = false;
    const uint32_t value = EquationItem::GetColorConstant(c.name, found);
    EXPECT_TRUE(found) << c.name;
    // Red takes bits 0 to 7, green bits 8 to 15 and blue bits 16 to 23. For color_Amber, 225, 191
    // and 0 give 225 + 191 * 256 = 49121. The name is printed on failure because the loop goes on
    // through the remaining rows.
    EXPECT_EQ(value, c.red | (c.green << 8) | (c.blue << 16)) << c.name;
  }
}

// The names are near misses of real ones: another case, the bare prefix, a trailing space, an
// extra letter. The match must therefore be exact and case sensitive, with no trimming and no
// match on a leading part.
TEST(ColourConstants, OtherNamesAreNoColours) {
  for (const char* name : {"color_red", "Color_Red", "color_", "color_Red ", "", "color_RedX"}) {
    // The flag starts true here, the reverse of the test above, so a lookup that merely left it
    // alone on a miss would fail.
    bool found = true;
    EXPECT_EQ(EquationItem::GetColorConstant(name, found), 0u) << name;
    EXPECT_FALSE(found) << name;
  }
  // Black is a real colour whose value is 0, the same number a miss returns. Only the flag tells
  // the two apart, so a caller must not take 0 to mean that the name is unknown.
  bool found = false;
  EXPECT_EQ(EquationItem::GetColorConstant("color_Black", found), 0u);
  EXPECT_TRUE(found);
}

using ColourLookup = EvaluationTest;

TEST_F(ColourLookup, TheLibraryListsTheSameNamesInTheSameOrder) {
  const auto& names = library_.tables.ColorNames();
  // The sizes must agree before the loop starts, since it runs to the length of the library's list
  // and uses the same index into kColours. A longer list would read past the end of the table, so
  // this check ends the test instead of going on.
  ASSERT_EQ(names.size(), std::size(kColours));
  // The characters are compared, not the pointers, as the library and this table may hold separate
  // copies of each name.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i], kColours[i].name) << i;
}

TEST_F(ColourLookup, AColourNameIsAnUnsignedNumberUnlessAVariableHidesIt) {
  EXPECT_EQ(RunText("color_Red"), "255");
  // Full blue in the third byte is 255 * 65536 = 16711680, while full red in the lowest byte stays
  // 255. Swapped byte order would exchange these two results.
  EXPECT_EQ(RunText("color_Blue"), "16711680");
  // Both names stand for 0, 127, 255, so two different names compare equal by their number.
  EXPECT_EQ(RunText("color_Cerise == color_Azure"), "1");
  EquationItem expression;
  std::unique_ptr<VariableItem> red = FindVariable(expression, "color_Red");
  // Every pointer on the way to the number is checked first, and a null one ends the test before
  // the lines below read through it.
  ASSERT_TRUE(red && red->value && red->value->number);
  EXPECT_EQ(red->value->number->kind, __xnIntNumber);
  // The printed text 255 would look the same for a signed integer, so the integer type is checked
  // on the number record itself.
  EXPECT_EQ(red->value->number->intType, kIntTypeULong);

  bool unknown = false;
  // The element is built by hand to call the item lookup directly. The lower-case name is neither
  // a variable nor a colour, so the lookup returns null and reports it through the unknown flag,
  // which starts false to show that the call set it.
  EquationElement element;
  element.kind = kElementVariable;
  element.name = "color_red";
  EXPECT_EQ(GetEquationElementItemValue(expression, &element, &unknown), nullptr);
  EXPECT_TRUE(unknown);

  // The assignment makes an ordinary variable with the colour's name. Variables are looked up
  // before colour constants, so the name now reads as 5 instead of 255.
  Run("color_Red = 5");
  EXPECT_EQ(RunText("color_Red"), "5");
  // Only the assigned name is hidden. Green is still found as a constant, 255 * 256 = 65280.
  EXPECT_EQ(RunText("color_Green"), "65280");
}

}  // namespace
}  // namespace orbenta::test
