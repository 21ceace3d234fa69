#include "core/render/mesh_renderer.h"

namespace tiltaim {

Material& MeshRenderer::material() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  return *materials.front();
}

}  // namespace tiltaim
