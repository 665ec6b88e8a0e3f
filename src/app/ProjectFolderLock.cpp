/*
 * Takes an flock on a folder's own descriptor for as long as the object lives, reporting failure
 * through isHeld().
 */
#include "app/ProjectFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProjectFolderLock::ProjectFolderLock (const juce::File& folder, Mode mode)
{
    descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return;

    const auto operation = mode == shared ? LOCK_SH : LOCK_EX | LOCK_NB;
    int result;

    // A signal can interrupt the shared wait with EINTR: that is no refusal, so it tries again.
    do
        result = ::flock (descriptor, operation);
    while (result != 0 && errno == EINTR);

    held = result == 0;
}

ProjectFolderLock::~ProjectFolderLock()
{
    // Closing the only descriptor of the open folder releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}
