#pragma once

#include <functional>
#include <string>
#include <utility>

namespace ch {

class SceneObject;

/// A stored scene object that the game copies into the scene at run time (Scene::instantiate).
/// It is kept as the recipe that dresses a fresh object: its tag, components and children. The
/// copy is named after the template with "(Clone)" appended.
class ObjectTemplate {
  public:
    using Recipe = std::function<void(SceneObject&)>;

    ObjectTemplate(std::string name, Recipe recipe)
        : name_(std::move(name)), recipe_(std::move(recipe)) {}

    const std::string& name() const { return name_; }
    /// Dresses `object` (already named and placed) as a copy of this template.
    void dress(SceneObject& object) const {
        if (recipe_) {
            recipe_(object);
        }
    }

  private:
    std::string name_;
    Recipe recipe_;
};

}  // namespace ch
