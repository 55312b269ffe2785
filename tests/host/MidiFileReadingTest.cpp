// The render tool's MIDI file reader against damaged files: every one is read
// or refused with a one-line reason, without a crash or a hang, and what it
// reads is a list of events in time order.

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvane::host;

namespace
{
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), kind, kind + 4);
    appendBigEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

/** A sound file as sequencers write it: a header, a chunk of an unknown kind,
    two tracks with notes, controllers, a system-exclusive and meta events. */
std::vector<uint8_t> soundFile()
{
    std::vector<uint8_t> file;
    appendChunk(file, "MThd", { 0, 1, 0, 2, 1, 0xE0 });
    appendChunk(file, "XFIH", { 1, 2, 3, 4 });
    appendChunk(file, "MTrk",
                { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7, 0x00, 0xFF, 0x2F, 0x00 });
    appendChunk(file, "MTrk", { 0x00, 0x90, 60,   100, 0x00, 64,   90,   0x83, 0x60, 0x80, 60,   0,    0x00, 64,
                                0,    0x10, 0xB0, 7,   100,  0x00, 0xE0, 0,    64,   0x00, 0xFF, 0x2F, 0x00 });
    return file;
}
} // namespace

TEST(MidiFileReading, DamagedFilesAreReadOrRefusedWithAReason)
{
    const auto sound = soundFile();
    const juce::TemporaryFile temporary(".mid");
    const auto read = [&](const std::vector<uint8_t>& bytes, std::vector<TimedMidi>& events, juce::String& error)
    {
        temporary.getFile().replaceWithData(bytes.data(), bytes.size());
        return readMidiFile(temporary.getFile(), 120.0, 48000.0, events, error);
    };
    std::vector<TimedMidi> events;
    juce::String error;
    ASSERT_TRUE(read(sound, events, error)) << error;
    EXPECT_EQ(events.size(), 6u); // the channel messages; meta and system-exclusive events are read past

    std::mt19937 random(20261217);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    int accepted = 0;
    for (int n = 0; n < 3000; ++n)
    {
        auto bytes = sound;
        switch (n % 5)
        {
            case 0: bytes.resize(pick(bytes.size())); break; // cut anywhere
            case 1:                                          // bits flipped anywhere
                for (int k = 0, flips = 1 + static_cast<int>(pick(4)); k < flips; ++k)
                    bytes[pick(bytes.size())] ^= static_cast<uint8_t>(1u << pick(8));
                break;
            case 2: // a length or count field of the header or a chunk set to a value that breaks readers
            {
                const size_t fields[] = { 4, 10, 14, 26, 51 };
                const uint32_t values[] = { 0, 1, 5, 0x7fffffff, 0xffffffff, 0x10000 };
                const auto at = fields[pick(std::size(fields))];
                for (int b = 0; b < 4 && at + static_cast<size_t>(b) < bytes.size(); ++b)
                    bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(values[pick(std::size(values))] >> (8 * (3 - b)));
                break;
            }
            case 3: // random bytes inserted anywhere
            {
                std::vector<uint8_t> noise(1 + pick(12));
                for (auto& b : noise)
                    b = static_cast<uint8_t>(random());
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size() + 1)), noise.begin(), noise.end());
                break;
            }
            default: // a chunk of another kind, of any length, anywhere after the header
            {
                std::vector<uint8_t> chunk;
                appendChunk(chunk, "Junk", std::vector<uint8_t>(pick(20), 0x55));
                if (pick(3) == 0) // its length field damaged
                    chunk[4 + pick(4)] ^= static_cast<uint8_t>(1u << pick(8));
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(14 + pick(bytes.size() - 13)), chunk.begin(),
                             chunk.end());
            }
        }
        if (read(bytes, events, error))
        {
            ++accepted;
            for (size_t i = 1; i < events.size(); ++i)
                ASSERT_LE(events[i - 1].samplePosition, events[i].samplePosition) << "case " << n;
            for (const auto& event : events)
                ASSERT_GE(event.samplePosition, 0) << "case " << n;
        }
        else
        {
            ASSERT_TRUE(error.isNotEmpty() && !error.containsChar('\n')) << "case " << n;
        }
    }
    EXPECT_GT(accepted, 300); // damage that leaves a playable file is played
}
