// What the widget tree records for a frame: paint order, the canvas-to-window transform, what is
// left out, tints and check marks, clips, text lines, custom triangles and canvas order.
#include "core/ui/painter.h"

#include <variant>

#include "core/ui/button.h"
#include "core/ui/custom_paint.h"
#include "core/ui/image.h"
#include "core/ui/mask.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Each test hangs widgets under the fixture's canvas, calls paint() to turn the runtime's object
// tree into draw commands, and checks what was recorded and in which order. The canvas is 200 x
// 100 canvas pixels with y up and the window 400 x 200 with y down, so a canvas top edge t lands
// at window y (100 - t) * 2. The draw list is a member shared by paint() and all<T>(), so a test
// paints first and then picks commands by type. Tests where the mix of types matters index the
// command list directly.
class PainterTest : public UiFixture {
 protected:
  PainterTest() {
    // A canvas of 200 x 100 canvas pixels drawn twice as big: a 400 x 200 window.
    canvas.size_px = {200.0f, 100.0f};
    canvas.pixel_scale = 2.0f;
  }

  // `min_px` is the lower left corner measured from the parent's lower left corner. Tests that
  // leave `colour` out rely on its default being visible, since an image with alpha 0 is not
  // recorded.
  Image& image(GameObject& parent, std::string name, Vec2 min_px, Vec2 size_px,
               Colour colour = {}) {
    Image& i =
        widget(parent, std::move(name), min_px, size_px).game_object().add_component<Image>();
    i.colour = colour;
    return i;
  }

  // Painting again replaces the earlier commands: the toggle test paints twice and finds 3 images,
  // not 2 + 3.
  const DrawList& paint() {
    paint_scene(runtime, list);
    return list;
  }

  // Keeps the recorded order, so an index is a place in the paint order among commands of type T.
  // The pointers lead into `list`, so call this again after each paint() and don't hold on to
  // older results.
  template <class T>
  std::vector<const T*> all() const {
    std::vector<const T*> out;
    for (const DrawCommand& c : list.commands())
      if (const auto* t = std::get_if<T>(&c)) out.push_back(t);
    return out;
  }

  DrawList list;
};

TEST_F(PainterTest, ImagesAreInTreeOrderInWindowPixelsWithYDown) {
  image(canvas_object, "Back", {0, 0}, {200, 100}, {0, 0, 1, 1});
  GameObject& panel = image(canvas_object, "Panel", {10, 60}, {50, 30}).game_object();
  image(panel, "Child", {5, 5}, {10, 10}, {1, 0, 0, 1});
  image(canvas_object, "Last", {0, 0}, {1, 1});
  paint();
  const auto images = all<ImageCommand>();
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0]->rect, (WindowRect{0, 0, 400, 200}));
  // Canvas (10, 60)..(60, 90), y up, is window x 20..120 and y (100 - 90) * 2 = 20 down.
  EXPECT_EQ(images[1]->rect, (WindowRect{20, 20, 100, 60}));
  // Placed in its parent: canvas (15, 65)..(25, 75).
  EXPECT_EQ(images[2]->rect, (WindowRect{30, 50, 20, 20})) << "a child after its parent";
  EXPECT_EQ(images[2]->colour, (Colour{1, 0, 0, 1}));
  // One canvas pixel on the bottom edge: its top is at canvas y 1, so window y is (100 - 1) * 2 =
  // 198.
  EXPECT_EQ(images[3]->rect, (WindowRect{0, 198, 2, 2}));
}

TEST_F(PainterTest, HiddenTransparentDisabledAndDoomedWidgetsDrawNothing) {
  image(canvas_object, "Shown", {0, 0}, {10, 10});
  image(canvas_object, "Transparent", {0, 0}, {10, 10}, {1, 1, 1, 0});
  image(canvas_object, "Disabled", {0, 0}, {10, 10}).set_enabled(false);
  // Only the parent is switched off; the child below it stays active itself and must vanish with
  // it.
  GameObject& hidden = image(canvas_object, "Hidden", {0, 0}, {10, 10}).game_object();
  image(hidden, "UnderHidden", {0, 0}, {10, 10});
  hidden.set_active(false);
  // No frame runs between this call and the paint, so the painter itself has to leave out an
  // object that is due to go.
  runtime.destroy(image(canvas_object, "Doomed", {0, 0}, {10, 10}).game_object());
  // An image with no canvas above it has no place in a window and is not recorded.
  runtime.create_object("NoCanvas").add_component<Image>();
  paint();
  EXPECT_EQ(all<ImageCommand>().size(), 1u);
}

TEST_F(PainterTest, WidgetStatesTintTheirGraphicsAndHideAnOffCheckMark) {
  Image& face = image(canvas_object, "Button", {0, 0}, {10, 10}, {0.5f, 0.5f, 0.5f, 1});
  Button& button = face.game_object().add_component<Button>();
  Image& box = image(canvas_object, "Toggle", {20, 0}, {10, 10});
  Image& mark = image(box.game_object(), "Check", {0, 0}, {10, 10});
  Toggle& toggle = box.game_object().add_component<Toggle>();
  // The toggle knows its check mark through this reference; being a child of the box is not what
  // hides it.
  toggle.graphic = Ref<Graphic>(&mark);
  button.interactable = false;
  runtime.run_frames(1, 0.02f);
  paint();
  auto images = all<ImageCommand>();
  ASSERT_EQ(images.size(), 2u) << "the toggle is off: no check mark";
  const Colour disabled = button.colours.disabled;
  // The tint multiplies the graphic's colour channel by channel. The face's own alpha is 1, so the
  // expected alpha is just that of the tint.
  EXPECT_EQ(images[0]->colour,
            (Colour{0.5f * disabled.r, 0.5f * disabled.g, 0.5f * disabled.b, disabled.a}));
  EXPECT_EQ(face.colour, (Colour{0.5f, 0.5f, 0.5f, 1})) << "the scene's colour stays";
  // No frame is run before the next paint, so the check mark must follow the toggle's value at
  // once: face, box and mark make 3.
  toggle.set_is_on(true);
  paint();
  EXPECT_EQ(all<ImageCommand>().size(), 3u);
}

TEST_F(PainterTest, MasksClipTheirChildrenToTheOverlap) {
  GameObject& outer = image(canvas_object, "Outer", {0, 0}, {100, 100}).game_object();
  outer.add_component<Mask>();
  GameObject& inner = image(outer, "Inner", {50, 50}, {100, 100}).game_object();
  inner.add_component<Mask>();
  image(inner, "Deep", {0, 0}, {10, 10});
  image(canvas_object, "After", {0, 0}, {10, 10});
  paint();
  const auto& c = list.commands();
  // Outer's image, push, Inner's image, push, Deep's image, pop, pop, After's image. Each mask's
  // pop comes after its whole subtree, so the sibling that follows is drawn unclipped.
  ASSERT_EQ(c.size(), 8u);
  EXPECT_TRUE(std::holds_alternative<ImageCommand>(c[0])) << "the mask's own graphic is unclipped";
  ASSERT_TRUE(std::holds_alternative<ClipPushCommand>(c[1]));
  EXPECT_EQ(std::get<ClipPushCommand>(c[1]).rect, (WindowRect{0, 0, 200, 200}));
  ASSERT_TRUE(std::holds_alternative<ClipPushCommand>(c[3]));
  // Inner covers canvas (50, 50)..(150, 150); its overlap with Outer is (50, 50)..(100, 100).
  EXPECT_EQ(std::get<ClipPushCommand>(c[3]).rect, (WindowRect{100, 0, 100, 100}));
  EXPECT_TRUE(std::holds_alternative<ClipPopCommand>(c[5]));
  EXPECT_TRUE(std::holds_alternative<ClipPopCommand>(c[6]));
  EXPECT_TRUE(std::holds_alternative<ImageCommand>(c[7]));
  // Pushes and pops must balance, or a clip would leak into whatever is drawn next.
  EXPECT_EQ(list.clip_depth(), 0u);
}

TEST_F(PainterTest, TextBreaksIntoPlacedLinesAtTheWindowsFontSize) {
  RectTransform& r = widget(canvas_object, "Label", {0, 0}, {50, 50});
  Text& text = r.game_object().add_component<Text>();
  text.text = "one two three\nfour";
  // In canvas pixels: the pixel scale of 2 makes it 20 in the window.
  text.font_size_px = 10.0f;
  text.alignment = Alignment::MiddleCentre;
  paint();
  const auto lines = all<TextCommand>();
  // At 20 window pixels per glyph height, a box 100 window pixels wide holds "one two" (6
  // letters and a space: 3.62 em, 72.4 pixels) but not "one two three" (133.8 pixels).
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->text, "one two");
  EXPECT_EQ(lines[1]->text, "three");
  EXPECT_EQ(lines[2]->text, "four");
  EXPECT_FLOAT_EQ(lines[0]->font_size_px, 20.0f);
  // The expected positions come from this measurer rather than fixed numbers, so they hold only
  // while painting measures text the same way.
  const ApproximateTextMeasurer m;
  const float line_height = m.line_height_px(20.0f);
  // The box is the window's lower left quarter: y 100..200.
  EXPECT_FLOAT_EQ(lines[0]->position_px.y, 100.0f + (100.0f - 3 * line_height) / 2.0f);
  EXPECT_FLOAT_EQ(lines[1]->position_px.y - lines[0]->position_px.y, line_height);
  // A line's x is its left edge: half of what the 100-pixel box leaves over beside the text.
  EXPECT_FLOAT_EQ(lines[2]->position_px.x, (100.0f - m.line_width_px("four", 20.0f)) / 2.0f);
  EXPECT_NE(list.find_text("four"), nullptr);

  // A scaled ancestor scales the glyphs with the rectangle.
  canvas_object.transform().local_scale = {1.5f, 1.5f, 1.0f};
  // 10 px times the label's scale 2 times the pixel scale 2 gives 40; counting the canvas's 1.5 as
  // well would give 60.
  r.game_object().transform().local_scale = {2.0f, 2.0f, 1.0f};
  paint();
  EXPECT_FLOAT_EQ(all<TextCommand>()[0]->font_size_px, 40.0f) << "the canvas's own scale is not";
}

// A right triangle with legs of 10 pixels whose coordinates are read in the chosen space, so the
// same vertices show whether the canvas transform was applied.
class Triangle final : public CustomPaint {
  TILTAIM_COMPONENT(Triangle)
 public:
  TriangleSpace space = TriangleSpace::Canvas;
  void paint(PaintContext& context) const override {
    const DrawVertex v[3] = {{{0, 0}, {}, {}}, {{10, 0}, {}, {}}, {{0, 10}, {}, {}}};
    context.add_triangles(v, space);
  }
};

TEST_F(PainterTest, CustomPaintAddsTrianglesInPaintOrderAndTheWorldGoesFirst) {
  image(canvas_object, "Under", {0, 0}, {10, 10});
  canvas_object.create_child("Shape").add_component<Triangle>();
  // Created last and outside any canvas, yet expected as the first command.
  runtime.create_object("World").add_component<Triangle>().space = TriangleSpace::Window;
  paint();
  const auto& c = list.commands();
  ASSERT_EQ(c.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<TrianglesCommand>(c[0])) << "the world is drawn first";
  const auto world = list.vertices_of(std::get<TrianglesCommand>(c[0]));
  EXPECT_EQ(world[1].position_px, (Vec2{10, 0})) << "window pixels are taken as they are";
  ASSERT_TRUE(std::holds_alternative<TrianglesCommand>(c[2])) << "then the canvas, in tree order";
  const auto shape = list.vertices_of(std::get<TrianglesCommand>(c[2]));
  ASSERT_EQ(shape.size(), 3u);
  EXPECT_EQ(shape[0].position_px, (Vec2{0, 200})) << "canvas (0, 0) is the window's bottom-left";
  // Canvas y 10 is window y (100 - 10) * 2 = 180: the triangle points up on screen.
  EXPECT_EQ(shape[2].position_px, (Vec2{0, 180}));
}

TEST_F(PainterTest, CanvasesDrawBySortOrderThenSceneOrder) {
  image(canvas_object, "First", {0, 0}, {10, 10}, {1, 0, 0, 1});
  GameObject& overlay = runtime.create_object("Overlay");
  Canvas& top = overlay.add_component<Canvas>();
  // The other two canvases get no sort order here, so scene order decides between them.
  top.sort_order = 5;
  image(overlay, "Top", {0, 0}, {10, 10}, {0, 1, 0, 1});
  GameObject& nested = canvas_object.create_child("Nested");
  nested.add_component<Canvas>();
  image(nested, "NestedImage", {0, 0}, {10, 10}, {0, 0, 1, 1});
  paint();
  // Each image has its own pure colour, so one channel is enough to tell which canvas it came
  // from.
  const auto images = all<ImageCommand>();
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]->colour.r, 1.0f);
  EXPECT_EQ(images[1]->colour.b, 1.0f) << "a nested canvas is a tree of its own, after its parent";
  EXPECT_EQ(images[2]->colour.g, 1.0f) << "the higher sort order on top";
}

}  // namespace
}  // namespace tiltaim
