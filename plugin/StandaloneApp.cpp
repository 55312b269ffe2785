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
        fitToDisplay(*mainWindow);
        mainWindow->setVisible(true);
        if (auto* peer = mainWindow->getPeer()) // and for the window manager (task bar, switcher)
            peer->setIcon(icon);
    }

    void shutdown() override
    {
        // The size the user gave the window, for the next start.
        if (auto* editor = activeEditor(mainWindow.get()))
        {
            appProperties.getUserSettings()->setValue(editorWidthKey, editor->getWidth());
            appProperties.getUserSettings()->setValue(editorHeightKey, editor->getHeight());
        }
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
    static juce::AudioProcessorEditor* activeEditor(juce::StandaloneFilterWindow* window)
    {
        auto* processor = window != nullptr ? window->getAudioProcessor() : nullptr;
        return processor != nullptr ? processor->getActiveEditor() : nullptr;
    }

    /** Opens the window at the size the user last chose (the editor's default
        the first time), made as large as fits the display's user area when it
        does not fit, with the editor's aspect and limits kept; below the
        editor's smallest size the whole editor is scaled down. Centred unless
        the window's remembered place shows all of it. */
    void fitToDisplay(juce::StandaloneFilterWindow& window)
    {
        auto* editor = activeEditor(&window);
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (editor == nullptr || display == nullptr)
            return;
        const auto area = display->userArea;
        const int frameWidth = window.getWidth() - editor->getWidth();
        const int frameHeight = window.getHeight() - editor->getHeight();
        auto* settings = appProperties.getUserSettings();
        double width = settings->getIntValue(editorWidthKey, editor->getWidth());
        double height = settings->getIntValue(editorHeightKey, editor->getHeight());
        const auto* limits = editor->getConstrainer();
        if (width <= 0.0 || height <= 0.0 || limits == nullptr)
            return;
        const double minimumWidth = limits->getMinimumWidth(), minimumHeight = limits->getMinimumHeight();
        width = juce::jlimit(minimumWidth, static_cast<double>(limits->getMaximumWidth()), width);
        height = juce::jlimit(minimumHeight, static_cast<double>(limits->getMaximumHeight()), height);

        const double room = std::min((area.getWidth() - frameWidth) / width, (area.getHeight() - frameHeight) / height);
        double scale = 1.0;
        if (room < 1.0)
        {
            // As large as fits, the aspect kept; the smallest size scaled when even that is too large.
            const double smallest = std::max(minimumWidth / width, minimumHeight / height);
            const double factor = std::max(room, smallest);
            scale = room / factor;
            width = std::floor(width * factor);
            height = std::floor(height * factor);
        }
        editor->setSize(static_cast<int>(width), static_cast<int>(height));
        if (scale < 1.0)
            editor->setScaleFactor(static_cast<float>(scale));
        if (!settings->containsKey("windowX") || !area.contains(window.getBounds()))
            window.setBounds(
                window.getBounds().withPosition(area.getCentre() - window.getBounds().getCentre() + window.getPosition()));
    }

    static constexpr const char* editorWidthKey = "editorWidth";
    static constexpr const char* editorHeightKey = "editorHeight";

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
