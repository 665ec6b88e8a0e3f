/*
 * Asks the file system for the path's type, following symbolic links.
 */
#include "engine/RegularFile.h"

#include <sys/stat.h>

bool RegularFile::exists (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
