// corvane-clap-idle: what idle Corvane CLAP instances cost their host's main
// thread. Loads the module as a CLAP host does, makes 8 instances, activates
// them with their windows closed and lets them sit, serving every main-thread
// callback they ask for, for the given seconds; then prints one JSON row: the
// timers they registered, the callbacks they asked for, and the process's CPU
// over that time.
//
// usage: corvane-clap-idle PATH/Corvane.clap [SECONDS]

#include <clap/entry.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> timersRegistered{ 0 }, callbacksAsked{ 0 };

const clap_host_timer_support_t timers{ [](const clap_host_t*, uint32_t, clap_id* id)
                                        {
                                            *id = static_cast<clap_id>(++timersRegistered);
                                            return true;
                                        },
                                        [](const clap_host_t*, clap_id) { return true; } };

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: corvane-clap-idle PATH/Corvane.clap [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const auto* entry = handle != nullptr ? static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry")) : nullptr;
    if (entry == nullptr || !entry->init(argv[1]))
    {
        std::fprintf(stderr, "corvane-clap-idle: cannot load %s\n", argv[1]);
        return 1;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    clap_host_t host{};
    host.clap_version = CLAP_VERSION;
    host.name = "corvane-clap-idle";
    host.vendor = "";
    host.url = "";
    host.version = "1";
    host.get_extension = [](const clap_host_t*, const char* id) -> const void*
    { return std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &timers : nullptr; };
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t*) { ++callbacksAsked; };

    std::vector<const clap_plugin_t*> plugins;
    for (int i = 0; i < 8; ++i)
    {
        const auto* plugin = factory->create_plugin(factory, &host, factory->get_plugin_descriptor(factory, 0)->id);
        if (plugin == nullptr || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, 512))
        {
            std::fprintf(stderr, "corvane-clap-idle: an instance failed to start\n");
            return 1;
        }
        plugins.push_back(plugin);
    }

    // Idle: the host serves the callbacks asked for, ten times a second.
    const int registeredAtStart = timersRegistered.load();
    const int askedAtStart = callbacksAsked.exchange(0);
    const double cpuBefore = cpuSeconds();
    int served = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        for (; served < callbacksAsked.load(); ++served)
            for (const auto* plugin : plugins)
                plugin->on_main_thread(plugin);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double cpu = cpuSeconds() - cpuBefore;

    for (const auto* plugin : plugins)
    {
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }
    entry->deinit();
    std::printf("{\"scenario\": \"clap-idle\", \"instances\": %zu, \"seconds\": %.1f, \"timersRegistered\": %d, "
                "\"callbacksAskedWhileIdle\": %d, \"callbacksAskedAtStart\": %d, \"cpuPercent\": %.3f}\n",
                plugins.size(), seconds, registeredAtStart + (timersRegistered.load() - registeredAtStart), callbacksAsked.load(),
                askedAtStart, 100.0 * cpu / seconds);
    return 0;
}
