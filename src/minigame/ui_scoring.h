#pragma once
// The score and multiplier display. The score shows as a number (with a pop when it changes to
// anything but 0). The multiplier shows as a whole level D beside a ring that chases the
// multiplier M smoothly: each frame the shown value D + fill moves towards M by the scaled frame
// time's fraction of the gap; a full ring steps D up (with a pop) and empties; an empty ring
// above the multiplier's whole part steps D down one level per frame.
//
// NOTE: the chase only approaches M, so with M exactly a whole number (4.0 after five hits from
// 1.0 in single precision) the ring would creep towards full without ever reaching it and D
// would stall one level low. A ring within kFullRingTolerance of full counts as full whenever
// M's whole part is above D; when it is not (M = 6.9999995 after ten hits), D stays, as the
// scoring counts that level too.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Animator;
class Image;
class Text;

class UIScoring : public Component {
  TILTAIM_COMPONENT(UIScoring)
 public:
  static constexpr float kFullRingTolerance = 1e-3f;

  Ref<Text> _textScore;
  Ref<Text> _textMultiplicator;
  Ref<Animator> _animScore;        // "Start" when the score changes to a non-zero value
  Ref<Animator> _animMulti;        // "Start" when the shown level steps up
  Ref<Image> _multiplicatorRound;  // the ring; its fill amount is kept within [0, 1]
  int currentMultiplicatorDisplay = 1;

  // Handler of Scoring::ScoreChanged, also run once when the display starts.
  void ScoreUpdate();

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
