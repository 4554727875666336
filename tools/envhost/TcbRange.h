// The usual range of a TCB component. The module takes any finite value, but a component
// outside -1 to 1 makes the curve overshoot far beyond its keys (a tension of -100 takes a
// 0-to-1 segment up to about 235): the tool warns about it when it reads one, and `check`
// lists it as unusual.
#pragma once

namespace envhost {

inline constexpr float kUsualTcbLimit = 1.0f;

inline bool IsUnusualTcb(float component) { return !(component >= -kUsualTcbLimit && component <= kUsualTcbLimit); }

}  // namespace envhost
