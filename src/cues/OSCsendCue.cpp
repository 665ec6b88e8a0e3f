#include "cues/OSCsendCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "cues/CueListManager.h"

namespace
{
    const juce::String numberCharacters (",.0123456789");

    /** The framework throws on an invalid address; this refuses it beforehand. Empty parts between
        slashes are allowed. */
    bool isValidAddress (const juce::String& address)
    {
        if (! address.startsWithChar ('/'))
            return false;

        for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < 32 || c > 126 || c == ' ' || c == '#')
                return false;
        }

        return true;
    }

    /** Blanks split, except inside a pair of double or single quotes, which stay in the token. */
    juce::StringArray splitIntoTokens (const juce::String& text)
    {
        juce::StringArray tokens;
        juce::String token;
        juce::juce_wchar openQuote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (openQuote == 0 && c == ' ')
            {
                tokens.add (token);
                token.clear();
                continue;
            }

            if (openQuote == 0 && (c == '"' || c == '\''))
                openQuote = c;
            else if (c == openQuote)
                openQuote = 0;

            token += juce::String::charToString (c);
        }

        if (text.isNotEmpty())
            tokens.add (token);

        return tokens;
    }

    /** A decimal number with "." as the point, read up to the first character that does not fit. */
    float readFloat (const juce::String& token)
    {
        auto number = token.initialSectionContainingOnly ("0123456789.");
        const auto secondPoint = number.indexOfChar (number.indexOfChar ('.') + 1, '.');

        return (secondPoint > 0 ? number.substring (0, secondPoint) : number).getFloatValue();
    }

    juce::String argumentText (const juce::OSCArgument& argument)
    {
        if (argument.isInt32())
            return juce::String (argument.getInt32());

        if (argument.isFloat32())
            return juce::String (argument.getFloat32(), 2);

        if (argument.isString())
        {
            // Wrapped whole, also where the string itself begins or ends with a quote (which the
            // framework's quoting would take for the wrapping); a quote inside stays as it is.
            const auto text = argument.getString();
            return text.containsAnyOf (" .,") ? "\"" + text + "\"" : text;
        }

        return {};
    }

    /** Each shown argument after a blank, as the message's text shows them after its address. */
    juce::String argumentsText (const juce::OSCMessage& message)
    {
        juce::String text;

        for (const auto& argument : message)
            if (argument.isInt32() || argument.isFloat32() || argument.isString())
                text << ' ' << argumentText (argument);

        return text;
    }
}

OSCsendCue::OSCsendCue()
    : CueAction (oscSendCueTypeId)
{
    setDefaultName ({});
}

void OSCsendCue::setDestination (juce::uint32 uid)
{
    destination = uid;
    settingChanged();
}

void OSCsendCue::setDestinationSilently (juce::uint32 uid)
{
    destination = uid;
    announceEdit();
}

bool OSCsendCue::applyAddress (juce::String& text)
{
    text = text.trimCharactersAtEnd ("/").removeCharacters ("*?{}[]");

    if (! text.startsWithChar ('/'))
        text = "/" + text;

    if (! isValidAddress (text))
        return false;

    message = juce::OSCMessage (juce::OSCAddressPattern (text));
    setDefaultName ("OSC: " + text);
    return true;
}

bool OSCsendCue::setAddress (juce::String& text)
{
    if (! applyAddress (text))
        return false;

    settingChanged();
    return true;
}

juce::String OSCsendCue::getMessageText() const
{
    return message.getAddressPattern().toString() + argumentsText (message);
}

void OSCsendCue::setMessageFromText (const juce::String& text)
{
    auto tokens = splitIntoTokens (text);

    if (tokens.isEmpty())
        return;

    // Arguments committed exactly as shown stay as they are, whatever their text: a string that begins
    // with a quote and holds a blank is shown in quotes that do not split back into one token. The
    // address is the first token as every text is split, so a quote in it still reaches past blanks,
    // and the text after it must be the arguments as shown.
    if (text.substring (tokens[0].length()) == argumentsText (message))
    {
        const auto kept = message;

        if (! applyAddress (tokens.getReference (0)))
            return;

        for (const auto& argument : kept)
            message.addArgument (argument);

        settingChanged();
        return;
    }

    // The arguments as the text shows them. A token that still reads as its argument was shown keeps
    // that argument as it is: the shown text rounds a float to two decimals and drops a string's
    // quotes, so read back it would change what the user never touched.
    juce::Array<juce::OSCArgument> shownArguments;
    juce::StringArray shownTexts;

    for (const auto& argument : message)
    {
        if (argument.isInt32() || argument.isFloat32() || argument.isString())
        {
            shownArguments.add (argument);
            shownTexts.add (argumentText (argument));
        }
    }

    if (! applyAddress (tokens.getReference (0)))
        return;

    for (int i = 1; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];

        if (i - 1 < shownTexts.size() && token == shownTexts[i - 1])
            message.addArgument (shownArguments.getReference (i - 1));
        else if (! token.containsOnly (numberCharacters))
            message.addString (token.trimCharactersAtStart ("\"'").trimCharactersAtEnd ("\"'"));
        else if (token.containsAnyOf (".,"))
            message.addFloat32 (readFloat (token));
        else
            message.addInt32 (token.getIntValue());
    }

    settingChanged();
}

void OSCsendCue::updateDefaultName()
{
    setDefaultName ("OSC: " + getMessageText());
}

Cue* OSCsendCue::clone() const
{
    return cloneAs<OSCsendCue> (*this);
}

void OSCsendCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::oscAddress, message.getAddressPattern().toString(), nullptr);
    tree.setProperty (CueIDs::oscDestination, (juce::int64) destination, nullptr);

    juce::ValueTree parameters (CueIDs::oscParameters);

    for (const auto& argument : message)
    {
        juce::var value;
        juce::String type;

        if (argument.isInt32())          { type = "int";    value = argument.getInt32(); }
        else if (argument.isFloat32())   { type = "float";  value = (double) argument.getFloat32(); }
        else if (argument.isString())    { type = "string"; value = argument.getString(); }
        else                             continue;

        parameters.appendChild (juce::ValueTree (CueIDs::oscArgument, { { CueIDs::oscArgumentType, type },
                                                                        { CueIDs::oscArgumentValue, value } }), nullptr);
    }

    tree.appendChild (parameters, nullptr);
}

void OSCsendCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::oscParameters);

    auto address = tree.getProperty (CueIDs::oscAddress, "/").toString();
    applyAddress (address);
    destination = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::oscDestination, 0);

    for (const auto& argument : tree.getChildWithName (CueIDs::oscParameters))
    {
        const auto type = argument.getProperty (CueIDs::oscArgumentType, "string").toString();

        if (type == "float")
            message.addFloat32 ((float) (double) argument.getProperty (CueIDs::oscArgumentValue, 0.0));
        else if (type == "int")
            message.addInt32 ((int) argument.getProperty (CueIDs::oscArgumentValue, 0));
        else if (type == "string")
            message.addString (argument.getProperty (CueIDs::oscArgumentValue, juce::String()).toString());
    }
}

void OSCsendCue::begin (DataModule& dataModule)
{
    dataModule.getCueListManager().getOscSender().sendToDestination (message, destination);
}
