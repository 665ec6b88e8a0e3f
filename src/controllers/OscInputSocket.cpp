#include "controllers/OscInputSocket.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

#include <sys/socket.h>

OscInputSocket::OscInputSocket (juce::OSCReceiver& r)  : receiver (r) {}

OscInputSocket::~OscInputSocket()
{
    close();
}

bool OscInputSocket::bind (int port, const juce::String& address)
{
    close();

    if (! juce::isPositiveAndBelow (port, 65536))
        return false;

    auto newSocket = std::make_unique<juce::DatagramSocket> (false);

    // The framework makes the port reusable, which would let another program bind it too and take
    // our datagrams; the port is ours alone.
    const int off = 0;
    ::setsockopt (newSocket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));

    if (! newSocket->bindToPort (port, address) || ! receiver.connectToSocket (*newSocket))
        return false;

    socket = std::move (newSocket);
    return true;
}

void OscInputSocket::close()
{
    if (socket == nullptr)
        return;

    // The receiver's thread reads the socket: it stops before the socket closes.
    receiver.disconnect();
    socket.reset();
}

juce::String OscInputSocket::getListenAddress()
{
    const bool everyInterface = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false);
    return everyInterface ? juce::String() : loopbackAddress;
}
