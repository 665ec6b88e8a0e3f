#include "app/ProjectLoadLogger.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"

namespace
{
    const juce::Identifier lastActionAttribute ("lastAction");
}

ProjectLoadLogger::ProjectLoadLogger() = default;
ProjectLoadLogger::~ProjectLoadLogger() = default;

juce::File ProjectLoadLogger::getLogFile()
{
    return getAppSupportFile ("ProjectLoad.xml");
}

void ProjectLoadLogger::beginLoad()
{
    skipChosen = false;
    missingPlugins.clear();
    loading = true;

    // The root's tag is not checked: only the step matters. An empty record names no step and is no
    // damage to tell about.
    auto xml = PerUserXmlFile::readUnlessEmpty (getLogFile());
    lastAction = xml != nullptr ? xml->getStringAttribute (lastActionAttribute) : juce::String();
}

void ProjectLoadLogger::logAction (const juce::String& step)
{
    if (! loading)
        return;

    juce::XmlElement root ("root");
    root.setAttribute (lastActionAttribute, step);

    // The whole-file write replaces the old record by a rename, so a crash here still leaves a
    // readable file naming one step or the other.
    root.writeTo (getLogFile());
}

void ProjectLoadLogger::askAboutLastAction (const std::function<bool (const juce::String&)>& willReach, std::function<void()> onAnswered)
{
    if (lastAction.isEmpty() || isSilent() || ! willReach (lastAction))
    {
        onAnswered();
        return;
    }

    // Asked before the load starts, since the load does not wait in the middle of a step.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Potential problem?",
                                           "The system seems to have crashed last time it tried to load: "
                                               + lastAction + ". Do you want to skip this?",
                                           [self = juce::WeakReference<ProjectLoadLogger> (this), onAnswered] (bool skip)
                                           {
                                               if (self == nullptr)
                                                   return;

                                               self->skipChosen = skip;
                                               onAnswered();
                                           },
                                           "Yes", "No");
}

bool ProjectLoadLogger::shouldSkip (const juce::String& step)
{
    if (lastAction.isEmpty() || step != lastAction)
        return false;

    return skipChosen || isSilent();
}

bool ProjectLoadLogger::isSilent() const
{
    return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::silentProjectLoad, SettingsDefaults::silentProjectLoad);
}

void ProjectLoadLogger::endLoad()
{
    getLogFile().deleteFile();
    loading = false;
}

void ProjectLoadLogger::removeMissingPlugin (juce::uint32 uid)
{
    for (int i = missingPlugins.size(); --i >= 0;)
        if (missingPlugins.getReference (i).pluginUid == uid)
            missingPlugins.remove (i);
}
