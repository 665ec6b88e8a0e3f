#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

class PluginTypeManager;

/**
    The program's one plug-in chooser: a list of the recently used plug-ins and then every known one
    that is not hidden, shown in a call-out box; the user clicks the plug-in wanted.

    Built on first use and kept for the rest of the run (deleted at shut-down). Its rows are read from
    the type manager each time it is shown. Message thread only.
*/
class PluginMenuComponent  : public juce::Component,
                             private juce::DeletedAtShutdown
{
public:
    using Callback = std::function<void (const juce::PluginDescription&)>;

    /** The chooser, built on first use. Every call points it at the given type manager, since a data
        module built later brings its own. */
    static PluginMenuComponent& getInstance (PluginTypeManager& typeManager);

    /** Shows the chooser in a call-out box pointing at the area (screen coordinates). Once the user has
        clicked a plug-in the box closes and the callback gets its description, from the message loop;
        a box dismissed without a choice calls nothing. An open box is closed first, without a choice.
    */
    void showMenu (juce::Rectangle<int> screenArea, Callback callback);

    /** The "test-id" of a plug-in's row: "plugin:" (recent rows "recent:"), the format, ":" and the
        name. */
    static juce::String getRowTestId (const juce::PluginDescription& type, bool recent);

    void resized() override;

private:
    class Row;
    class Box;

    PluginMenuComponent();
    ~PluginMenuComponent() override;

    void refreshRows();
    void addHeading (const juce::String& text);
    void append (std::unique_ptr<juce::Component> row);
    void choose (const juce::PluginDescription& type);

    static inline PluginMenuComponent* instance = nullptr;

    PluginTypeManager* typeManager = nullptr;
    juce::Viewport viewport;
    juce::Component rowHolder;
    juce::OwnedArray<juce::Component> rows;
    Box* openBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginMenuComponent)
};
