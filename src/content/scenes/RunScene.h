#pragma once

namespace ch {

class Scene;
class GameAssets;
class CourseTemplates;

/// Scene 1: the run.
void buildRunScene(Scene& scene, const GameAssets& assets, const CourseTemplates& templates);

}  // namespace ch
