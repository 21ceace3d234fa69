/*
 * Binds operation names to the mini-game's functions, so a script can restart a game, press the
 * menu buttons and seed the random sequence. RestartGame and Seed are registered on a class name,
 * the button operations on a component type whose instance is passed to the handler.
 */
#include "minigame/minigame_operations.h"

#include "core/operations.h"
#include "core/random.h"
#include "minigame/cubezap_manager.h"
#include "minigame/ui_cubezap_game_over.h"
#include "minigame/ui_cubezap_menu.h"

namespace tiltaim {

void register_minigame_operations() {
  auto& ops = Operations::instance();
  ops.add_class(CubezapManager::kTypeName, "RestartGame", [] { CubezapManager::RestartGame(); });
  ops.add<UICubezapMenu>("ButtonStart", [](UICubezapMenu& menu) { menu.ButtonStart(); });
  ops.add<UICubezapMenu>("ButtonPause", [](UICubezapMenu& menu) { menu.ButtonPause(); });
  ops.add<UICubezapGameOver>("ButtonMenu", [](UICubezapGameOver& over) { over.ButtonMenu(); });
  ops.add_class_with_arg("Random", "Seed", [](const OperationArg& arg) -> VoidResult {
    const Result<int> seed = arg_int(arg);
    // The sign is checked before the cast to unsigned, which would turn -1 into
    // 18446744073709551615.
    if (!seed || *seed < 0) return Error{"expects a seed: a whole number, 0 or more"};
    Random::seed(static_cast<std::uint64_t>(*seed));
    return {};
  });
}

}  // namespace tiltaim
