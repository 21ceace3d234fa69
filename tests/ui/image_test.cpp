// The fill amount of an image stays within 0..1.
#include "core/ui/image.h"

#include <cmath>
#include <limits>

#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Sets fill amounts inside, at and beyond the limits on one image and reads each back; a new image
// starts full.
class ImageTest : public UiFixture {};

TEST_F(ImageTest, FillAmountIsClamped) {
  struct Case {
    float set, expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // NaN needs its own case: comparisons with it are false, so a plain clamp would let it through.
  const Case cases[] = {{0.25f, 0.25f}, {0, 0},    {1, 1},   {-0.5f, 0},
                        {1.5f, 1},      {-inf, 0}, {inf, 1}, {std::nanf(""), 0}};
  Image& image = canvas_object.create_child("Ring").add_component<Image>();
  EXPECT_FLOAT_EQ(image.fill_amount(), 1.0f);
  for (const Case& c : cases) {
    image.set_fill_amount(c.set);
    EXPECT_EQ(image.fill_amount(), c.expected) << "set " << c.set;
  }
}

}  // namespace
}  // namespace tiltaim
