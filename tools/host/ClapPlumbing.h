#pragma once

// What a CLAP host hands a plug-in besides calls: byte streams over memory for
// its state, and an event list kept in time order. Shared by the render tool's
// CLAP host and the tests' bare CLAP host. Header-only; any thread, one user
// at a time.

#include <clap/events.h>
#include <clap/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane::host
{

/** A stream the plug-in writes its state into: every byte it gives is kept. */
struct MemoryOutputStream
{
    MemoryOutputStream()
    {
        stream.ctx = this;
        stream.write = [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
        {
            auto& kept = static_cast<MemoryOutputStream*>(s->ctx)->bytes;
            kept.insert(kept.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            return static_cast<int64_t>(size);
        };
    }
    MemoryOutputStream(const MemoryOutputStream&) = delete;
    MemoryOutputStream& operator=(const MemoryOutputStream&) = delete;

    std::vector<uint8_t> bytes;
    clap_ostream_t stream{};
};

/** A stream the plug-in reads a state from, as much as it asks for at a time. */
struct MemoryInputStream
{
    MemoryInputStream(const void* data, size_t size) : bytes(static_cast<const uint8_t*>(data)), length(size)
    {
        stream.ctx = this;
        stream.read = [](const clap_istream_t* s, void* into, uint64_t wanted) -> int64_t
        {
            auto& self = *static_cast<MemoryInputStream*>(s->ctx);
            const auto n = std::min<size_t>(static_cast<size_t>(wanted), self.length - self.at);
            if (n > 0)
                std::memcpy(into, self.bytes + self.at, n);
            self.at += n;
            return static_cast<int64_t>(n);
        };
    }
    MemoryInputStream(const MemoryInputStream&) = delete;
    MemoryInputStream& operator=(const MemoryInputStream&) = delete;

    const uint8_t* bytes;
    size_t length;
    size_t at = 0;
    clap_istream_t stream{};
};

/** Events handed to a plug-in: kept sorted by time as they are added (an
    event at the time of others goes after them). */
class InputEvents
{
public:
    InputEvents()
    {
        list.ctx = this;
        list.size = [](const clap_input_events_t* l) { return static_cast<uint32_t>(self(l).events.size()); };
        list.get = [](const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
        {
            auto& stored = self(l).events;
            return index < stored.size() ? &stored[index].header : nullptr;
        };
    }
    InputEvents(const InputEvents& other) : InputEvents() { events = other.events; }
    InputEvents& operator=(const InputEvents& other)
    {
        events = other.events;
        return *this;
    }

    void reserve(size_t count) { events.reserve(count); }
    void clear() noexcept { events.clear(); }
    size_t size() const noexcept { return events.size(); }

    void add(const clap_event_header_t& event)
    {
        Event copy{};
        std::memcpy(&copy, &event, std::min<size_t>(event.size, sizeof(Event)));
        const auto at = std::upper_bound(events.begin(), events.end(), copy,
                                         [](const Event& a, const Event& b) { return a.header.time < b.header.time; });
        events.insert(at, copy);
    }

    const clap_input_events_t* get() const noexcept { return &list; }

private:
    union Event
    {
        clap_event_header_t header;
        clap_event_note_t note;
        clap_event_midi_t midi;
        clap_event_param_value_t value;
        clap_event_param_gesture_t gesture;
    };

    static InputEvents& self(const clap_input_events_t* l) { return *static_cast<InputEvents*>(l->ctx); }

    clap_input_events_t list{};
    std::vector<Event> events;
};

/** A parameter's value event, for every note, port, channel and key. */
inline clap_event_param_value_t valueEvent(uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t event{};
    event.header = { sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

} // namespace corvane::host
