// The pointer road's scene objects.
// - Phone build, "Lobby" and "Game": the aim pointer (its calibrated centre and smoothed
//   position are process-wide, so a new one per scene carries on where the last one stopped).
// - "Game": the desktop cursor's selector and injection component, on an object that survives
//   scene loads and is made once per process. The phones' cursors keep their back-link to this
//   one selector while the desktop goes on to "Cubezap" (which is played with that cursor) and
//   back; a selector per scene would leave the back-links dangling and the clicks lost. In the
//   phone role the selector switches its object off when it starts.

#include "aim/gyro_to_mouse_convertor.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/build_role.h"
#include "core/game_object.h"
#include "core/handle.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"

namespace tiltaim {
namespace {

// The runtime's one cursor object, made by its first "Game" scene; it survives scene loads.
struct ServerCursorObject {
  Ref<GameObject> made;
};

void add_server_cursor(Runtime& runtime) {
  Ref<GameObject>& made = runtime.state<ServerCursorObject>().made;
  if (made) return;
  GameObject& object = runtime.create_object("ServerCursor");
  runtime.dont_destroy_on_load(object);
  auto& command = object.add_component<ServerCursorCommand>();
  object.add_component<ServerCursorSelect>()._serverCursorCommand = Ref(&command);
  made = Ref(&object);
}

}  // namespace

void add_cursor_objects(Runtime& runtime, std::string_view scene) {
  if (build_role() == BuildRole::Phone && (scene == kSceneLobby || scene == kSceneGame))
    runtime.create_object("GyroToMouse").add_component<GyroToMouseConvertor>();
  if (scene == kSceneGame) add_server_cursor(runtime);
}

}  // namespace tiltaim
