// The standalone program: JUCE's standalone window around the plug-in, with
// Corvane's icon, and a command line that answers --help and --version before
// anything else starts (no window, no audio device, no display needed).

#include "CorvaneIcon.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
// JUCE's standalone window and plug-in holder, after the modules they build on.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstring>
#include <iostream>

namespace
{
const char* const help = "usage: corvane [--help | --version]\n"
                         "\n"
                         "The Corvane synthesizer in a window of its own, played with a MIDI keyboard.\n"
                         "Options (in the window) chooses the audio system (ALSA or JACK), the output,\n"
                         "the sample rate and buffer size, and the MIDI inputs; they are kept in\n"
                         "~/.config/Corvane.settings with the last sound.\n"
                         "\n"
                         "  --help     this text\n"
                         "  --version  the program's name and version\n";

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // Nowhere to show a window: the instrument still plays.
            pluginHolder = createPluginHolder();
            return;
        }
        mainWindow = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            createPluginHolder());
        const auto icon = juce::ImageCache::getFromMemory(CorvaneIcon::corvane256_png, CorvaneIcon::corvane256_pngSize);
        mainWindow->setIcon(icon); // in the title bar JUCE draws
        mainWindow->setVisible(true);
        if (auto* peer = mainWindow->getPeer()) // and for the window manager (task bar, switcher)
            peer->setIcon(icon);
    }

    void shutdown() override
    {
        pluginHolder = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder>(appProperties.getUserSettings(), false);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::cout << help;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::cout << "corvane " << JucePlugin_VersionString << "\n";
            return 0;
        }
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
