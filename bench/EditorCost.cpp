// corvane-editor-cost: what the editor costs while it is open. The processor
// runs in real time on an audio thread of its own (blocks of 512 at 48 kHz,
// paced by the clock) with its editor in a window, first with nothing playing,
// then with a chord held; for each phase the process's CPU time per second of
// wall time is reported, the message thread's (where the editor runs) and the
// audio thread's on their own, and the editor's: the process's less the audio
// thread's. Needs a display (xvfb-run). Prints one JSON object.

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

using corvane::CorvaneAudioProcessor;

namespace
{
// Process-wide CPU time, user plus system, across all threads; the editor's share is derived by
// subtracting the audio thread's time from this.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

/** CPU seconds of one thread of this process, from /proc (clock ticks). */
double threadCpuSeconds(pid_t thread)
{
    // Each thread's stat file holds its CPU time in clock ticks, so one thread can be measured
    // while others run in the same process.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may contain spaces, so parsing starts after the last ')'
    // plus the following space, which is field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system ticks; for example, 250 ticks at 100 ticks per second
    // gives 2.5 s.
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class CostApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "corvane-editor-cost"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise(const juce::String& commandLine) override
    {
        if (commandLine.contains("--quick"))
            phaseSeconds = 2.0;
        // initialise runs on the message thread, so this is the thread whose CPU time the
        // message-thread column reports.
        messageThread = static_cast<pid_t>(gettid());
        processor = std::make_unique<CorvaneAudioProcessor>();
        processor->setPlayConfigDetails(0, 2, rate, blockSize);
        processor->prepareToPlay(rate, blockSize);
        window = std::make_unique<juce::DocumentWindow>("Corvane", juce::Colours::black, 0);
        window->setUsingNativeTitleBar(true);
        window->setContentOwned(processor->createEditor(), true);
        window->setVisible(true);
        audio = std::thread([this] { runAudio(); });
        // The first timer tick comes after the warm-up and only records starting values; measuring
        // begins then.
        startTimer(static_cast<int>(warmUpSeconds * 1000.0));
    }

    void shutdown() override
    {
        // Ends the audio loop, which is joined before the window and processor are destroyed
        // because it calls processBlock on the processor. The window, which owns the editor, goes
        // before the processor.
        running = false;
        if (audio.joinable())
            audio.join();
        window = nullptr;
        processor = nullptr;
    }

private:
    void runAudio()
    {
        audioThread = static_cast<pid_t>(gettid());
        juce::AudioBuffer<float> buffer(2, blockSize);
        // 512 samples at 48 kHz is about 10.67 ms per block.
        const auto blockTime = std::chrono::nanoseconds(static_cast<long long>(1e9 * blockSize / rate));
        auto next = std::chrono::steady_clock::now();
        bool chordOn = false;
        while (running)
        {
            juce::MidiBuffer midi;
            // Note events are sent only on the first block after playChord changes, so the chord
            // is held rather than retriggered.
            if (playChord != chordOn)
            {
                chordOn = playChord;
                for (const int note : { 48, 60, 64, 67 })
                    midi.addEvent(chordOn ? juce::MidiMessage::noteOn(1, note, 0.8f) : juce::MidiMessage::noteOff(1, note), 0);
            }
            buffer.clear();
            processor->processBlock(buffer, midi);
            // The deadline is advanced from the previous deadline, not from now, so time spent in
            // processBlock does not push later blocks back.
            next += blockTime;
            std::this_thread::sleep_until(next);
        }
    }

    // Runs three times. The first only stores starting values and enters phase 1, idle. The second
    // writes the idle row and turns the chord on for phase 2. The third writes the heldChord row,
    // prints everything and quits.
    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const double process = processCpuSeconds();
        const double message = threadCpuSeconds(messageThread);
        const double audioCpu = threadCpuSeconds(audioThread);
        if (phase > 0)
        {
            const double wall = now - phaseStart;
            // Each row covers the wall time since the previous tick; the editor's figure is the
            // process's CPU time minus the audio thread's.
            results << (phase > 1 ? ", " : "") << "\"" << (phase == 1 ? "idle" : "heldChord")
                    << "\": { \"processCpuPercent\": " << 100.0 * (process - processStart) / wall
                    << ", \"messageThreadCpuPercent\": " << 100.0 * (message - messageStart) / wall
                    << ", \"audioThreadCpuPercent\": " << 100.0 * (audioCpu - audioStart) / wall
                    << ", \"editorCpuPercent\": " << 100.0 * ((process - processStart) - (audioCpu - audioStart)) / wall
                    << ", \"seconds\": " << wall << " }";
        }
        ++phase;
        phaseStart = now;
        processStart = process;
        messageStart = message;
        audioStart = audioCpu;
        if (phase == 2)
            playChord = true;
        if (phase == 3)
        {
            stopTimer();
            std::cout << "{ " << results.str() << " }" << std::endl;
            quit();
            return;
        }
        startTimer(static_cast<int>(phaseSeconds * 1000.0));
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    double warmUpSeconds = 3.0, phaseSeconds = 20.0;
    std::unique_ptr<CorvaneAudioProcessor> processor;
    std::unique_ptr<juce::DocumentWindow> window;
    std::thread audio;
    std::atomic<bool> running{ true }, playChord{ false };
    pid_t messageThread = 0;
    // Written by the audio thread and read on the message thread in timerCallback, hence atomic.
    std::atomic<pid_t> audioThread{ 0 };
    int phase = 0;
    double phaseStart = 0.0, processStart = 0.0, messageStart = 0.0, audioStart = 0.0;
    std::ostringstream results;
};
} // namespace

juce::JUCEApplicationBase* createCostApp();
juce::JUCEApplicationBase* createCostApp() { return new CostApp(); }

int main(int argc, char* argv[])
{
    // JUCEApplicationBase::main uses this factory to construct CostApp and then runs the message
    // loop until quit.
    juce::JUCEApplicationBase::createInstance = &createCostApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
