// The diagnostic texts that the envelope shows through its engine's message functors. The
// host knows them as they are, spelling and punctuation included: do not tidy them.
#pragma once

namespace envelope_messages {

// A Hermite key's arrays were not as the sharing rules require when it was retyped.
inline constexpr const char* kChangeInterpolation = "Kel_EnvelopeChannel::ChangeInterpolation in Envelope.";
// A Hermite last key had no right triple when it was retyped.
inline constexpr const char* kChangeInterpolationLast = "Kel_EnvelopeChannel::ChangeInterpolation in Envelope";
inline constexpr const char* kParametersOnNonHermite = "Error: Envelope\n\na key has parameters while its not a TCB!";
inline constexpr const char* kHermiteNeighbourWithoutTriple =
    "Error: Envelope\n\nThe neighbour of a hermite key is also an hermite key\n"
    "but it does not have pKeyParamsLeft(or it is NULL)";
inline constexpr const char* kLeftKeyMissing = "error! leftkey=0";
inline constexpr const char* kInsertFailed = "insert failed!!!";
inline constexpr const char* kParameterOutOfRange =
    "Error: Kel_EnvelopeChannel::SetKeyParameter()\nParameters out of range!";
inline constexpr const char* kSourceKeyMissing = "SourceKey was NULL during copy";

}  // namespace envelope_messages
