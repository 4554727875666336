// The usual range of a TCB component. The module takes any finite value, but a component
// outside -1 to 1 makes the curve overshoot far beyond its keys: the tool warns about it when
// it reads one, and `check` lists it as unusual.
#pragma once

namespace envhost {

inline constexpr float kUsualTcbLimit = 1.0f;

inline bool IsUnusualTcb(float component) { return !(component >= -kUsualTcbLimit && component <= kUsualTcbLimit); }

}  // namespace envhost
