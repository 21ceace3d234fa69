/*
 * Keeps each enabled renderer in its own runtime's live list until it is disabled, and makes a
 * first material on demand.
 */
#include "core/render/mesh_renderer.h"

namespace tiltaim {

Material& MeshRenderer::material() {
  // The new material stays in the list, so later calls return the same one.
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  return *materials.front();
}

const LiveList<MeshRenderer>& MeshRenderer::live() {
  LiveList<MeshRenderer>& list = LiveList<MeshRenderer>::of(Runtime::current());
  list.compact();
  return list;
}

void MeshRenderer::on_enable() {
  live_slot_ = LiveList<MeshRenderer>::of(game_object().runtime()).add(this);
}

void MeshRenderer::on_disable() {
  LiveList<MeshRenderer>::of(game_object().runtime()).remove(this, live_slot_);
}

}  // namespace tiltaim
