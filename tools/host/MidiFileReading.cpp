// Standard MIDI files read strictly into timed events.

#include "PluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::host
{

namespace
{
/** One track's events as the file lists them, times in ticks. JUCE's reader
    sorts every track and puts note-offs before note-ons at equal times, which
    would turn a zero-length note (on, then off, on one tick) into a stuck one. */
struct TrackEvent
{
    int track = 0;
    juce::MidiMessage message;
};

/** A variable-length quantity of at most four bytes at data[pos], inside end. */
bool readVariableLength(const juce::uint8* data, size_t end, size_t& pos, juce::uint32& value)
{
    value = 0;
    for (int n = 0; n < 4; ++n)
    {
        if (pos >= end)
            return false;
        const auto byte = data[pos++];
        value = (value << 7) | (byte & 0x7fu);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

/** What the header chunk says. */
struct Header
{
    int format = 0;
    int tracks = 0;
    int timeDivision = 0; // ticks per quarter note, or SMPTE: frames per second (negated) and ticks per frame
};

/** A chunk's four-letter type as text a reader can see. */
juce::String chunkType(const juce::uint8* type)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text += type[i] >= 0x20 && type[i] < 0x7f ? juce::String::charToString(static_cast<juce::juce_wchar>(type[i])) : "?";
    return text;
}

/** One track's events from its chunk body, appended with their times in ticks
    from `start`. False with the reason when the track is broken. */
bool readTrack(const juce::uint8* bytes, size_t body, size_t end, int track, double start, std::vector<TrackEvent>& result,
               double& endTicks, juce::String& error)
{
    size_t at = body;
    double ticks = start;
    juce::uint8 status = 0;
    const auto broken = [&](const juce::String& what)
    {
        error = "track " + juce::String(track + 1) + ", byte " + juce::String(static_cast<juce::int64>(at - body)) + ": " + what;
        return false;
    };
    while (at < end)
    {
        juce::uint32 delay = 0;
        if (!readVariableLength(bytes, end, at, delay))
            return broken("a damaged delta time");
        ticks += delay;
        if (at >= end)
            return broken("a delta time without an event");
        const auto first = bytes[at];
        if (first == 0xff || first == 0xf0 || first == 0xf7)
        {
            // A meta event (type, length, data) or a system-exclusive one (length, data).
            const bool meta = first == 0xff;
            const bool endOfTrack = meta && at + 1 < end && bytes[at + 1] == 0x2f;
            at += meta ? 2 : 1;
            juce::uint32 dataLength = 0;
            if (at > end || !readVariableLength(bytes, end, at, dataLength) || dataLength > end - at)
                return broken(meta ? "a meta event longer than its track" : "a system-exclusive event longer than its track");
            at += dataLength;
            if (endOfTrack)
                break; // anything after the end of the track is not read
            continue;
        }
        if (first >= 0xf1)
            return broken("status byte " + juce::String::toHexString(first) + " has no place in a MIDI file");
        if (first >= 0x80)
        {
            status = first;
            ++at;
        }
        else if (status == 0)
            return broken("a data byte without a status");
        const int dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
        if (end - at < static_cast<size_t>(dataBytes) || bytes[at] >= 0x80 || (dataBytes == 2 && bytes[at + 1] >= 0x80))
            return broken("a channel message cut short");
        const juce::MidiMessage message = dataBytes == 2 ? juce::MidiMessage(status, bytes[at], bytes[at + 1], ticks)
                                                         : juce::MidiMessage(status, bytes[at], ticks);
        at += static_cast<size_t>(dataBytes);
        result.push_back({ track, message });
    }
    endTicks = ticks;
    return true;
}

/** The header and the events of every track, read by the standard's rules: a
    header longer than six bytes and chunks of other kinds, wherever they stand,
    are skipped by their lengths; the tracks of a format 2 file are patterns
    played one after another. A file whose structure is broken, or whose ticks
    have no length, is refused with the reason rather than half read. */
bool readTracksInFileOrder(const juce::MemoryBlock& file, Header& header, std::vector<TrackEvent>& result, juce::String& error)
{
    result.clear();
    const auto* bytes = static_cast<const juce::uint8*>(file.getData());
    const auto size = file.getSize();
    // The header chunk, possibly inside a RIFF wrapping.
    size_t pos = 0;
    while (pos + 8 <= size && std::memcmp(bytes + pos, "MThd", 4) != 0)
        ++pos;
    const auto headerLength = pos + 8 <= size ? juce::ByteOrder::bigEndianInt(bytes + pos + 4) : 0u;
    if (pos + 8 > size || headerLength < 6 || headerLength > size - pos - 8)
    {
        error = "no complete MIDI file header";
        return false;
    }
    header.format = juce::ByteOrder::bigEndianShort(bytes + pos + 8);
    header.tracks = juce::ByteOrder::bigEndianShort(bytes + pos + 10);
    header.timeDivision = static_cast<juce::int16>(juce::ByteOrder::bigEndianShort(bytes + pos + 12));
    if (header.format > 2)
    {
        error = "format " + juce::String(header.format) + " is none of the MIDI file formats 0, 1 and 2";
        return false;
    }
    const int framesPerSecond = -(header.timeDivision >> 8);
    if (header.timeDivision == 0 || (header.timeDivision < 0 && (framesPerSecond <= 0 || (header.timeDivision & 0xff) == 0)))
    {
        error = "its time division (0x" + juce::String::toHexString(header.timeDivision & 0xffff) + ") gives a tick no length";
        return false;
    }
    pos += 8 + headerLength;

    // Every chunk up to the end of the file is walked, so that one whose length
    // runs past the end is found wherever it stands; fewer bytes than a chunk
    // header at the very end are padding.
    int track = 0;
    double patternStart = 0.0; // format 2: where the next pattern begins, in ticks
    while (pos + 8 <= size || track < header.tracks)
    {
        if (pos + 8 > size)
        {
            error = "the header names " + juce::String(header.tracks) + " tracks, the file holds " + juce::String(track);
            return false;
        }
        const bool isTrack = std::memcmp(bytes + pos, "MTrk", 4) == 0;
        const size_t length = juce::ByteOrder::bigEndianInt(bytes + pos + 4);
        const size_t body = pos + 8;
        if (length > size - body)
        {
            error = (isTrack ? "track " + juce::String(track + 1) : "a chunk of type \"" + chunkType(bytes + pos) + "\"") +
                    " runs past the end of the file";
            return false;
        }
        pos = body + length;
        if (!isTrack || track >= header.tracks)
            continue; // another kind of chunk, or more tracks than the header names: skipped, as the standard asks
        double endTicks = 0.0;
        if (!readTrack(bytes, body, body + length, track, header.format == 2 ? patternStart : 0.0, result, endTicks, error))
            return false;
        patternStart = endTicks;
        ++track;
    }
    return true;
}
} // namespace

bool readMidiFile(const juce::File& file, double bpm, double sampleRate, std::vector<TimedMidi>& events, juce::String& error)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data))
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }
    Header header;
    std::vector<TrackEvent> trackEvents;
    if (!readTracksInFileOrder(data, header, trackEvents, error))
    {
        error = "damaged MIDI file " + file.getFullPathName() + ": " + error;
        return false;
    }
    const int timeFormat = header.timeDivision;
    const auto toSeconds = [timeFormat, bpm](double ticks)
    {
        if (timeFormat > 0)
            return ticks / timeFormat * 60.0 / bpm; // beats placed at the given tempo
        // SMPTE time: frames per second in the high byte (negated), ticks per frame in the low one.
        const double framesPerSecond = -static_cast<double>(timeFormat >> 8);
        const double ticksPerFrame = static_cast<double>(timeFormat & 0xff);
        return ticks / (framesPerSecond * ticksPerFrame);
    };
    events.clear();
    for (const auto& event : trackEvents)
    {
        const double samples = toSeconds(event.message.getTimeStamp()) * sampleRate;
        events.push_back({ static_cast<int64_t>(std::llround(std::min(samples, 9.0e18))), event.message });
    }
    // Tracks one after another, each in its own order: a stable sort by time
    // keeps the file's order among events at the same time.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.samplePosition < b.samplePosition; });
    return true;
}

} // namespace corvane::host
