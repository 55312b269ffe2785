// The standalone program: JUCE's standalone window around the plug-in, with
// Corvane's icon, a tempo of its own (set in Options, or a MIDI input's clock)
// and a list of every parameter, and a command line that answers --help and
// --version before anything else starts (no window, no audio device, no
// display needed).

#include "CorvaneIcon.h"
#include "StandaloneTempo.h"

#include "ui/AllParametersView.h"
#include "ui/EditorModel.h"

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
                         "the sample rate and buffer size, and the MIDI inputs; sets the tempo (a MIDI\n"
                         "input's clock takes over while it runs); and lists every parameter. They are\n"
                         "kept in ~/.config/Corvane.settings with the last sound.\n"
                         "\n"
                         "  --help     this text\n"
                         "  --version  the program's name and version\n";

/** The tempo dialog: the set tempo, and the one in force (the set one, or the
    MIDI clock's while a MIDI input sends it). */
class TempoView final : public juce::Component, private juce::Timer
{
public:
    TempoView(corvane::StandaloneTempo& playerTempo, std::function<void(double)> onChange)
        : tempo(playerTempo), changed(std::move(onChange))
    {
        caption.setText("Tempo (BPM)", juce::dontSendNotification);
        bpm.setTitle("Tempo");
        bpm.setRange(corvane::StandaloneTempo::lowestBpm, corvane::StandaloneTempo::highestBpm, 0.1);
        bpm.setTextBoxStyle(juce::Slider::TextBoxRight, false, 70, 24);
        bpm.setValue(tempo.getSetBpm(), juce::dontSendNotification);
        bpm.onValueChange = [this]
        {
            tempo.setBpm(bpm.getValue());
            changed(tempo.getSetBpm());
            showInForce();
        };
        for (auto* c : std::initializer_list<juce::Component*>{ &caption, &bpm, &inForce })
            addAndMakeVisible(*c);
        showInForce();
        startTimerHz(4);
        setSize(420, 90);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced(10);
        auto top = area.removeFromTop(30);
        caption.setBounds(top.removeFromLeft(100));
        bpm.setBounds(top);
        inForce.setBounds(area.removeFromTop(30));
    }

private:
    void timerCallback() override { showInForce(); }

    void showInForce()
    {
        const auto now = tempo.inForce();
        inForce.setText("In force: " + juce::String(now.bpm, 1) + " BPM, " +
                            (now.fromClock ? "from the MIDI clock" : "as set here (no MIDI clock)"),
                        juce::dontSendNotification);
    }

    corvane::StandaloneTempo& tempo;
    std::function<void(double)> changed;
    juce::Label caption, inForce;
    juce::Slider bpm{ juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
};

/** A small window of the program's own (the tempo dialog): its close button
    hides it; the Options menu shows it again. */
class ToolWindow final : public juce::DocumentWindow
{
public:
    ToolWindow(const juce::String& title, juce::Colour background)
        : juce::DocumentWindow(title, background, juce::DocumentWindow::closeButton)
    {
    }
    void closeButtonPressed() override { setVisible(false); }
};

/** JUCE's standalone window with two more entries in its Options menu: the
    tempo and the list of every parameter. */
class CorvaneWindow final : public juce::StandaloneFilterWindow
{
public:
    CorvaneWindow(const juce::String& title, juce::Colour background, std::unique_ptr<juce::StandalonePluginHolder> holder,
                  std::function<void()> newPlugin, corvane::StandaloneTempo& playerTempo,
                  std::function<void(double)> tempoChanged)
        : juce::StandaloneFilterWindow(title, background, std::move(holder)), pluginCreated(std::move(newPlugin)),
          tempo(playerTempo), onTempoChange(std::move(tempoChanged))
    {
    }

    ~CorvaneWindow() override
    {
        allParameters = nullptr;
        tempoWindow = nullptr;
    }

private:
    enum MenuItem
    {
        audioSettings = 1,
        saveState,
        loadState,
        resetState,
        tempoItem = 100,
        allParametersItem
    };

    // The Options button's menu: JUCE's entries, then ours.
    void buttonClicked(juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem(audioSettings, TRANS("Audio/MIDI Settings..."));
        menu.addItem(tempoItem, "Tempo...");
        menu.addItem(allParametersItem, "All parameters...");
        menu.addSeparator();
        menu.addItem(saveState, TRANS("Save current state..."));
        menu.addItem(loadState, TRANS("Load a saved state..."));
        menu.addSeparator();
        menu.addItem(resetState, TRANS("Reset to default state"));
        menu.showMenuAsync(juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent(chosen, this));
    }

    static void chosen(int result, CorvaneWindow* window)
    {
        if (window == nullptr || result == 0)
            return;
        if (result == tempoItem)
            window->showTempo();
        else if (result == allParametersItem)
            window->showAllParameters();
        else if (result == resetState)
        {
            // A new plug-in replaces the old: nothing may hold the old one's parameters.
            window->allParameters = nullptr;
            window->handleMenuResult(result);
            window->pluginCreated();
        }
        else
            window->handleMenuResult(result);
    }

    void showTempo()
    {
        if (tempoWindow == nullptr)
        {
            tempoWindow = std::make_unique<ToolWindow>("Corvane - Tempo", getBackgroundColour());
            tempoWindow->setUsingNativeTitleBar(true);
            tempoWindow->setContentOwned(new TempoView(tempo, onTempoChange), true);
            tempoWindow->centreAroundComponent(this, tempoWindow->getWidth(), tempoWindow->getHeight());
        }
        tempoWindow->setVisible(true);
        tempoWindow->toFront(true);
    }

    void showAllParameters()
    {
        auto* model = dynamic_cast<corvane::ui::EditorModel*>(getAudioProcessor());
        if (model == nullptr)
            return;
        if (allParameters == nullptr)
            allParameters = std::make_unique<corvane::ui::AllParametersWindow>(model->getParameterState());
        allParameters->setVisible(true);
        allParameters->toFront(true);
    }

    std::function<void()> pluginCreated;
    corvane::StandaloneTempo& tempo;
    std::function<void(double)> onTempoChange;
    std::unique_ptr<ToolWindow> tempoWindow;
    std::unique_ptr<corvane::ui::AllParametersWindow> allParameters;
};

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
        tempo.setBpm(appProperties.getUserSettings()->getDoubleValue(tempoKey, corvane::StandaloneTempo::defaultBpm));
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // Nowhere to show a window: the instrument still plays.
            pluginHolder = createPluginHolder();
            listenForClock(*pluginHolder);
            giveTempo(*pluginHolder);
            return;
        }
        auto holder = createPluginHolder();
        listenForClock(*holder);
        giveTempo(*holder);
        mainWindow = std::make_unique<CorvaneWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId), std::move(holder),
            [this] { giveTempo(*mainWindow->getPluginHolder()); }, tempo,
            [this](double bpm) { appProperties.getUserSettings()->setValue(tempoKey, bpm); });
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
        for (auto* holder : { pluginHolder.get(), mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr })
            if (holder != nullptr)
                holder->deviceManager.removeMidiInputDeviceCallback({}, &tempo);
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

    /** The plug-in hears the program's tempo as a host's. */
    void giveTempo(juce::StandalonePluginHolder& holder)
    {
        // Under the lock JUCE's player holds while it processes (it lends the
        // plug-in a play head of its own only where the plug-in has none).
        if (holder.processor != nullptr)
        {
            const juce::ScopedLock lock(holder.processor->getCallbackLock());
            holder.processor->setPlayHead(&tempo);
        }
    }

    /** Every MIDI input the player enables also reaches the tempo (its clock). */
    void listenForClock(juce::StandalonePluginHolder& holder) { holder.deviceManager.addMidiInputDeviceCallback({}, &tempo); }

    static constexpr const char* tempoKey = "tempoBpm";
    static constexpr const char* editorWidthKey = "editorWidth";
    static constexpr const char* editorHeightKey = "editorHeight";

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder>(appProperties.getUserSettings(), false);
    }

    juce::ApplicationProperties appProperties;
    corvane::StandaloneTempo tempo; // outlives the plug-in that reads it
    std::unique_ptr<CorvaneWindow> mainWindow;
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
