// Answers of sheets, modal windows, alerts and file panels.
#pragma once

namespace platform {

using ModalResponse = long;

inline constexpr ModalResponse ModalResponseOK = 1;
inline constexpr ModalResponse ModalResponseCancel = 0;
inline constexpr ModalResponse ModalResponseStop = -1000;
inline constexpr ModalResponse ModalResponseAbort = -1001;
inline constexpr ModalResponse ModalResponseContinue = -1002;

// An alert's buttons answer in the order they were added.
inline constexpr ModalResponse AlertFirstButtonReturn = 1000;
inline constexpr ModalResponse AlertSecondButtonReturn = 1001;
inline constexpr ModalResponse AlertThirdButtonReturn = 1002;

// Alerts made with default, alternate and other buttons answer these instead.
inline constexpr ModalResponse AlertDefaultReturn = 1;
inline constexpr ModalResponse AlertAlternateReturn = 0;
inline constexpr ModalResponse AlertOtherReturn = -1;
inline constexpr ModalResponse AlertErrorReturn = -2;

}  // namespace platform
