/*
 * Builds and reads the discovery datagrams: a bare greeting, or a single XML element that carries
 * the sender's identity or a control word. With authentication on, the element is written once
 * without a mac, that text is signed, and the mac is added as the last attribute. Parsing goes the
 * opposite way, cutting the mac off the raw text and verifying the rest before any XML is read.
 * Both directions thus depend on the exact characters, so a change in attribute order or text
 * format must be made with the mac stripping in mind. A message that is refused leaves the
 * result's kind at its initial value.
 */
#include "redundancy/DiscoveryDatagram.h"
#include "app/BoundedXmlReader.h"
#include "app/RedundancyWords.h"

#include <cstring>

namespace
{
    const juce::String idMessageType ("idMessage");
    const juce::String genericType ("generic");
    const juce::Identifier macAttribute ("mac");

    // Numbers are read as a decimal integer from the start of the text, 0 when there is none.
    int leadingInt (const juce::XmlElement& element, const char* name)
    {
        // Text after the number is dropped: "12abc" gives 12, "3.7" gives 3 and "abc" gives 0.
        const auto text = element.getStringAttribute (name).trimStart();
        auto digits = text.initialSectionContainingOnly ("-+0123456789");
        return digits.getIntValue();
    }
}

juce::MemoryBlock DiscoveryDatagram::buildHello()
{
    // The length leaves out the terminating null, so it is not sent.
    return { greeting, std::strlen (greeting) };
}

juce::MemoryBlock DiscoveryDatagram::buildIdentity (const Sender& self, const MessageAuthenticator& auth)
{
    // Without a word the element gets no messageData attribute.
    return build (self, idMessageType, nullptr, auth);
}

juce::MemoryBlock DiscoveryDatagram::buildControl (const Sender& self, const juce::String& word,
                                                   const MessageAuthenticator& auth)
{
    return build (self, genericType, &word, auth);
}

juce::MemoryBlock DiscoveryDatagram::build (const Sender& self, const juce::String& messageType,
                                            const juce::String* word, const MessageAuthenticator& auth)
{
    juce::XmlElement element (RedundancyWords::velmoraRedundancy);
    element.setAttribute ("id", self.id);
    element.setAttribute ("name", self.name);
    element.setAttribute ("port", discoveryPort);
    element.setAttribute ("protocol", self.protocol);
    element.setAttribute ("messageType", messageType);

    if (self.hasStatus)
    {
        element.setAttribute ("status", self.status);
        element.setAttribute ("statusCode", self.statusCode);
    }

    if (word != nullptr)
        element.setAttribute ("messageData", *word);

    // Set before signing, so the tag covers the counter and it cannot be altered without breaking
    // the tag.
    if (auth.isEnabled())
        element.setAttribute ("counter", juce::String (self.counter));

    // On one line and without a header, the childless element ends directly in its closing slash
    // and bracket, the ending stripValidMac() looks for.
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    auto text = element.toString (format);

    if (auth.isEnabled())
    {
        // The tag covers the UTF-8 bytes without a terminator. Group size 0 keeps the hex free of
        // blanks, so its length is exactly twice the tag size.
        const auto tag = auth.sign (text.toRawUTF8(), text.getNumBytesAsUTF8());
        element.setAttribute (macAttribute, juce::String::toHexString (tag.data(), (int) tag.size(), 0));
        text = element.toString (format);
    }

    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// On success the text loses its mac; on failure it stays untouched, so parse() can still read who
// sent it. With authentication off it passes unchanged, mac included.
bool DiscoveryDatagram::stripValidMac (juce::String& text, const MessageAuthenticator& auth)
{
    if (! auth.isEnabled())
        return true;

    // The signed text is the element as written before the mac was added as its last attribute.
    const auto hexLength = (int) MessageAuthenticator::tagSize * 2;
    // Nine fixed characters plus two hex digits per byte: a 32-byte tag would make 9 + 64 = 73.
    // The 6 used below skips the blank, the name, the equals sign and the opening quote.
    const auto suffixLength = (int) std::strlen (" mac=\"\"/>") + hexLength;

    if (text.length() < suffixLength || ! text.endsWith ("\"/>"))
        return false;

    const auto suffixStart = text.length() - suffixLength;
    const auto hex = text.substring (suffixStart + 6, suffixStart + 6 + hexLength);

    // The digits are checked first because loadFromHexString() ignores characters that are not
    // hex. Only lower case passes, as toHexString() writes it.
    if (! text.substring (suffixStart).startsWith (" mac=\"") || ! hex.containsOnly ("0123456789abcdef"))
        return false;

    juce::MemoryBlock tag;
    tag.loadFromHexString (hex);
    // The element's ending was cut off with the mac and is put back to regain the signed text.
    const auto signedText = text.substring (0, suffixStart) + "/>";

    if (tag.getSize() != MessageAuthenticator::tagSize
        || ! auth.verify (signedText.toRawUTF8(), signedText.getNumBytesAsUTF8(), static_cast<const juce::uint8*> (tag.getData())))
        return false;

    text = signedText;
    return true;
}

DiscoveryDatagram::Received DiscoveryDatagram::parse (const void* data, size_t numBytes, const juce::String& ownId,
                                                      int ownProtocol, const juce::IPAddress& sourceAddress,
                                                      int sourcePort, const MessageAuthenticator& auth)
{
    Received result;
    const auto n = juce::jmin (numBytes, (size_t) maxDatagramSize);
    const auto* bytes = static_cast<const char*> (data);
    // The text ends at the first null byte, if there is one; the size check below still counts the
    // bytes after it.
    const auto textLength = (size_t) (std::find (bytes, bytes + n, '\0') - bytes);
    auto text = juce::String::fromUTF8 (bytes, (int) textLength);

    // Compared before the size check, so the minimum does not apply to the greeting.
    if (text == greeting)
    {
        result.kind = hello;
        return result;
    }

    if (n < (size_t) minMessageSize)
        return result;

    // Verified on the text as received, since writing a parsed element again might not give the
    // same characters. The outcome is acted on only after the sender has been read.
    const auto authentic = stripValidMac (text, auth);

    // The framework's parser completes an element that a cut datagram left open; the sender always
    // closes it, so a text that does not end with its tag is no message.
    if (! text.trimEnd().endsWithChar ('>'))
        return result;

    const auto element = BoundedXmlReader::parse (text);

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (RedundancyWords::velmoraRedundancy))
        return result;

    auto& sender = result.sender;
    sender.id = element->getStringAttribute ("id");

    // Ignores messages bearing the receiver's own id, and blank ids, which identify nobody.
    if (sender.id == ownId || sender.id.trim().isEmpty())
        return result;

    sender.protocol = leadingInt (*element, "protocol");

    // Zero on either side matches anything: with own protocol 2, senders with 2, 0 or no number
    // pass and 3 is refused.
    if (ownProtocol != 0 && sender.protocol != 0 && sender.protocol != ownProtocol)
        return result;

    sender.name = element->getStringAttribute ("name");
    // Address and port are those the datagram came from, not the port attribute in the element.
    sender.address = sourceAddress;
    sender.port = sourcePort;
    sender.status = element->getStringAttribute ("status");
    sender.statusCode = leadingInt (*element, "statusCode");
    sender.message = element->getStringAttribute ("message");

    // Who a refused element claims to be is kept for the report alone.
    if (! authentic)
    {
        result.secret = Secret::failed;
        return result;
    }

    // A mac that arrives while authentication is off is only marked; the message is still read as
    // usual.
    if (! auth.isEnabled() && element->hasAttribute (macAttribute.toString()))
        result.secret = Secret::unchecked;

    // A missing counter reads as 0, as in messages built with authentication off.
    result.counter = element->getStringAttribute ("counter").getLargeIntValue();
    const auto type = element->getStringAttribute ("messageType");

    // With any other type the kind stays unset, though the sender is filled in.
    if (type == idMessageType)
    {
        result.kind = identity;
    }
    else if (type == genericType)
    {
        result.kind = control;
        result.controlWord = element->getStringAttribute ("messageData");
    }

    return result;
}

// Case is ignored and a name without the suffix comes back whole: "Studio.LOCAL" gives "Studio",
// "rack" stays "rack".
juce::String DiscoveryDatagram::computerNameFromHostName (const juce::String& hostName)
{
    // Cut before the last ".local", wherever it stands: "studio.localdomain" is "studio" too.
    return hostName.upToLastOccurrenceOf (".local", false, true);
}
