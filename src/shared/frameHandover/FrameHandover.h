// The frame hand-over between a player process and a frame receiver. The receiver listens on a
// local socket named after the hand-over name; the player creates POSIX shared memory of the same
// name, holding one frame (width x height x 2 bytes, rows packed, 8-bit 4:2:2 Y'CbCr), connects,
// and makes synchronous calls: one start, a render after writing each frame, one stop. Every call
// is answered; the answer to a render comes after the receiver has copied the frame, so the
// player may overwrite the memory once it has the answer. The answer to a start carries the byte
// order the receiver wants the frames in.
// Both sides include this header; it holds no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace handover {

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
// Y0 Cb Y1 Cr
constexpr std::uint32_t kPixelFormatYUVS = fourCharCode("yuvs");
// Cb Y0 Cr Y1
constexpr std::uint32_t kPixelFormat2VUY = fourCharCode("2vuy");

enum class Call : std::uint32_t { Start = 1, Render = 2, Stop = 3, ToggleFullscreen = 4, OnTop = 5 };

// The Y'CbCr matrix of the frames' values.
enum class ColourMatrix : std::int32_t { BT601 = 0, BT709 = 1 };

// Every frame is 8-bit 4:2:2: 2 bytes a pixel, a whole number of pixel pairs a row.
constexpr int kBytesPerPixel = 2;

constexpr int kCallArguments = 5;

// A call: for Start the arguments are width, height, bytes per pixel, the display aspect times
// 100 and the ColourMatrix; the other calls carry none.
struct CallMessage {
    std::uint32_t call = 0;
    std::int32_t arguments[kCallArguments] = {0, 0, 0, 0, 0};
};

struct AnswerMessage {
    std::int32_t result = 0;         // Start: 1 when the receiver mapped the frame, else 0
    std::uint32_t pixelFormat = 0;   // Start: kPixelFormatYUVS or kPixelFormat2VUY
};

// The socket's path: in $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp. Empty when the path would not
// fit a socket address.
std::string socketPath(const std::string& name);
// The shared memory object's name ("/" and the hand-over name, any "/" in it made "_").
std::string memoryName(const std::string& name);

// The frame's size in bytes; 0 when the numbers are not a sane frame.
std::size_t frameBytes(int width, int height, int bytesPerPixel);

// Whole reads and writes on a socket, going on after signals; false on end of file or failure.
bool readFully(int fd, void* data, std::size_t size);
bool writeFully(int fd, const void* data, std::size_t size);

// Connects to the receiver of `name`: the socket, or -1 with the reason in `error`.
int connectToReceiver(const std::string& name, std::string& error);

}  // namespace handover
