/*
 * Keeps scroll positions aligned through change messages. A scroll in one viewport sends a
 * message, each viewport linked to it copies the leader's x or y, and that move is announced to
 * its own followers in turn. Linking both subscribes to the leader and records which axis it
 * leads.
 */
#include "ui/views/LinkedViewport.h"

LinkedViewport::LinkedViewport()
    : juce::Viewport (juce::String())
{
}

LinkedViewport::~LinkedViewport()
{
    // A link that outlives this viewport must never call into it.
    if (horizontalLink != nullptr)
        horizontalLink->removeChangeListener (this);

    if (verticalLink != nullptr)
        verticalLink->removeChangeListener (this);
}

void LinkedViewport::linkHorizontally (LinkedViewport& other)
{
    other.addChangeListener (this);
    horizontalLink = &other;
}

void LinkedViewport::linkVertically (LinkedViewport& other)
{
    other.addChangeListener (this);
    verticalLink = &other;
}

void LinkedViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    sendChangeMessage();
}

void LinkedViewport::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* leader = dynamic_cast<juce::Viewport*> (source);

    if (leader == nullptr)
        return;

    // Starts from this viewport's own position, so an axis that does not follow this source keeps
    // its value.
    auto position = getViewPosition();
    bool xChanged = false;

    if (source == horizontalLink.getComponent())
    {
        xChanged = leader->getViewPositionX() != position.x;
        position.x = leader->getViewPositionX();
    }

    // Equal positions end the exchange between two viewports linked to each other.
    if (source == verticalLink.getComponent() && leader->getViewPositionY() != position.y)
        position.y = leader->getViewPositionY();
    else if (! xChanged)
        return;

    setViewPosition (position);
}
