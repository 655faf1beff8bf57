// The pieces flattening is made of: reading numbers, merging resources, placing forms.
#include <cmath>

#include <gtest/gtest.h>

#include "pdf_engine/flatten/extract.h"
#include "pdf_engine/flatten/placement.h"
#include "pdf_engine/flatten/resources.h"
#include "pdf_engine/flatten/pdf_fixture.h"

namespace pdf_engine::flatten {
namespace {

// What cannot be read as a number counts as 0 and raises no error, and a string such as (12) is
// not converted. The comparison is exact, which is why 0.1 is expected as the double nearest to
// what a float holds.
TEST(ResolveNumber, ReadsNumbersAndFollowsOneReference) {
  vm_test::PdfBuilder b;
  auto indirect_int = b.add("7");
  auto indirect_real = b.add("2.5");
  auto indirect_name = b.add("/Seven");
  struct Case {
    std::string object;
    double expected;
  } cases[] = {
      {"42", 42},
      {"-3", -3},
      {"620.25", 620.25},
      {"0.1", static_cast<double>(0.1f)},  // reals are read at single precision
      {indirect_int.unparse(), 7},
      {indirect_real.unparse(), 2.5},
      {indirect_name.unparse(), 0},
      {"999 0 R", 0},  // leads nowhere
      {"/Name", 0},
      {"(12)", 0},
      {"[1]", 0},
      {"null", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    // Wrapped in an array: qpdf reads a reference only inside another object.
    EXPECT_EQ(resolve_number(b.doc(), b.parse("[" + c.object + "]").getArrayItem(0)), c.expected);
  }
}

// On a clash the injected value wins: /Same goes from 2 to 9 while /Old stays. Keys are expected
// in sorted order because qpdf prints dictionaries that way.
TEST(InjectIntoSubDict, AddsToWhatIsThereOrStartsAfresh) {
  vm_test::PdfBuilder b;
  // Used by the last case alone, so the check after the loop sees the effect of that single
  // injection.
  auto shared = b.add("<< /Old 1 /Same 2 >>");
  struct Case {
    const char* name;
    std::string dict;
    std::string expected;  // the value under /XObject afterwards, resolved
  } cases[] = {
      {"inline dictionary", "<< /XObject << /Old 1 /Same 2 >> >>", "<< /New 3 /Old 1 /Same 9 >>"},
      {"absent", "<< /Font << >> >>", "<< /New 3 /Same 9 >>"},
      {"not a dictionary", "<< /XObject 5 >>", "<< /New 3 /Same 9 >>"},
      {"reference to nothing", "<< /XObject 999 0 R >>", "<< /New 3 /Same 9 >>"},
      {"reference to a dictionary", "<< /XObject " + shared.unparse() + " >>",
       "<< /New 3 /Old 1 /Same 9 >>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dict = b.parse(c.dict);
    inject_into_sub_dict(dict, "/XObject",
                         {{"/Same", QPDFObjectHandle::newInteger(9)}, {"/New", QPDFObjectHandle::newInteger(3)}});
    EXPECT_EQ(dict.getKey("/XObject").unparseResolved(), c.expected);
  }
  // The referenced dictionary itself was changed, so everything that shares it sees the names.
  EXPECT_EQ(shared.unparseResolved(), "<< /New 3 /Old 1 /Same 9 >>");
}

// The counter belongs to the FreshNames object, not to the dictionary. It passes over 1 and 3
// because they are taken, and goes on to 5 for an empty dictionary where 1 would be free.
TEST(FreshNames, SkipsNamesInUseAndNeverRepeats) {
  vm_test::PdfBuilder b;
  auto resources = b.parse("<< /XObject << /S1 1 /S3 1 >> >>");
  FreshNames names("S");
  EXPECT_EQ(names.next(resources, "/XObject"), "/S2");
  EXPECT_EQ(names.next(resources, "/XObject"), "/S4");
  EXPECT_EQ(names.next(b.parse("<< >>"), "/XObject"), "/S5");
}

// The expected matrix is what has to be added to the form's own. For half size, 200 by 80 goes
// onto 100 by 40, so the scale is 0.5 and the offsets are 0 - 0.5 * 10 = -5 and 0 - 0.5 * 20 =
// -10. The quarter turn puts the box at x -40 to 0, hence the shift of 190. In the infinite case
// 1e308 * 10 overflows a double, and no matrix may come back.
TEST(PlacementMatrix, FitsTheTransformedBoxOntoTheRect) {
  struct Case {
    const char* name;
    std::array<double, 4> bbox;
    Matrix matrix;
    std::array<double, 4> rect;
    std::optional<Matrix> expected;
  } cases[] = {
      {"translation only", {0, 0, 200, 80}, {1, 0, 0, 1, 0, 0}, {100, 620, 300, 700},
       Matrix{1, 0, 0, 1, 100, 620}},
      {"box away from the origin, half size", {10, 20, 210, 100}, {1, 0, 0, 1, 0, 0}, {0, 0, 100, 40},
       Matrix{0.5, 0, 0, 0.5, -5, -10}},
      {"quarter turn", {0, 0, 120, 40}, {0, 1, -1, 0, 0, 0}, {150, 80, 190, 200},
       Matrix{1, 0, 0, 1, 190, 80}},
      {"matrix with an offset", {0, 0, 10, 10}, {1, 0, 0, 1, 5, 5}, {0, 0, 10, 10},
       Matrix{1, 0, 0, 1, -5, -5}},
      {"empty box", {0, 0, 0, 40}, {1, 0, 0, 1, 0, 0}, {0, 0, 10, 10}, std::nullopt},
      {"empty rect", {0, 0, 10, 40}, {1, 0, 0, 1, 0, 0}, {5, 0, 5, 10}, std::nullopt},
      {"singular matrix", {0, 0, 10, 40}, {0, 0, 0, 0, 0, 0}, {0, 0, 10, 10}, std::nullopt},
      {"infinite", {0, 0, 10, 40}, {1e308, 0, 0, 1, 0, 0}, {0, 0, INFINITY, 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = placement_matrix(c.bbox, c.matrix, c.rect);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // Both are empty here, as the assertion above has shown, so there is nothing to compare.
    if (!got) continue;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR((*got)[i], (*c.expected)[i], 1e-9) << i;
  }
}

TEST(PlacementOperators, WritesFixedNumbersOnePerRole) {
  EXPECT_EQ(placement_operators({1, 0, 0, 1, 100, 620}, "VmStamp1"),
            "q\n1.000000 0.000000 0.000000 1.000000 100.0000 620.0000 cm\n/VmStamp1 Do\nQ\n");
  // Offsets get four decimals and the other factors six. A value that rounds to zero loses its
  // minus sign, and large values are written out in full because PDF numbers have no exponent
  // form.
  EXPECT_EQ(format_fixed(-5.5, 4), "-5.5000");
  EXPECT_EQ(format_fixed(-0.00001, 4), "0.0000");
  EXPECT_EQ(format_fixed(1e20, 4), "100000000000000000000.0000");
}

}  // namespace
}  // namespace pdf_engine::flatten
