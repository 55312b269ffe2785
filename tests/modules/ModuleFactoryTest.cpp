// Opens the built module's VST3 factory directly, as a host's scanner does,
// and checks the classes it registers.

#include "CorvaneIdentity.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

// Steinberg's headers are not written for our warning set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>

#include <cstring>

using namespace Steinberg;

namespace
{
// Category string a VST3 factory gives its processor class; it is both a key into the class map
// and a match for the per-class checks.
const std::string audioModuleClass = "Audio Module Class";
}

namespace
{
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryProc = bool(PLUGIN_API*)(void*);
using ModuleExitProc = bool(PLUGIN_API*)();

// Writes each of the 16 ID bytes as two hex digits, padding one-digit bytes with a zero, so every
// ID is a 32-character string comparable with the expected values below.
std::string hex(const TUID id)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += juce::String::toHexString(static_cast<uint8_t>(id[i])).paddedLeft('0', 2).toStdString();
    return text;
}
} // namespace

TEST(ModuleFactory, ClassesIdentifiersAndCategories)
{
    const auto so = corvane::host::defaultPluginPath().getChildFile("Contents/x86_64-linux/Corvane.so");
    ASSERT_TRUE(so.existsAsFile()) << so.getFullPathName();
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's
    // message rather than partway through the test.
    void* handle = dlopen(so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
    auto exitModule = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(entry && exitModule && getFactory);
    // The module's entry function runs before the factory is fetched; ModuleExit is paired with it
    // at the end.
    ASSERT_TRUE(entry(handle));

    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, CORVANE_VENDOR);
    EXPECT_NE(info.flags & PFactoryInfo::kUnicode, 0);
    EXPECT_GT(std::strlen(info.url), 0u);
    EXPECT_GT(std::strlen(info.email), 0u);

    IPluginFactory2* factory2 = nullptr;
    // The IPluginFactory2 interface supplies getClassInfo2, which carries subcategories, flags and
    // version; the reference it adds is given back before the factory's.
    ASSERT_EQ(factory->queryInterface(IPluginFactory2_iid, reinterpret_cast<void**>(&factory2)), kResultOk);

    std::map<std::string, std::string> classes; // category -> class ID
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 ci;
        ASSERT_EQ(factory2->getClassInfo2(i, &ci), kResultOk);
        // If two classes share a category, the later class's ID overwrites the earlier one.
        classes[ci.category] = hex(ci.cid);
        if (std::string(ci.category) == audioModuleClass || std::string(ci.category) == "Component Controller Class")
        {
            EXPECT_STREQ(ci.name, CORVANE_NAME);
            EXPECT_STREQ(ci.subCategories, "Instrument|Synth") << ci.category;
            EXPECT_EQ(ci.classFlags, 2u) << ci.category;
            EXPECT_STREQ(ci.version, CORVANE_VERSION);
        }
    }
    // A category the factory never registered reads as an empty string here, so this check fails.
    EXPECT_EQ(classes[audioModuleClass], "abcdef019182faeb517a6d74517a6d37");
    EXPECT_EQ(classes["Component Controller Class"], "abcdef011234abcd517a6d74517a6d37");

    factory2->release();
    factory->release();
    // The module exits only after both references are released and before its code is unloaded.
    exitModule();
    dlclose(handle);
}
