#pragma once
// The operating system, in one place: every call that differs between
// systems sits behind these functions, so that a port touches only the
// platform source beside this header. Results are plain values; a failing
// call returns the system's error number (0 when it worked).
#include <cstdint>
#include <string>
#include <vector>

namespace kalvimo::platform {

// --- Process: signals and locks

// Lets a write past the process's file-size limit (ulimit -f) fail with an
// error number like any other failed write, instead of the signal that ends
// the process by default.
void IgnoreFileSizeSignal();

enum class LockOutcome {
    Taken,    // this process now holds the lock
    Held,     // another process holds it
    NoLock,   // the lock file can be neither created nor opened
};

// Takes an exclusive lock on the file at path without waiting, creating the
// file when it is missing. The lock lasts until UnlockFile or the end of the
// process, however it ends: the system drops it with the process, so a copy
// that crashed leaves nothing stuck. handle receives the open lock file
// (-1 unless Taken). The file itself stays: removing it would let a later
// copy lock a new file while an earlier one still holds the old.
LockOutcome LockFile(const std::string& path, int& handle);
void UnlockFile(int handle);

} // namespace kalvimo::platform
