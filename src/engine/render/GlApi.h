#pragma once

// The one place that says where the OpenGL entry points come from: libepoxy on the desktop
// (OpenGL 3.3 core). Every file that calls GL includes this header and nothing else for it, so a
// build for another GL flavour changes only this file.
#include <epoxy/gl.h>
