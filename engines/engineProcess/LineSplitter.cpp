/*
 * Bytes gather in pending_ across feed calls, so a line may arrive in pieces.
 */
#include "LineSplitter.h"

namespace engine_process {

void LineSplitter::feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        char c = data[i];
        if (c == '\n' || c == '\r') {
            emit();
        } else {
            pending_ += c;
            if (pending_.size() >= kMaxLine) emit();
        }
    }
}

void LineSplitter::finish() {
    emit();
}

void LineSplitter::emit() {
    if (pending_.empty()) return;
    // The view holds only during this call, as pending_ is cleared next.
    sink_(pending_);
    pending_.clear();
}

}  // namespace engine_process
