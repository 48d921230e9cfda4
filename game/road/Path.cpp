// Path: the children of a waypoint root, in child order.
#include "game/road/Path.h"

namespace taxi {

void Path::RefreshNodes() {
    nodes.clear();
    for (eng::SceneObject* c : object().children()) nodes.emplace_back(c);
}

std::vector<eng::Vec3> Path::LinePoints() {
    RefreshNodes();
    std::vector<eng::Vec3> pts;
    pts.reserve(nodes.size());
    for (auto& n : nodes)
        if (n) pts.push_back(n->position());
    return pts;
}

}  // namespace taxi
