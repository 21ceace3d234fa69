#pragma once
// Names of the pictures every drawing backend has without a file: shapes it draws itself, white
// on transparent, so an Image's colour gives them any colour. Any other name is a picture file
// of the program's assets (NAME.png in the assets folder); a name the backend cannot find draws
// as a plain rectangle, logged once.

namespace tiltaim::pictures {

// A filled disc, 128 x 128 picture pixels.
inline constexpr const char* kDisc = "disc";
// A ring 12 picture pixels wide, 128 x 128.
inline constexpr const char* kRing = "ring";
// A rectangle with rounded corners of 24 picture pixels, 64 x 64: draw it sliced with a border
// of 24 on each side for panels and buttons of any size.
inline constexpr const char* kRounded = "rounded";
inline constexpr float kRoundedCornerPx = 24.0f;
// A triangle pointing right (play), 128 x 128.
inline constexpr const char* kTriangleRight = "triangle_right";
// Two upright bars (pause), 128 x 128.
inline constexpr const char* kPause = "pause";

}  // namespace tiltaim::pictures
