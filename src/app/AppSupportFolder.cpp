/*
 * Builds paths inside the per-user folder, creating a missing parent folder on request.
 */
#include "app/AppSupportFolder.h"

juce::File getAppSupportFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("tarnwick/Velmora 2");
}

juce::File getAppSupportFile (const juce::String& name)
{
    auto file = juce::File (getAppSupportFolder().getFullPathName() + "/" + name);
    auto parent = file.getParentDirectory();

    // The parent may also be a subfolder, as with "a/b.xml".
    if (! parent.isDirectory())
        parent.createDirectory();

    return file;
}
