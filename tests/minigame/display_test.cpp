// The score and multiplier display and the menu with its leaderboard, on the scene's own
// widgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui_confirmation_display.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/draw_list.h"
#include "core/ui/image.h"
#include "core/ui/painter.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "cubezap_scene_fixture.h"

namespace tiltaim::test {
namespace {

using Status = CubezapManager::Status;

// Drives the mini-game scene frame by frame, sets its score, multiplier and status through static
// calls, and checks what the widgets then show. The tests start a game without waves, so blocks do
// not score unless a test says so. Panels and score text are read straight after a call, while
// animations and leaderboard lines are read a frame later. DisplayTest looks each component up in
// the scene on every use, and GameOverTest builds on it for the card that comes between a lost
// game and the menu.
class DisplayTest : public CubezapSceneTest {
 protected:
  UIScoring& display() const { return find<UIScoring>(); }
  // The fill is the multiplier's part above the shown level: 1.6 settles at level 1 with the ring
  // at 0.6.
  float ring() const { return display()._multiplicatorRound->fill_amount(); }
  std::string level() const { return display()._textMultiplicator->text; }
  UICubezapMenu& menu() const { return find<UICubezapMenu>(); }
  // The leaderboard's texts in child order, so index 0 is the best score. Children already marked
  // for destruction can still hang in the list and are skipped, or old lines would be counted with
  // the new ones.
  std::vector<const Text*> lines() const {
    std::vector<const Text*> out;
    const GameObject& list = *menu()._leaderboard;
    for (size_t i = 0; i < list.child_count(); ++i)
      if (!list.child(i).destroy_requested()) out.push_back(list.child(i).get_component<Text>());
    return out;
  }
  // Plays until the display's level is `want` (at most `limit_s` seconds).
  bool play_until_level(int want, float limit_s = 10.0f) {
    // The level is checked before each frame, so one already reached costs no time and the caller
    // sees the very frame in which the level changed.
    for (int i = 0; i < static_cast<int>(limit_s / kFrame_s); ++i) {
      if (display().currentMultiplicatorDisplay == want) return true;
      frames(1);
    }
    // The loop's last frame has not been checked yet.
    return display().currentMultiplicatorDisplay == want;
  }
  // Ends the game in two steps: the status is set first, so that whatever the callback runs
  // already finds GameOver.
  void end_game() {
    CubezapManager::set_CurrentGameStatus(Status::GameOver);
    CubezapManager::state().GameOverCallback.raise();
  }
};

TEST_F(DisplayTest, TheRingChasesTheMultiplierAndTheLevelStepsUpWhenItFills) {
  start_without_waves();
  Scoring::set_currentMultiplicator(1.6f);
  seconds(6.0f);
  EXPECT_NEAR(ring(), 0.6f, 0.02f);
  EXPECT_EQ(level(), "1");
  // From 1.6 to 2.2 the ring has to fill up, step the level to 2 and start again towards 0.2.
  Scoring::set_currentMultiplicator(2.2f);
  ASSERT_TRUE(play_until_level(2));
  EXPECT_EQ(level(), "2");
  // The wait stops on the frame of the level change; the animator gets one more to enter its
  // state.
  frames(1);
  EXPECT_TRUE(display()._animMulti->is_in_state("Pop"));
  seconds(6.0f);
  EXPECT_NEAR(ring(), 0.2f, 0.02f);
}

TEST_F(DisplayTest, AFallBackToOneDrainsTheRingThenCountsDownALevelPerFrame) {
  start_without_waves();
  Scoring::set_currentMultiplicator(3.4f);
  ASSERT_TRUE(play_until_level(3));
  // Gives the ring time to rise towards 0.4, so that there is something to drain.
  seconds(3.0f);
  Scoring::set_currentMultiplicator(1.0f);
  // While anything is left in the ring the level holds at 3. The frame that empties it also takes
  // off the first level, so 2 shows right after the loop and 1 a frame later.
  while (ring() > 0.0f) {
    EXPECT_EQ(level(), "3");
    frames(1);
  }
  EXPECT_EQ(level(), "2");
  frames(1);
  EXPECT_EQ(level(), "1");
}

TEST_F(DisplayTest, AWholeMultiplierIsReachedInsteadOfStallingALevelLow) {
  start_without_waves();
  for (int i = 0; i < 5; ++i) Scoring::CubeDestroyed();
  // Compared exactly on purpose: a value a hair below 4 would count as level 3 and this would no
  // longer be the whole-number case. At 4.0 the fraction is 0, so a ring that merely neared its
  // goal would stop almost full with 3 showing.
  ASSERT_EQ(Scoring::currentMultiplicator(), 4.0f);
  EXPECT_TRUE(play_until_level(4, 30.0f)) << "stuck at " << level();
  // Ten hits give 6.9999995, which scores as 6: the display stays at 6 too.
  for (int i = 0; i < 5; ++i) Scoring::CubeDestroyed();
  ASSERT_TRUE(play_until_level(6));
  // Time enough for a nearly full ring to tip over to 7 if it were going to.
  seconds(20.0f);
  EXPECT_EQ(level(), "6");
}

TEST_F(DisplayTest, TheScoreShowsAsANumberAndOnlyAChangeToNonZeroPops) {
  start_without_waves();
  Text& score = *display()._textScore;
  Animator& pop = *display()._animScore;
  Scoring::CubeDestroyed();
  EXPECT_EQ(score.text, "10");
  frames(1);
  EXPECT_TRUE(pop.is_in_state("Pop"));
  // Lets the first pop finish, so a pop seen after the restart could come from nothing but the
  // change to 0.
  seconds(0.5f);
  CubezapManager::RestartGame();
  EXPECT_EQ(score.text, "0");
  frames(1);
  EXPECT_FALSE(pop.is_in_state("Pop"));
}

// A fresh leaderboard is six 0 entries; a 0 is a place no game has taken (a score of 0 never
// enters), shown as a dash.
TEST_F(DisplayTest, TheSceneOpensOnTheMenuWithSixEmptyPlacesNoneRed) {
  EXPECT_TRUE(menu()._uiMenu->active_self());
  EXPECT_FALSE(menu()._hud->active_self());
  frames(1);
  ASSERT_EQ(Scoring::Leaderboard(), std::vector<std::int32_t>(6, 0));
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 6u);
  for (const Text* line : shown) {
    EXPECT_EQ(line->text, UICubezapMenu::kEmptyPlace);
    EXPECT_NE(line->colour, UICubezapMenu::kLastScoreColour);
  }
}

TEST_F(DisplayTest, TheLastGamesEntryIsRedUntilTheNextGameEnds) {
  // A 60 belongs after the 80, at index 3, and pushes one of the zeros off the end.
  Scoring::set_Leaderboard({100, 90, 80, 0, 0, 0});
  start_without_waves();
  EXPECT_FALSE(menu()._uiMenu->active_self());
  EXPECT_TRUE(menu()._hud->active_self());
  for (int i = 0; i < 4; ++i) Scoring::CubeDestroyed();  // 10 + 10 + 20 + 20 = 60
  end_game();
  EXPECT_TRUE(menu()._uiMenu->active_self());
  frames(1);
  auto shown = lines();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[3]->text, "60");
  EXPECT_EQ(shown[3]->colour, UICubezapMenu::kLastScoreColour);
  EXPECT_NE(shown[2]->colour, UICubezapMenu::kLastScoreColour);
  EXPECT_EQ(shown[4]->text, UICubezapMenu::kEmptyPlace);
  CubezapManager::RestartGame();
  // With no new entry there is nothing to mark, and the old 60 must lose its red too.
  end_game();  // 0 points: no entry
  frames(1);
  for (const Text* line : lines()) EXPECT_NE(line->colour, UICubezapMenu::kLastScoreColour);
}

TEST_F(DisplayTest, CancelPausesAGameAndTurnsAFinishedOneToPauseWithTheMenuKept) {
  start_without_waves();
  // Pressed and released before the frame runs: a tap shorter than a frame must still count.
  input.press_key(Key::Escape);
  input.release_key(Key::Escape);
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_TRUE(menu()._uiMenu->active_self());
  menu().ButtonStart();
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
  end_game();
  input.press_key(Key::Escape);
  input.release_key(Key::Escape);
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_TRUE(menu()._uiMenu->active_self());
  EXPECT_FALSE(menu()._hud->active_self());
}

// The press-twice banner over the mini-game, asked for while it is paused (the game clock
// stands still): its card and its words show, then go together.
TEST_F(DisplayTest, TheLeaveBannerShowsOverThePausedGameAndItsWordsGoWithIt) {
  {
    // The batch closes with this block, before the first frame runs on the new objects.
    Runtime::BuildBatch batch(rt);
    add_shell_objects(rt, kSceneCubezap);
  }
  frames(1);
  ASSERT_EQ(rt.time().time_scale, 0.0f);
  UIConfirmationDisplay* banner = UIConfirmationDisplay::state()._instance.get();
  ASSERT_TRUE(banner);
  // The first request returns false: it puts the question up and does not yet confirm.
  EXPECT_FALSE(banner->ConfirmationDisplay(textType::Lobby));
  // Looks for the words in a freshly painted list, so it tests what is drawn and not just which
  // objects are active.
  const auto shown = [&] {
    DrawList list;
    paint_scene(rt, list);
    return list.find_text("Press Exit again to leave the game") != nullptr;
  };
  const Image& card = *banner->game_object().get_component<Image>();
  seconds(0.5f);
  EXPECT_TRUE(shown());
  EXPECT_EQ(card.colour.a, 1.0f);
  seconds(2.0f);
  EXPECT_FALSE(shown()) << "the words go with the card";
  EXPECT_EQ(card.colour.a, 0.0f);
}

// --- the game-over card ---------------------------------------------------------------------

class GameOverTest : public DisplayTest {
 protected:
  UICubezapGameOver& over() const { return find<UICubezapGameOver>(); }
  // Looks at the card itself, parents included: the menu's root object turns active as soon as a
  // game ends, whichever card is showing.
  bool card_shown() const { return over()._gameOverCard->active_in_hierarchy(); }
  bool menu_card_shown() const { return over()._menuCard->active_in_hierarchy(); }
  // Every text the scene draws this frame, through the painter.
  std::string drawn() {
    DrawList list;
    paint_scene(rt, list);
    return list.all_text();
  }
  // A game that scores `hits` blocks, then ends in the loss zone as the field ends it.
  void lose_after(int hits) {
    start_without_waves();
    for (int i = 0; i < hits; ++i) Scoring::CubeDestroyed();
    end_game();
    frames(1);
  }
  // Finds the button by name below the given card and clicks it directly, without the pointer. A
  // missing button ends just this helper, not the test that called it.
  void click(GameObject& card, const char* button) {
    GameObject* b = card.find_descendant(button);
    ASSERT_TRUE(b) << button;
    b->get_component<Button>()->click();
    frames(1);
  }
};

TEST_F(GameOverTest, ALostGameShowsGameOverWithItsScoreAndPlaceThenTheMenuByItself) {
  Scoring::set_Leaderboard({100, 90, 80, 0, 0, 0});
  lose_after(4);  // 10 + 10 + 20 + 20 = 60: the 4th place
  EXPECT_TRUE(card_shown());
  EXPECT_FALSE(menu_card_shown());
  // The card keeps its own copy of the score, as the shared one is already 0 by now.
  EXPECT_EQ(over().final_score(), 60);
  EXPECT_EQ(Scoring::currentScore(), 0) << "the game's end reset the score, as ever";
  const std::string shown = drawn();
  EXPECT_NE(shown.find("GAME OVER"), std::string::npos) << shown;
  // The line breaks on both sides make this a text of its own, not digits inside a longer number.
  EXPECT_NE(shown.find("\n60\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("4th of the six best scores"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("BEST SCORES"), std::string::npos) << "the menu's card waits";

  // Real time counts, not the game clock (0 while the game is over).
  seconds(UICubezapGameOver::kShownFor_s - 0.5f);
  EXPECT_TRUE(card_shown());
  seconds(1.0f);
  EXPECT_FALSE(card_shown());
  EXPECT_TRUE(menu_card_shown());
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::GameOver);
  const std::string menu_text = drawn();
  EXPECT_NE(menu_text.find("BEST SCORES"), std::string::npos) << menu_text;
  EXPECT_EQ(lines()[3]->colour, UICubezapMenu::kLastScoreColour);
}

TEST_F(GameOverTest, WhatTheCardSaysOfEachPlace) {
  // The entry is a zero-based place, with -1 for none; a score of 0 then gets other words than a
  // score that was too low.
  const struct {
    std::int32_t score, entry;
    const char* said;
  } cases[] = {
      {0, -1, "No points this time"},        {340, 0, "A new best score!"},
      {90, 1, "2nd of the six best scores"}, {60, 2, "3rd of the six best scores"},
      {20, 5, "6th of the six best scores"}, {10, -1, "Not among the six best scores"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UICubezapGameOver::place_text(c.score, c.entry), c.said) << c.score;
  // One hit scores 10, which ties with the whole board: a tie with the last place does not get in.
  Scoring::set_Leaderboard({10, 10, 10, 10, 10, 10});
  lose_after(1);
  EXPECT_NE(drawn().find("Not among the six best scores"), std::string::npos);
}

TEST_F(GameOverTest, PressesAwayFromTheCardButtonsAndCancelBringTheMenuBack) {
  lose_after(1);
  // The last shots of the lost game do not skip the card...
  input.set_mouse_position({5.0f, 1000.0f});
  press(MouseButton::Left);
  frames(1);
  EXPECT_TRUE(card_shown());
  seconds(UICubezapGameOver::kPressesAfter_s);
  // ...nor does a press on the card itself, away from its buttons.
  const RectTransform& card = *over()._gameOverCard->get_component<RectTransform>();
  const Rect on_card = card.screen_rect();
  // The pointer's y axis runs opposite to the rect's on a 1080 px high screen. With y_max at 800
  // the card's edge is at 280 and the press lands at 290, 10 px inside.
  input.set_mouse_position({on_card.min.x + 10.0f, 1080.0f - on_card.y_max() + 10.0f});
  press(MouseButton::Left);
  frames(1);
  EXPECT_TRUE(card_shown());
  input.set_mouse_position({5.0f, 1000.0f});
  press(MouseButton::Right);  // "Reload", on the field
  frames(1);
  EXPECT_FALSE(card_shown());
  EXPECT_TRUE(menu_card_shown());

  lose_after(1);
  click(*over()._gameOverCard, "Menu");
  EXPECT_FALSE(card_shown());
  EXPECT_TRUE(menu_card_shown());

  lose_after(1);
  click(*over()._gameOverCard, "PlayAgain");
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::InGame);
  EXPECT_TRUE(menu()._hud->active_self());
  EXPECT_FALSE(menu()._uiMenu->active_self());

  end_game();
  frames(1);
  // Cancel comes one frame after the end, without the wait that presses need, and still closes the
  // card.
  input.press_key(Key::Escape);
  input.release_key(Key::Escape);
  frames(1);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), Status::Pause);
  EXPECT_FALSE(card_shown()) << "a pause shows the menu's card";
  EXPECT_TRUE(menu_card_shown());
}

}  // namespace
}  // namespace tiltaim::test
