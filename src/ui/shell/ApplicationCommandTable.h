#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The main component's application commands as one constant table: ids in listing order, short
    names, descriptions, categories and default keys. The main component answers the command manager
    from it; the controller program actions and the OSC command addresses read the same names through
    the command manager. Ticks and greying are the main component's, not part of the table.
*/
class ApplicationCommandTable
{
public:
    /** The main component's ids in listing order. */
    static const juce::Array<juce::CommandID>& getCommandIds();

    /** Sets short name, description and category, flags 0 and appends the default key of a table id;
        false, leaving the record untouched, for any other id. */
    static bool fillApplicationCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&);
};
