#pragma once

// The integer every cloud request operation returns: 0 success, a client-made code, or the
// server's "code".
namespace CloudResultCode {
inline constexpr int Success = 0;
inline constexpr int NotJson = -1;           // the answer text is not JSON (or is empty)
inline constexpr int Offline = -100;         // client-made: the machine is offline
inline constexpr int TransportFailed = -101; // client-made: a transport step failed
inline constexpr int SignedInElsewhere = -90016;
inline constexpr int SignInExpired = -90017;
inline constexpr int RightsChanged = -90020;
} // namespace CloudResultCode
