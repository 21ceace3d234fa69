#include "core/render/mesh_renderer.h"

namespace tiltaim {

Material& MeshRenderer::material() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  return *materials.front();
}

const LiveList<MeshRenderer>& MeshRenderer::live() {
  LiveList<MeshRenderer>::instance().compact();
  return LiveList<MeshRenderer>::instance();
}

void MeshRenderer::on_enable() {
  live_slot_ = LiveList<MeshRenderer>::instance().add(this);
}

void MeshRenderer::on_disable() {
  LiveList<MeshRenderer>::instance().remove(this, live_slot_);
}

}  // namespace tiltaim
