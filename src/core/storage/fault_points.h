#pragma once
// Every step of a safe write passes a fault point first. In a normal run
// nothing is installed and every step goes ahead; a check of the program
// installs a hook to make one chosen step fail (as if the system had
// reported an error) or to end the process at that moment.
#include <functional>
#include <string>

namespace kalvimo {

enum class WriteStep {
    Create, // a temporary file is created
    Write,  // a block of bytes goes into it
    Sync,   // its bytes are put on the disk
    Close,
    Link,       // the old file keeps a second name while a save is put in place
    Rename,     // a file is put in place
    Remove,     // a file is deleted
    SyncFolder, // a folder's entries are put on the disk
};

struct FaultPoint {
    WriteStep step;
    // The file the step is for (a temporary file's target) or the folder.
    std::string path;
};

// Returns 0 to let the step go ahead, or the error number it is to fail with.
using FaultHook = std::function<int(const FaultPoint&)>;

// Installs the hook (an empty one removes it).
void SetFaultHook(FaultHook hook);

// Asks the hook about a step: 0 when none is installed.
int FaultAt(WriteStep step, const std::string& path);

} // namespace kalvimo
