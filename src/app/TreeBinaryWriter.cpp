/*
 * Streams a node's parts straight to the output and keeps no state between calls, so the call
 * order alone makes the format. The caller must follow startNode with exactly as many property
 * calls as it announced, then writeNumChildren, then the children. Nothing here counts them, and a
 * mismatch makes a reader misread the bytes that follow.
 */
#include "app/TreeBinaryWriter.h"

#include <cstring>

namespace
{
    // A var's type markers in the binary form (juce_Variant.cpp): part of the stored format.
    constexpr char stringMarker = 5;
    constexpr char binaryMarker = 8;
}

void TreeBinaryWriter::startNode (juce::OutputStream& out, const juce::Identifier& type, int numProperties)
{
    out.writeString (type.toString());
    out.writeCompressedInt (numProperties);
}

void TreeBinaryWriter::writeNumChildren (juce::OutputStream& out, int numChildren)
{
    out.writeCompressedInt (numChildren);
}

void TreeBinaryWriter::writeProperty (juce::OutputStream& out, const juce::Identifier& name, const juce::var& value)
{
    jassert (! value.isString() && ! value.isBinaryData() && ! value.isArray() && ! value.isObject());
    out.writeString (name.toString());
    value.writeToStream (out);
}

void TreeBinaryWriter::writeTextProperty (juce::OutputStream& out, const juce::Identifier& name, const juce::String& value)
{
    // The text with its terminating zero, as var writes it through a copy.
    const auto numBytes = value.getNumBytesAsUTF8() + 1;
    out.writeString (name.toString());
    // The length covers the marker byte too: "abc" gives numBytes 4 and a written length of 5.
    out.writeCompressedInt ((int) numBytes + 1);
    out.writeByte (stringMarker);
    out.write (value.toRawUTF8(), numBytes);
}

void TreeBinaryWriter::writeBinaryProperty (juce::OutputStream& out, const juce::Identifier& name, const juce::MemoryBlock& value)
{
    out.writeString (name.toString());
    out.writeCompressedInt (1 + (int) value.getSize());
    out.writeByte (binaryMarker);
    out.write (value.getData(), value.getSize());
}

void TreeBinaryWriter::writeIndexedProperty (juce::OutputStream& out, const char* prefix, int index, const juce::var& value)
{
    jassert (index >= 0);
    char name[32];
    const auto prefixLength = std::strlen (prefix);
    // An int has at most ten digits, so 19 prefix bytes, the digits and the zero fill at most 30
    // of 32.
    jassert (prefixLength < sizeof (name) - 12);
    std::memcpy (name, prefix, prefixLength);

    char digits[12];
    int numDigits = 0;

    // Digits come out last first, 120 as '0', '2', '1', and are reversed below; index 0 still
    // yields one digit.
    do
    {
        digits[numDigits++] = (char) ('0' + index % 10);
        index /= 10;
    }
    while (index > 0);

    auto* end = name + prefixLength;

    while (numDigits > 0)
        *end++ = digits[--numDigits];

    *end++ = 0;
    out.write (name, (size_t) (end - name));
    value.writeToStream (out);
}
