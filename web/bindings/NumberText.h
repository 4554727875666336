// A float in messages: the fewest significant digits that read back to the same float.
#pragma once

#include <string>

namespace web {

std::string NumberText(float value);

}  // namespace web
